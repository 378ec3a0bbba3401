/*
 * Changes the SMS account password at the gateway and then writes the new password into the local
 * store with sms::savePassword. BitBtn1Click requires the user name, old password and new
 * password, and demands that the confirmation match the new password. It then checks the gateway
 * and calls updPwd through sms::request. The password is saved only after a non-negative reply,
 * and a failed save is reported apart from a gateway failure, since by then the gateway already
 * holds the new password.
 */
#include "circulation/windows/duanxinEditpass.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "circulation/SmsJob.h"
#include "circulation/rules/SmsAccount.h"
#include "core/Settings.h"
#include "core/App.h"
#include "core/Db.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmDuanxinEditpass::TfrmDuanxinEditpass(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDuanxinEditpass"));
    setWindowTitle(QStringLiteral("短信帐号密码修改"));
    user = ui::named<QLineEdit>(nullptr, "Edit2");
    oldPassword = ui::named<QLineEdit>(nullptr, "Edit3");
    newPassword = ui::named<QLineEdit>(nullptr, "Edit4");
    confirmation = ui::named<QLineEdit>(nullptr, "Edit1");
    for (QLineEdit* e : {oldPassword, newPassword, confirmation}) e->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {user, oldPassword, newPassword, confirmation}) e->setMinimumWidth(200);
    auto* box = new QGroupBox(QStringLiteral("短信帐号"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("用 户 名："), user);
    form->addRow(QStringLiteral("旧 密 码："), oldPassword);
    form->addRow(QStringLiteral("新 密 码："), newPassword);
    form->addRow(QStringLiteral("密码确认："), confirmation);
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("确定修改"), this, &TfrmDuanxinEditpass::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)}));
}

void TfrmDuanxinEditpass::FormShow() {
    for (QLineEdit* e : {user, oldPassword, newPassword, confirmation}) e->clear();
    user->setFocus();
}

void TfrmDuanxinEditpass::BitBtn1Click() {
    const std::pair<QLineEdit*, const char16_t*> required[] = {
        {user, u"输入短信用户名！"}, {oldPassword, u"输入短信旧密码！"}, {newPassword, u"输入短信新密码！"}};
    for (const auto& [box, message] : required) {
        if (box->text().trimmed().isEmpty()) {
            msg::warn(QString::fromUtf16(message), this);
            box->setFocus();
            return;
        }
    }
    // The confirmation is not in the required list. It is compared after trimming, so "abc " and
    // "abc" match, while an empty confirmation fails whenever a new password was given.
    if (confirmation->text().trimmed() != newPassword->text().trimmed()) {
        msg::warn(QStringLiteral("新密码确认不符！"), this);
        confirmation->setFocus();
        return;
    }
    if (!sms::gatewaySet(this)) return;
    const QString u = user->text(), oldP = oldPassword->text(), newP = newPassword->text();
    qint64 reply = 0;
    try {
        // A GatewayError ends the click before anything is saved, so the stored password stays the
        // old one.
        reply = sms::request(this, [&](const sms::GatewayClient& g) { return g.updPwd(u, oldP, newP); });
    } catch (const sms::GatewayError& e) {
        msg::error(e.message(), this);
        return;
    }
    // A negative reply means the gateway refused the change, and nothing is written locally.
    if (reply < 0) {
        msg::plain(QStringLiteral("帐号或密码错误，请重新输入！"), this);
        return;
    }
    // The gateway has the new password now; say so plainly when it could not be kept here.
    const QString notKept = QStringLiteral("短信服务器上的密码已经修改，但没有保存到本系统：%1\n请在【短信帐号设置】中重新保存帐号！");
    try {
        // Both ways the save can fail fill %1 of the same message: a false return uses
        // Settings::notWrittenMessage(), and a DbError uses its own message.
        if (!sms::savePassword(app::session().connection(), newP.trimmed())) {
            msg::error(notKept.arg(Settings::notWrittenMessage()), this);
            return;
        }
    } catch (const DbError& e) {
        msg::error(notKept.arg(e.message()), this);
        return;
    }
    msg::warn(QStringLiteral("密码修改成功！"), this);
}
