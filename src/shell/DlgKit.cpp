/*
 * Provides the pieces dialogs share, and the table-row editor built on them. RowEditDialog keeps a
 * DataSet, a model over it for the read-only list, and a FieldBinder for the editors; two
 * connections keep the list's current row and the record in step. The buttons move the dialog
 * between browse and editing through setEditing. Save and delete run their hooks inside a database
 * transaction, so checks and writes commit together. Database errors are caught per command and
 * shown in a message box, leaving the dialog in its previous state.
 */
#include "shell/DlgKit.h"
#include "shell/NamedWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "shell/FieldBinder.h"
#include "shell/Messages.h"
#include "shell/dmdal.h"

namespace dlgkit {

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch comes first so the buttons sit at the right; the layout is returned without a
    // parent, for the caller to add.
    row->addStretch();
    for (QWidget* b : buttons) row->addWidget(b);
    return row;
}

void FormDialog::showEvent(QShowEvent* e) {
    // The base event is handled first; FormShow then runs only for shows the program asked for,
    // such as show or exec.
    QDialog::showEvent(e);
    // Coming back from minimised (or from "show desktop") is no new showing: what is being
    // typed stays.
    if (!e->spontaneous()) FormShow();
}

RowEditDialog::RowEditDialog(const QStringList& captions, const QString& table, const QString& orderBy,
                             const QStringList& listColumns, const QString& deleteQuestion, int keepRows,
                             QWidget* parent)
    : FormDialog(parent),
      table_(table),
      orderBy_(orderBy),
      listColumns_(listColumns),
      deleteQuestion_(deleteQuestion),
      keepRows_(keepRows) {
    // Without dm, the data set gets no connection.
    ds_ = new DataSet(dm ? &dm->ADOConnection1 : nullptr, this);
    model_ = new DataSetModel(ds_, this);
    binder_ = new FieldBinder(ds_, this);

    // Created without a parent, so the subclass must place it in its layout.
    rowList = ui::named<QTableView>(nullptr, "DBGridEh1");
    rowList->setModel(model_);
    rowList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowList->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowList->setSelectionMode(QAbstractItemView::SingleSelection);
    rowList->horizontalHeader()->setStretchLastSection(true);
    connect(rowList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // Picking a list row moves the record, except while editing, so a change in progress stays
        // on its own row. The next connection does the reverse, keeping list and record on the
        // same row.
        if (i.isValid() && !editing_) ds_->moveTo(i.row());
    });
    connect(ds_, &DataSet::currentChanged, this, [this](int row) {
        if (row >= 0 && model_->columnCount() > 0) rowList->setCurrentIndex(model_->index(row, 0));
    });

    // captions.value gives an empty caption for a missing index, so a list of fewer than six
    // captions still builds all six buttons.
    add_ = button("BitBtn1", captions.value(0), this, &RowEditDialog::addClick);
    modify_ = button("BitBtn2", captions.value(1), this, &RowEditDialog::modifyClick);
    delete_ = button("BitBtn3", captions.value(2), this, &RowEditDialog::deleteClick);
    save_ = button("BitBtn4", captions.value(3), this, &RowEditDialog::saveClick);
    cancel_ = button("BitBtn5", captions.value(4), this, &RowEditDialog::cancelClick);
    // Close goes through reject and so through done(), which drops an unsaved change.
    close_ = button("BitBtn6", captions.value(5), this, &QDialog::reject);
}

void RowEditDialog::FormShow() {
    try {
        // A failing open is reported, and the dialog still sets the columns and enters browse.
        ds_->openTable(table_, {}, {}, orderBy_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    model_->setColumns(listColumns_);
    if (!ds_->isEmpty()) rowList->setCurrentIndex(model_->index(ds_->recNo(), 0));
    setEditing(false);
}

void RowEditDialog::setEditing(bool on) {
    editing_ = on;
    for (QWidget* w : editors_) w->setEnabled(on);
    save_->setEnabled(on);
    cancel_->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(add_), static_cast<QWidget*>(modify_), static_cast<QWidget*>(delete_),
                       static_cast<QWidget*>(rowList)})
        w->setEnabled(!on);
    editingChanged();
}

