/*
 * Edits one 出版社 row through a DataSet whose fields are bound to three line edits. Before showing,
 * startNew or startEdit opens the dataset and leaves one record pending. FormShow loads that
 * record into the boxes, 保存 checks ISBN and 出版社名称 and posts the record, and done() cancels any
 * record still pending however the dialog closes.
 */
#include "catalogue/windows/AddCbsDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {
const QString kTable = QStringLiteral("出版社");
}  // namespace

TfrmAddCbs::TfrmAddCbs(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddCbs"));
    setWindowTitle(QStringLiteral("添加修改出版社"));
    setFixedSize(368, 199);
    // The dataset and the binder are children of the dialog, so they are destroyed with it.
    publisher_ = new DataSet(this);
    binder_ = new FieldBinder(publisher_, this);
    isbn_ = ui::named<QLineEdit>(nullptr, "DBEdit1");
    name_ = ui::named<QLineEdit>(nullptr, "DBEdit2");
    place_ = ui::named<QLineEdit>(nullptr, "DBEdit3");
    // The yellow background marks the two fields that 保存 refuses when they are blank.
    for (QLineEdit* required : {isbn_, name_}) required->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 255, 128); }"));
    auto* box = new QGroupBox(QStringLiteral("出版社信息"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("标准ISBN："), isbn_);
    form->addRow(QStringLiteral("出版社名："), name_);
    form->addRow(QStringLiteral("出版地点："), place_);
    // Each box is tied to a column of the publisher record by name.
    binder_->bind(isbn_, QStringLiteral("ISBN"));
    binder_->bind(name_, QStringLiteral("出版社名称"));
    binder_->bind(place_, QStringLiteral("出版地"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("保存(&S)"), this, &TfrmAddCbs::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("取消(&C)"), this, &TfrmAddCbs::BitBtn2Click)}));
}

void TfrmAddCbs::startNew() {
    // A record still pending from an earlier use of the dialog is dropped before the dataset is
    // reopened.
    if (publisher_->isEditing()) publisher_->cancel();
    // The session's connection is read again on each start, so the dataset uses whichever
    // connection the session holds at that moment.
    publisher_->setConnection(&app::session().connection());
    publisher_->openEmpty(kTable);
    publisher_->append();
}

void TfrmAddCbs::startEdit(const QVariant& id) {
    if (publisher_->isEditing()) publisher_->cancel();
    publisher_->setConnection(&app::session().connection());
    publisher_->openRecord(kTable, id);
    // The error is thrown before edit(), so when the row is gone the caller gets DbError and no
    // record is left pending.
    if (publisher_->isEmpty()) throw DbError(QStringLiteral("这个出版社已经被删除了！"));
    publisher_->edit();
}

void TfrmAddCbs::FormShow() {
    binder_->load();
    isbn_->setFocus();
}

void TfrmAddCbs::BitBtn1Click() {
    // With no record pending (no start call was made, or the record is already posted), 保存 does
    // nothing.
    if (!publisher_->isEditing()) return;
    // The record's value is trimmed, so a value made only of spaces counts as blank.
    if (publisher_->text(QStringLiteral("ISBN")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入ISBN！"), this);
        isbn_->setFocus();
        return;
    }
    if (publisher_->text(QStringLiteral("出版社名称")).trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入出版社名称！"), this);
        name_->setFocus();
        return;
    }
    try {
        publisher_->post();
    } catch (const DbError& e) {
        // The record stays pending: the librarian can mend it or cancel.
        msg::error(e.message(), this);
        return;
    }
    accept();
}

void TfrmAddCbs::BitBtn2Click() { reject(); }

// accept(), reject(), Esc and the window's close button all end in done(), so this one override
// covers every way the dialog can close.
void TfrmAddCbs::done(int r) {
    // However the dialog closes, a record it did not save is dropped.
    if (publisher_->isEditing()) publisher_->cancel();
    FormDialog::done(r);
}
