/*
 * Lets the logged-in operator change their password. FormShow clears the three password boxes and
 * fills the read-only name from the session. 确定 hands all four texts to
 * operatorstore::changePassword and turns each refusal into a warning, with focus on the box at
 * fault. Only a Changed result closes the dialog.
 */
#include "shell/windows/ModiPassDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/storage/OperatorStore.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmModiPass::TfrmModiPass(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmModiPass"));
    setWindowTitle(QStringLiteral(" 管理员密码修改"));
    userName = ui::named<QLineEdit>(nullptr, "Edit1");
    userName->setReadOnly(true);
    oldPassword = ui::named<QLineEdit>(nullptr, "Edit4");
    newPassword = ui::named<QLineEdit>(nullptr, "Edit2");
    confirmation = ui::named<QLineEdit>(nullptr, "Edit3");
    for (QLineEdit* e : {oldPassword, newPassword, confirmation}) e->setEchoMode(QLineEdit::Password);
    auto* box = new QGroupBox(QStringLiteral("基本信息"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("用户名"), userName);
    form->addRow(QStringLiteral("旧密码"), oldPassword);
    form->addRow(QStringLiteral("新密码"), newPassword);
    form->addRow(QStringLiteral("确  认"), confirmation);
    auto* buttons = dlgkit::buttonRow({dlgkit::defaultButton("BitBtn1", QStringLiteral("确定"), this, &TfrmModiPass::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(buttons);
}

void TfrmModiPass::FormShow() {
    // Runs at each showing, so no password typed earlier survives a reopen.
    oldPassword->clear();
    newPassword->clear();
    confirmation->clear();
    // The name comes from the session rather than a typed box, so only the logged-in operator's
    // password can be changed.
    userName->setText(app::session().OperatorName);
    oldPassword->setFocus();
}

void TfrmModiPass::BitBtn1Click() {
    const QString warning = QStringLiteral("警告");
    // Left unset here; the catch returns, so r is always assigned before the switch.
    operatorstore::PasswordChange r;
    try {
        r = operatorstore::changePassword(app::session().connection(), userName->text(), oldPassword->text(), newPassword->text(), confirmation->text());
    } catch (const DbError& e) {
        // A database error leaves the boxes as typed, so the operator can retry.
        msg::error(e.message(), this);
        return;
    }
    // Each refusal returns without closing the dialog; Changed falls out of the switch to the
    // success message.
    switch (r) {
    case operatorstore::PasswordChange::WrongOldPassword:
        msg::warnAs(warning, QStringLiteral("旧密码错误！"), this);
        oldPassword->setFocus();
        return;
    case operatorstore::PasswordChange::EmptyNewPassword:
        msg::warnAs(warning, QStringLiteral("密码不能为空！"), this);
        newPassword->setFocus();
        return;
    case operatorstore::PasswordChange::Mismatch:
        msg::warnAs(warning, QStringLiteral("确认密码不符！"), this);
        confirmation->setFocus();
        return;
    case operatorstore::PasswordChange::Changed: break;
    }
    msg::info(QStringLiteral("密码修改成功！"), this);
    accept();
}
