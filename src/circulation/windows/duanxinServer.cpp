/*
 * Builds and drives the SMS account dialog: a gateway address box and account fields, with a save
 * button and a test button. FormShow loads the account through the session's database connection
 * and the gateway from the settings. It keeps the stored password in storedPassword_ and leaves
 * the masked box empty, so passwordToUse falls back to the stored value while the box stays empty.
 * Both buttons first go through typedAddress, which warns and focuses the address box when it
 * yields an invalid QUrl. Saving writes the address and then the account; testing asks the gateway
 * for the remaining message count using the typed, unsaved values.
 */
#include "circulation/windows/duanxinServer.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "circulation/SmsGateway.h"
#include "circulation/SmsJob.h"
#include "circulation/rules/SmsAccount.h"
#include "core/App.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmDuanXinServer::TfrmDuanXinServer(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDuanXinServer"));
    setWindowTitle(QStringLiteral("连接服务器"));
    gateway = ui::named<QLineEdit>(nullptr, "Edit5");
    gateway->setMinimumWidth(260);
    gateway->setPlaceholderText(QStringLiteral("短信服务商提供的网址"));
    corporation = ui::named<QLineEdit>(nullptr, "Edit1");
    user = ui::named<QLineEdit>(nullptr, "Edit2");
    password = ui::named<QLineEdit>(nullptr, "Edit3");
    password->setEchoMode(QLineEdit::Password);
    extension = ui::named<QLineEdit>(nullptr, "Edit4");

    auto* box = new QGroupBox(QStringLiteral("短信帐号"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("服务器地址："), gateway);
    form->addRow(QStringLiteral("企业代码："), corporation);
    form->addRow(QStringLiteral("用 户 名："), user);
    form->addRow(QStringLiteral("密    码："), password);
    form->addRow(QStringLiteral("扩 展 号："), extension);
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("确定保存"), this, &TfrmDuanXinServer::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("【测试】"), this, &TfrmDuanXinServer::BitBtn2Click),
                                       dlgkit::button("BitBtn3", QStringLiteral("关闭"), this, &QDialog::reject)}));
}

void TfrmDuanXinServer::FormShow() {
    const sms::Account a = sms::readAccount(app::session().connection());
    gateway->setText(app::settings().iniText(QStringLiteral("sms"), QStringLiteral("gateway")));
    user->setText(a.user);
    password->clear();
    storedPassword_ = a.password;
    // A stored password counts only when the account has one and it is not flagged lost; otherwise
    // the placeholder is empty and an empty box means an empty password.
    passwordStored_ = a.hasPassword && !a.passwordLost;
    password->setPlaceholderText(passwordStored_ ? QStringLiteral("已保存，不修改请留空") : QString());
}

QString TfrmDuanXinServer::passwordToUse() const {
    // && binds tighter than ?:, so the stored value is used only when the box is empty and a
    // password is stored; any typed text, even spaces, takes precedence.
    return password->text().isEmpty() && passwordStored_ ? storedPassword_ : password->text();
}

QUrl TfrmDuanXinServer::typedAddress() {
    if (gateway->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入短信服务器地址！"), this);
        gateway->setFocus();
        // An empty QUrl is invalid, so callers stop on isValid() in the same way as for a
        // malformed address.
        return {};
    }
    const QUrl address = sms::parseGatewayAddress(gateway->text());
    if (!address.isValid()) {
        msg::warn(QStringLiteral("短信服务器地址不是有效的网址！"), this);
        gateway->setFocus();
    }
    return address;
}

void TfrmDuanXinServer::BitBtn1Click() {
    if (user->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("输入短信用户名！"), this);
        user->setFocus();
        return;
    }
    // Checks the effective password, so an empty box passes here whenever a stored password
    // exists.
    if (passwordToUse().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("输入短信密码！"), this);
        password->setFocus();
        return;
    }
    const QUrl address = typedAddress();
    if (!address.isValid()) return;
    const QString newPassword = passwordToUse().trimmed();
    try {
        // The address is saved first; if that returns false, short-circuiting skips saveAccount.
        // Either false result shows Settings::notWrittenMessage and keeps the typed values in the
        // boxes.
        if (!sms::saveGatewayAddress(address) || !sms::saveAccount(app::session().connection(), user->text().trimmed(), newPassword)) {
            msg::error(Settings::notWrittenMessage(), this);
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Shows the address as the parsed URL writes it and the trimmed user, so the window matches
    // what was stored.
    gateway->setText(address.toString());
    user->setText(user->text().trimmed());
    password->clear();
    // The trimmed password becomes the stored one, so a later test with an empty box uses exactly
    // what was saved.
    storedPassword_ = newPassword;
    passwordStored_ = true;
    password->setPlaceholderText(QStringLiteral("已保存，不修改请留空"));
    msg::warn(QStringLiteral("保存成功！请点击【测试】按钮！"), this);
}

void TfrmDuanXinServer::BitBtn2Click() {
    const QUrl address = typedAddress();
    if (!address.isValid()) return;
    sms::GatewayConfig config = sms::gatewayConfig();
    config.address = address;
    // The user and password are taken untrimmed here, unlike saving, which trims both.
    const QString u = user->text();
    const QString p = passwordToUse();
    qint64 left = 0;
    try {
        // request returns the count directly; a GatewayError ends the test with its message and no
        // result.
        left = sms::request(this, [&](const sms::GatewayClient& g) { return g.selSum(u, p); }, config);
    } catch (const sms::GatewayError& e) {
        msg::error(e.message(), this);
        return;
    }
    // A negative count is treated as rejected credentials; a count of zero still passes the test.
    if (left >= 0)
        msg::warn(QStringLiteral("剩余短信数量：%1 条，测试通过，可以发短信，请点击保存！").arg(left), this);
    else
        msg::plain(QStringLiteral("帐号或密码错误，请重新输入在保存！"), this);
}
