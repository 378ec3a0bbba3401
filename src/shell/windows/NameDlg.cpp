/*
 * Implements a one-box dialog over a single column of 系统信息. FormShow reads that column into Edit1,
 * but only when the session has a connection. BitBtn1Click refuses a blank value, writes the
 * column, reports success and closes with accept. TfrmName is this dialog bound to the library
 * name column.
 */
#include "shell/windows/NameDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

SysInfoFieldDlg::SysInfoFieldDlg(const QString& caption, const QString& label, systemtablestore::InfoText column,
                                 const QString& emptyMessage, QWidget* parent)
    : FormDialog(parent), column_(column), emptyMessage_(emptyMessage) {
    setWindowTitle(caption);
    fieldValue = ui::named<QLineEdit>(nullptr, "Edit1");
    fieldValue->setMinimumWidth(260);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label));
    row->addWidget(fieldValue);
    auto* buttons = dlgkit::buttonRow({dlgkit::defaultButton("BitBtn1", QStringLiteral("保存(&E)"), this, &SysInfoFieldDlg::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addLayout(row);
    main->addLayout(buttons);
}

void SysInfoFieldDlg::FormShow() {
    // Without a connection no read is tried, and the box keeps whatever text it had.
    if (!app::session().hasConnection()) return;
    try {
        fieldValue->setText(systemtablestore::readInfo(app::session().connection(), column_));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void SysInfoFieldDlg::BitBtn1Click() {
    // Only the blank check trims. The text written at the save is the box's text as typed, so "
    // 图书馆 " is stored with its spaces.
    if (fieldValue->text().trimmed().isEmpty()) {
        msg::warn(emptyMessage_, this);
        fieldValue->setFocus();
        return;
    }
    try {
        systemtablestore::writeInfo(app::session().connection(), column_, fieldValue->text());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        // A failed write leaves the dialog open with the typed text for another try, with no
        // success message and no accept.
        return;
    }
    msg::info(QStringLiteral("保存成功！"), this);
    accept();
}

TfrmName::TfrmName(QWidget* parent)
    : SysInfoFieldDlg(QStringLiteral("图书馆名称设置"), QStringLiteral("图书馆名称："), systemtablestore::InfoText::LibraryName,
                      QStringLiteral("请输入图书馆名称！"), parent) {
    setObjectName(QStringLiteral("frmName"));
}
