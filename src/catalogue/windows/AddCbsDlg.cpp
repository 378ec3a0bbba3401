#include "catalogue/windows/AddCbsDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/DataSet.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmAddCbs::TfrmAddCbs(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddCbs"));
    setWindowTitle(QStringLiteral("添加修改出版社"));
    setFixedSize(368, 199);
    isbn = ui::named<QLineEdit>(nullptr, "DBEdit1");
    name = ui::named<QLineEdit>(nullptr, "DBEdit2");
    place = ui::named<QLineEdit>(nullptr, "DBEdit3");
    for (QLineEdit* required : {isbn, name}) required->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 255, 128); }"));
    auto* box = new QGroupBox(QStringLiteral("出版社信息"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("标准ISBN："), isbn);
    form->addRow(QStringLiteral("出版社名："), name);
    form->addRow(QStringLiteral("出版地点："), place);
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("保存(&S)"), this, &TfrmAddCbs::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("取消(&C)"), this, &TfrmAddCbs::BitBtn2Click)}));
}

void TfrmAddCbs::bindTo(DataSet* ds) {
    if (ds != ds_) {
        delete binder_;
        ds_ = ds;
        binder_ = new FieldBinder(ds, this);
        binder_->bind(isbn, QStringLiteral("ISBN"));
        binder_->bind(name, QStringLiteral("出版社名称"));
        binder_->bind(place, QStringLiteral("出版地"));
    }
    binder_->load();
}

void TfrmAddCbs::FormShow() { isbn->setFocus(); }

void TfrmAddCbs::BitBtn1Click() {
    if (!ds_ || !ds_->isEditing()) return;
    if (ds_->text(QStringLiteral("ISBN")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入ISBN！"), this);
        isbn->setFocus();
        return;
    }
    if (ds_->text(QStringLiteral("出版社名称")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入出版社名称！"), this);
        name->setFocus();
        return;
    }
    try {
        ds_->post();
    } catch (const DbError& e) {
        // The row stays pending: the librarian can mend it or cancel.
        msg::error(e.message(), this);
        return;
    }
    accept();
}

void TfrmAddCbs::BitBtn2Click() { reject(); }

void TfrmAddCbs::done(int r) {
    // However the dialog closes, a row it did not save is not left pending in the list.
    if (ds_ && ds_->isEditing()) ds_->cancel();
    FormDialog::done(r);
}
