/*
 * Edits the proxy settings. FormShow fills the fields from the stored settings, the check box
 * enables or clears the address and port, and the save button checks them only while the proxy is
 * on before handing all four values to the settings. The name and password fields are hidden, yet
 * they are loaded and saved, so their stored values are written back unchanged.
 */
#include "shell/dailiDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/DlgKit.h"
#include "shell/NamedWidgets.h"
#include "shell/Messages.h"
#include "shell/App.h"
#include "shell/Settings.h"

// Accepts only a trimmed run of digits from 1 to 65535: "8080" and " 80 " pass, while "0",
// "70000", "+80" and an empty text (toInt fails) do not.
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
    CheckBox1 = ui::named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("启用代理服务器上网"));
    Edit1 = ui::named<QLineEdit>(nullptr, "Edit1");
    Edit2 = ui::named<QLineEdit>(nullptr, "Edit2");
    Edit3 = ui::named<QLineEdit>(nullptr, "Edit3");
    Edit4 = ui::named<QLineEdit>(nullptr, "Edit4");
    Edit1->setMinimumWidth(220);
    Edit3->hide();
    Edit4->hide();
    Edit4->setEchoMode(QLineEdit::Password);
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmDaiLi::useProxy);

    auto* form = new QFormLayout;
    form->addRow(CheckBox1);
    form->addRow(QStringLiteral("代理服务器地址："), Edit1);
    form->addRow(QStringLiteral("代理服务器端口："), Edit2);
    auto* buttons = dlgkit::buttonRow({dlgkit::defaultButton("BitBtn1", QStringLiteral("保存(&E)"), this, &TfrmDaiLi::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(Edit3);
    main->addWidget(Edit4);
    main->addLayout(buttons);
}

void TfrmDaiLi::FormShow() {
    const SettingValues& v = app::settings().values();
    CheckBox1->setChecked(v.Dl == 1);
    Edit1->setText(v.DlIp);
    Edit2->setText(v.DlSort);
    Edit3->setText(v.DlName);
    Edit4->setText(v.DlPass);
    // Enabled from the loaded state here because setChecked emits no clicked signal, so useProxy
    // does not run when the form is filled.
    Edit1->setEnabled(CheckBox1->isChecked());
    Edit2->setEnabled(CheckBox1->isChecked());
}

void TfrmDaiLi::useProxy(bool on) {
    Edit1->setEnabled(on);
    Edit2->setEnabled(on);
    // Turning the proxy off empties the address and port, so a save afterwards stores them empty.
    if (!on) {
        Edit1->clear();
        Edit2->clear();
    }
}

void TfrmDaiLi::BitBtn1Click() {
    const bool on = CheckBox1->isChecked();
    // With the proxy off nothing is checked, and the fields are saved as they stand.
    if (on) {
        if (Edit1->text().trimmed().isEmpty()) {
            msg::warn(QStringLiteral("请输入代理服务器地址！"), this);
            Edit1->setFocus();
            return;
        }
        if (!isProxyPort(Edit2->text())) {
            msg::warn(QStringLiteral("请输入代理服务器端口！"), this);
            Edit2->setFocus();
            return;
        }
    }
    // On failure the dialog stays open with its fields as typed.
    if (!app::settings().saveProxy(on, Edit1->text().trimmed(), Edit2->text().trimmed(), Edit3->text().trimmed(),
                                   Edit4->text().trimmed())) {
        msg::error(Settings::notWrittenMessage(), this);
        return;
    }
    msg::warn(QStringLiteral("保存成功！"), this);
}
