#pragma once
// Pieces shared by dialogs: a dialog that reloads itself each time it is opened,
// a row of buttons, and the window that edits one row of a table beside a list of its rows
// with browse and editing states.

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "shell/NamedWidgets.h"

class DataSet;
class DbError;
class DataSetModel;
class FieldBinder;
class QAbstractItemView;
class QHBoxLayout;
class QTableView;

namespace dlgkit {

// A push button that runs `slot` of `receiver` when clicked.
template <typename R, typename F>
QPushButton* button(const char* name, const QString& text, R* receiver, F slot) {
    auto* b = ui::named<QPushButton>(nullptr, name, text);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, receiver, slot);
    return b;
}

// The same as the window's default button: Enter in any of its boxes presses it.
template <typename R, typename F>
QPushButton* defaultButton(const char* name, const QString& text, R* receiver, F slot) {
    QPushButton* b = button(name, text, receiver, slot);
    b->setDefault(true);
    return b;
}

// The buttons right-aligned in a row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);

// A dialog whose FormShow runs each time it is shown (not when it is restored from minimised).
class FormDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    virtual void FormShow() {}

protected:
    void showEvent(QShowEvent* e) override;
};

// One row of a table edited beside a read-only list of its rows. Browse (on show, after
// save, after cancel): the editors, save and cancel disabled, add/modify/delete and the list
// enabled; editing (after add or modify): the other way round.
class RowEditDialog : public FormDialog {
    Q_OBJECT
public:
    void FormShow() override;
    void addClick();
    void modifyClick();
    void deleteClick();
    void saveClick();
    void cancelClick();

    DataSet* dataSet() const { return ds_; }
    bool isEditingState() const { return editing_; }

protected:
    // captions: add, modify, delete, save, cancel, close (objectNames BitBtn1..BitBtn6).
    // The rows are those of `table` (a table of the schema) in the order of `orderBy`.
    RowEditDialog(const QStringList& captions, const QString& table, const QString& orderBy,
                  const QStringList& listColumns, const QString& deleteQuestion, int keepRows, QWidget* parent);

    // The new row's presets.
    virtual void prepareNew() {}
    // The checks and last values of a save; false (after a message) keeps the row editing.
    // It runs in the save's transaction, so what it reads stays true until the row is posted.
    virtual bool completeRow() = 0;
    // The check of a delete, before the question; false (after a message) keeps the row.
    virtual bool mayDelete() { return true; }
    virtual void afterPost() {}
    virtual void editingChanged() {}
    void setEditing(bool on);
    void done(int r) override;

    DataSet* ds_;
    DataSetModel* model_;
    FieldBinder* binder_;
    QTableView* rowList;  // DBGridEh1
    QList<QWidget*> editors_;  // enabled only while editing; the first gets the focus
    QPushButton* add_;
    QPushButton* modify_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* close_;

private:
    QString table_;
    QString orderBy_;
    QStringList listColumns_;
    QString deleteQuestion_;
    int keepRows_;
    bool editing_ = false;
};

// Runs `work` for a window's command; a database error is shown in the error dialog over
// `parent`. Returns true when the work ran to its end.
bool guarded(QWidget* parent, const std::function<void()>& work);
// Shows a database error over `parent`: a refused statement in a "提示" box, a database that
// cannot be written (read-only, full, busy) in the error dialog.
void showDbError(const DbError& e, QWidget* parent);

// A picker's list: a double click on a row, or Return (Enter) while the list has the focus,
// runs `choose`; the key goes no further (it presses no default button of the window).
void choosesOnReturn(QAbstractItemView* list, std::function<void()> choose);

// Shows the focus behind an entry field in `colour` or, with `focused` false, takes it away.
// A drop-down takes the colour through its palette: a style sheet changed during the mouse
// press that opens its list would restyle the list under the press.
void markFocus(QWidget* field, bool focused, const QColor& colour);

}  // namespace dlgkit
