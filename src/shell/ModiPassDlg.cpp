/*
 * The logged-in operator's password-change dialog. The constructor builds four line edits under
 * their component names. FormShow clears the password fields and fills the read-only user name
 * from OperatorName. BitBtn1Click passes all four texts to operators::changePassword on the shared
 * connection, and the result decides which warning to show and which field gets focus. Only a
 * Changed result shows the success message and closes the dialog with accept.
 */
#include "shell/ModiPassDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/DlgKit.h"
#include "shell/NamedWidgets.h"
#include "shell/Messages.h"
#include "shell/Operators.h"
#include "shell/dmdal.h"

TfrmModiPass* frmModiPass = nullptr;

TfrmModiPass::TfrmModiPass(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmModiPass"));
    setWindowTitle(QStringLiteral(" 管理员密码修改"));
    // The controls are made without a parent; adding them as rows of the form layout puts them
    // inside the group box.
    Edit1 = ui::named<QLineEdit>(nullptr, "Edit1");
    Edit1->setReadOnly(true);
    Edit4 = ui::named<QLineEdit>(nullptr, "Edit4");
    Edit2 = ui::named<QLineEdit>(nullptr, "Edit2");
    Edit3 = ui::named<QLineEdit>(nullptr, "Edit3");
    // Only the three password fields hide their text; the user name stays readable.
    for (QLineEdit* e : {Edit4, Edit2, Edit3}) e->setEchoMode(QLineEdit::Password);
    auto* box = new QGroupBox(QStringLiteral("基本信息"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("用户名"), Edit1);
    form->addRow(QStringLiteral("旧密码"), Edit4);
    form->addRow(QStringLiteral("新密码"), Edit2);
    form->addRow(QStringLiteral("确  认"), Edit3);
    auto* buttons = dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("确定"), this, &TfrmModiPass::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(buttons);
}

// Runs on every showing, so passwords typed in an earlier attempt never stay; OperatorName must
// already hold the operator's name.
void TfrmModiPass::FormShow() {
    Edit4->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setText(OperatorName);
    Edit4->setFocus();
}

void TfrmModiPass::BitBtn1Click() {
    const QString warning = QStringLiteral("警告");
    operators::PasswordChange r;
    try {
        r = operators::changePassword(dm->ADOConnection1, Edit1->text(), Edit4->text(), Edit2->text(), Edit3->text());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Each refusal returns with the dialog still open and focus on the field to correct.
    switch (r) {
    case operators::PasswordChange::WrongOldPassword:
        msg::warnAs(warning, QStringLiteral("旧密码错误！"), this);
        Edit4->setFocus();
        return;
    case operators::PasswordChange::EmptyNewPassword:
        msg::warnAs(warning, QStringLiteral("密码不能为空！"), this);
        Edit2->setFocus();
        return;
    case operators::PasswordChange::Mismatch:
        msg::warnAs(warning, QStringLiteral("确认密码不符！"), this);
        Edit3->setFocus();
        return;
    case operators::PasswordChange::Changed: break;
    }
    msg::info(QStringLiteral("密码修改成功！"), this);
    accept();
}
