/*
 * Collects an SMS user name, password, prepaid card number and card password, and passes them to
 * the gateway's chargeUp call to top up the account. FormShow empties all four boxes before each
 * showing. BitBtn1Click checks the boxes in form order, then checks the gateway with
 * sms::gatewaySet, then calls sms::request. A gateway error is shown and ends the click, and a
 * non-negative reply counts as success.
 */
#include "circulation/windows/duanxinCzDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "circulation/SmsJob.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmDuanxinCz::TfrmDuanxinCz(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDuanxinCz"));
    setWindowTitle(QStringLiteral("短信充值"));
    user = ui::named<QLineEdit>(nullptr, "Edit2");
    password = ui::named<QLineEdit>(nullptr, "Edit3");
    cardNumber = ui::named<QLineEdit>(nullptr, "Edit4");
    cardPassword = ui::named<QLineEdit>(nullptr, "Edit1");
    for (QLineEdit* e : {password, cardNumber, cardPassword}) e->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {user, password, cardNumber, cardPassword}) e->setMinimumWidth(200);
    auto* box = new QGroupBox(QStringLiteral("短信帐号充值"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("用 户 名："), user);
    form->addRow(QStringLiteral("密    码："), password);
    form->addRow(QStringLiteral("充值卡号："), cardNumber);
    form->addRow(QStringLiteral("充值密码："), cardPassword);
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("确定充值"), this, &TfrmDuanxinCz::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)}));
}

void TfrmDuanxinCz::FormShow() {
    for (QLineEdit* e : {user, password, cardNumber, cardPassword}) e->clear();
    user->setFocus();
}

void TfrmDuanxinCz::BitBtn1Click() {
    // The boxes are checked in this order, so when several are empty only the first one's message
    // shows, and that box gets the focus.
    const std::pair<QLineEdit*, const char16_t*> required[] = {{user, u"输入短信用户名！"},
                                                               {password, u"输入短信密码！"},
                                                               {cardNumber, u"输入充值卡卡号！"},
                                                               {cardPassword, u"输入充值卡密码！"}};
    for (const auto& [box, message] : required) {
        if (box->text().trimmed().isEmpty()) {
            msg::warn(QString::fromUtf16(message), this);
            box->setFocus();
            return;
        }
    }
    // No request is attempted when sms::gatewaySet reports false; the click ends here.
    if (!sms::gatewaySet(this)) return;
    // The values are trimmed before sending, so leading or trailing spaces typed in any box never
    // reach the gateway.
    const QString u = user->text().trimmed(), p = password->text().trimmed();
    const QString card = cardNumber->text().trimmed(), cardP = cardPassword->text().trimmed();
    qint64 result = 0;
    try {
        result = sms::request(this, [&](const sms::GatewayClient& g) { return g.chargeUp(u, p, card, cardP); });
    } catch (const sms::GatewayError& e) {
        msg::error(e.message(), this);
        return;
    }
    // A negative reply is read as a rejected account or card; zero and above mean the charge went
    // through.
    if (result >= 0) msg::warn(QStringLiteral("充值成功！"), this);
    else msg::plain(QStringLiteral("充值失败！请检查帐号或密码！"), this);
}
