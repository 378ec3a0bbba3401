/*
 * Edits the proxy settings. FormShow loads the five stored values into the fields, the checkbox
 * turns the address and port fields on or off, and the save button checks them and writes all five
 * through the settings object in one call. The user and password edits are never shown, but they
 * are still loaded and saved, so their stored values pass through unchanged. isProxyPort is the
 * port check used by the save button.
 */
#include "shell/windows/dailiDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Settings.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

// Trims the text, then accepts only digits before converting, so text like "-1" or "8 0" is
// refused even though toInt could parse some of it. An empty string passes the digit loop, but
// toInt then fails and the result is false. Examples: " 8080 " gives true, "0" gives false,
// "70000" gives false.
bool isProxyPort(const QString& text) {
    const QString t = text.trimmed();
    for (const QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    bool ok = false;
    const int port = t.toInt(&ok);
    return ok && port >= 1 && port <= 65535;
}

TfrmDaiLi::TfrmDaiLi(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDaiLi"));
    setWindowTitle(QStringLiteral("代理服务器上网设置"));
    // The widgets are made without a parent and are reparented onto the dialog when the layouts
    // are installed on it.
    proxyOn = ui::named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("启用代理服务器上网"));
    proxyHost = ui::named<QLineEdit>(nullptr, "Edit1");
    proxyPort = ui::named<QLineEdit>(nullptr, "Edit2");
    proxyUser = ui::named<QLineEdit>(nullptr, "Edit3");
    proxyPassword = ui::named<QLineEdit>(nullptr, "Edit4");
    proxyHost->setMinimumWidth(220);
    // These two fields stay hidden, but FormShow still fills them and BitBtn1Click still saves
    // them.
    proxyUser->hide();
    proxyPassword->hide();
    proxyPassword->setEchoMode(QLineEdit::Password);
    connect(proxyOn, &QCheckBox::clicked, this, &TfrmDaiLi::proxySwitched);

    auto* form = new QFormLayout;
    form->addRow(proxyOn);
    form->addRow(QStringLiteral("代理服务器地址："), proxyHost);
    form->addRow(QStringLiteral("代理服务器端口："), proxyPort);
    auto* buttons = dlgkit::buttonRow({dlgkit::defaultButton("BitBtn1", QStringLiteral("保存(&E)"), this, &TfrmDaiLi::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(proxyUser);
    main->addWidget(proxyPassword);
    main->addLayout(buttons);
}

void TfrmDaiLi::FormShow() {
    const SettingValues& v = app::settings().values();
    // Only a stored value of 1 shows the proxy as on; any other value shows it as off.
    proxyOn->setChecked(v.Dl == 1);
    proxyHost->setText(v.DlIp);
    proxyPort->setText(v.DlSort);
    proxyUser->setText(v.DlName);
    proxyPassword->setText(v.DlPass);
    // setChecked does not emit clicked, so proxySwitched does not run here. The enabled state is
    // set by hand, and stored values stay in the fields even when the proxy is off.
    proxyHost->setEnabled(proxyOn->isChecked());
    proxyPort->setEnabled(proxyOn->isChecked());
}

// This runs only on a user click. Switching off empties the address and port, so a save after that
// writes empty values for both.
void TfrmDaiLi::proxySwitched(bool on) {
    proxyHost->setEnabled(on);
    proxyPort->setEnabled(on);
    if (!on) {
        proxyHost->clear();
        proxyPort->clear();
    }
}

// The address and port are checked only when the proxy is on. When it is off, whatever the fields
// hold is saved trimmed. That is either empty after a switch-off, or the loaded values if the box
// was never clicked. On a failed write the dialog stays open with the settings message. The dialog
// also stays open after a successful save.
void TfrmDaiLi::BitBtn1Click() {
    const bool on = proxyOn->isChecked();
    if (on) {
        if (proxyHost->text().trimmed().isEmpty()) {
            msg::warn(QStringLiteral("请输入代理服务器地址！"), this);
            proxyHost->setFocus();
            return;
        }
        if (!isProxyPort(proxyPort->text())) {
            msg::warn(QStringLiteral("请输入代理服务器端口！"), this);
            proxyPort->setFocus();
            return;
        }
    }
    if (!app::settings().saveProxy(on, proxyHost->text().trimmed(), proxyPort->text().trimmed(), proxyUser->text().trimmed(),
                                   proxyPassword->text().trimmed())) {
        msg::error(Settings::notWrittenMessage(), this);
        return;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
}