void RowEditDialog::addClick() {
    if (!ds_->isActive()) return;
    try {
        ds_->append();
        prepareNew();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    setEditing(true);
    if (!editors_.isEmpty()) editors_.first()->setFocus();
}

void RowEditDialog::modifyClick() {
    if (!ds_->isActive() || ds_->isEmpty()) return;
    ds_->edit();
    setEditing(true);
    if (!editors_.isEmpty()) editors_.first()->setFocus();
}

void RowEditDialog::deleteClick() {
    // keepRows_ is the fewest rows the table keeps: with keepRows_ at 1 and one row, delete does
    // nothing and does not ask.
    if (!ds_->isActive() || ds_->recordCount() <= keepRows_) return;
    try {
        if (!mayDelete()) return;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (!msg::askNo(deleteQuestion_, this)) return;
    try {
        Transaction tx(*ds_->connection());
        // Returning here leaves the transaction without commit and removes nothing.
        if (!mayDelete()) return;  // another workstation may have changed the rows meanwhile
        ds_->remove();
        tx.commit();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void RowEditDialog::saveClick() {
    if (!ds_->isEditing()) return;
    try {
        // Typed values go to the record before the transaction. A refused value throws out here
        // with its box focused by the binder, and nothing is committed.
        binder_->store();
        Transaction tx(*ds_->connection());
        // When completeRow answers false, the dialog stays editing, with nothing posted or
        // committed.
        if (!completeRow()) return;
        ds_->post();
        // afterPost runs before the commit, so its writes commit or fail together with the row.
        afterPost();
        tx.commit();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    msg::info(QStringLiteral("保存成功！"), this);
    setEditing(false);
}

void RowEditDialog::cancelClick() {
    ds_->cancel();
    setEditing(false);
}

void RowEditDialog::done(int r) {
    // Leaving the window drops a change that was not saved.
    if (ds_->isEditing()) ds_->cancel();
    setEditing(false);
    QDialog::done(r);
}

namespace {

class ChooseOnReturn : public QObject {
public:
    ChooseOnReturn(QObject* parent, std::function<void()> choose) : QObject(parent), choose_(std::move(choose)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Only Return and Enter are consumed; every other key and event goes on to the list.
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        choose_();
        return true;
    }

private:
    std::function<void()> choose_;
};

}  // namespace

void choosesOnReturn(QAbstractItemView* list, std::function<void()> choose) {
    QObject::connect(list, &QAbstractItemView::doubleClicked, list, [choose] { choose(); });
    // The filter is a child of the list and is destroyed with it. The callback is copied for the
    // double click and moved into the filter.
    list->installEventFilter(new ChooseOnReturn(list, std::move(choose)));
}

}  // namespace dlgkit

bool dlgkit::guarded(QWidget* parent, const std::function<void()>& work) {
    try {
        // Only DbError is caught; any other exception reaches the caller.
        work();
        return true;
    } catch (const DbError& e) {
        showDbError(e, parent);
        return false;
    }
}

void dlgkit::markFocus(QWidget* field, bool focused, const QColor& colour) {
    // Other fields get a style sheet with the colour as background, and an empty sheet takes it
    // off again.
    if (!qobject_cast<QComboBox*>(field)) {
        field->setStyleSheet(focused ? QStringLiteral("background-color: rgb(%1, %2, %3);")
                                           .arg(colour.red())
                                           .arg(colour.green())
                                           .arg(colour.blue())
                                     : QString());
        return;
    }
    QPalette p;  // empty: the window's palette again
    if (focused) {
        p = field->palette();
        p.setColor(QPalette::Base, colour);
        p.setColor(QPalette::Button, colour);
    }
    field->setPalette(p);
}

void dlgkit::showDbError(const DbError& e, QWidget* parent) {
    // A refusal of what was typed or asked is a "提示"; a database that cannot work at all
    // (read-only, full, busy) is an error.
    if (e.kind() == DbError::Kind::Other) msg::warn(e.message(), parent);
    else msg::error(e.message(), parent);
}
