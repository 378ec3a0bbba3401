/*
 * Two batch-edit dialogs. TfrmEditPiliang replaces one 存放位置 or 馆藏地 value by another across the
 * whole table, or sets 存放位置, 馆藏地 or an offered column for a range of book numbers.
 * TfrmEditpiliangSel sets one offered column on the marked books it lists. Each 修改 first validates
 * the input and asks every question, collecting each accepted change as a closure. Only then are
 * the closures passed to writeAll, which runs them in one transaction and shows the success
 * messages. A warning or a No returns before writeAll.
 */
#include "catalogue/windows/editPiliangDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "catalogue/storage/BatchEditStore.h"
#include "catalogue/storage/BookCommandStore.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/rules/Numbering.h"
#include "core/storage/DictionaryStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

using ui::named;

namespace {

const QString kLocation = QStringLiteral("存放位置");
const QString kHolding = QStringLiteral("馆藏地");
const QString kWrongValue = QStringLiteral("修改的内容输入错误！");
const QString kNoColumn = QStringLiteral("请选择要修改的字段！");
const QString kNoValue = QStringLiteral("请输入要修改的内容！");

// Every combo of both dialogs is made here: fetched by name, made editable or not as asked, and
// given a minimum width of 140 pixels.
QComboBox* comboBox(const char* name, bool editable) {
    auto* c = named<QComboBox>(nullptr, name);
    c->setEditable(editable);
    c->setMinimumWidth(140);
    return c;
}

// A change decided by the librarian, written after every question was answered.
using Change = std::function<void(const Connection&)>;

// Writes `changes` in one transaction, then shows `done` in order. False after the
// database's message (nothing written).
bool writeAll(const QList<Change>& changes, const QStringList& done, QWidget* parent) {
    const Connection& c = app::session().connection();
    try {
        // All closures share one transaction, and commit is reached only when every closure has
        // run without a DbError.
        Transaction tx(c);
        for (const Change& ch : changes) ch(c);
        tx.commit();
    } catch (const DbError& e) {
        msg::error(e.message(), parent);
        return false;
    }
    // Success messages come only after the commit, one per collected change and in the order
    // collected.
    for (const QString& text : done) msg::info(text, parent);
    return true;
}

}  // namespace

TfrmEditPiliang::TfrmEditPiliang(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmEditPiliang"));
    setWindowTitle(QStringLiteral("批量修改资料"));

    rangeFrom_ = named<QLineEdit>(nullptr, "Edit1");
    rangeTo_ = named<QLineEdit>(nullptr, "Edit2");
    // A book number is at most as long as the widest numbering rule (the column's width).
    for (QLineEdit* e : {rangeFrom_, rangeTo_}) e->setMaxLength(Numbering::maxWidth);
    setLocation_ = named<QCheckBox>(nullptr, "CheckBox3", QStringLiteral("修改存放位置为："));
    newLocation_ = comboBox("ComboBox5", true);
    setHolding_ = named<QCheckBox>(nullptr, "CheckBox4", QStringLiteral("修改馆藏地为："));
    newHolding_ = comboBox("ComboBox6", true);
    setOther_ = named<QCheckBox>(nullptr, "CheckBox5", QStringLiteral("其他字段："));
    otherColumn_ = comboBox("ComboBox7", false);
    otherValue_ = named<QLineEdit>(nullptr, "Edit3");
    auto* range = new QGroupBox(QStringLiteral("按书籍编号范围修改存放位置和馆藏地"));
    auto* r = new QGridLayout(range);
    r->addWidget(new QLabel(QStringLiteral("书籍编号从")), 0, 0);
    r->addWidget(rangeFrom_, 0, 1);
    r->addWidget(new QLabel(QStringLiteral("到")), 0, 2);
    r->addWidget(rangeTo_, 0, 3);
    r->addWidget(setLocation_, 1, 0);
    r->addWidget(newLocation_, 1, 1);
    r->addWidget(setHolding_, 2, 0);
    r->addWidget(newHolding_, 2, 1);
    r->addWidget(setOther_, 3, 0);
    r->addWidget(otherColumn_, 3, 1);
    r->addWidget(new QLabel(QStringLiteral("为")), 3, 2);
    r->addWidget(otherValue_, 3, 3);
    r->addWidget(dlgkit::button("BitBtn3", QStringLiteral("修改"), this, &TfrmEditPiliang::BitBtn3Click), 4, 3, Qt::AlignRight);

    replaceLocation_ = named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("批量修改存放位置  原位置："));
    oldLocation_ = comboBox("ComboBox1", false);
    toLocation_ = comboBox("ComboBox2", false);
    replaceHolding_ = named<QCheckBox>(nullptr, "CheckBox2", QStringLiteral("批量修改馆藏地  原馆藏地："));
    oldHolding_ = comboBox("ComboBox3", false);
    toHolding_ = comboBox("ComboBox4", false);
    auto* whole = new QGroupBox(QStringLiteral("批量修改全部书籍资料"));
    auto* w = new QGridLayout(whole);
    w->addWidget(replaceLocation_, 0, 0);
    w->addWidget(oldLocation_, 0, 1);
    w->addWidget(new QLabel(QStringLiteral("新位置：")), 0, 2);
    w->addWidget(toLocation_, 0, 3);
    w->addWidget(replaceHolding_, 1, 0);
    w->addWidget(oldHolding_, 1, 1);
    w->addWidget(new QLabel(QStringLiteral("新馆藏地：")), 1, 2);
    w->addWidget(toHolding_, 1, 3);
    w->addWidget(dlgkit::button("BitBtn1", QStringLiteral("修改"), this, &TfrmEditPiliang::BitBtn1Click), 2, 3, Qt::AlignRight);

    auto* close = dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(range);
    main->addWidget(whole);
    main->addLayout(dlgkit::buttonRow({close}));
}

void TfrmEditPiliang::FormShow() {
    // Every show starts from a blank form, and the combos are emptied and refilled so dictionary
    // values added since the last show appear.
    for (QCheckBox* b : {setLocation_, setHolding_, setOther_, replaceLocation_, replaceHolding_}) b->setChecked(false);
    for (QComboBox* c : {oldLocation_, toLocation_, newLocation_, oldHolding_, toHolding_, newHolding_, otherColumn_}) c->clear();
    otherValue_->clear();
    try {
        const Connection& c = app::session().connection();
        const QStringList locations = dictionarystore::values(c, kLocation);
        const QStringList holdings = dictionarystore::values(c, kHolding);
        // The whole-table combos end with batcheditstore::emptyWord(). The range combos end with
        // an empty string instead, which place() writes as an empty text.
        for (QComboBox* c : {oldLocation_, toLocation_}) c->addItems(locations + QStringList{batcheditstore::emptyWord()});
        newLocation_->addItems(locations + QStringList{QString()});
        for (QComboBox* c : {oldHolding_, toHolding_}) c->addItems(holdings + QStringList{batcheditstore::emptyWord()});
        newHolding_->addItems(holdings + QStringList{QString()});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // Index 0 preselects the first dictionary value, or the emptyWord item when the dictionary
    // lists nothing; the range combos start with no choice.
    for (QComboBox* c : {oldLocation_, toLocation_, oldHolding_, toHolding_}) c->setCurrentIndex(0);
    newLocation_->setCurrentIndex(-1);
    newHolding_->setCurrentIndex(-1);
    // The column list is filled outside the try, so it is offered even when loading the
    // dictionaries failed.
    otherColumn_->addItems(batcheditstore::offeredColumns());
    otherColumn_->setCurrentIndex(-1);
}

void TfrmEditPiliang::BitBtn1Click() {
    // With neither replacement checked there is nothing to do, so the librarian is told to pick
    // one.
    if (!replaceLocation_->isChecked() && !replaceHolding_->isChecked()) {
        msg::warn(kNoColumn, this);
        return;
    }
    // Each checked part: its refusal first, then its question; a No or a refusal ends the
    // whole command before anything is written.
    struct Replacement {
        QCheckBox* on;
        QComboBox* from;
        QComboBox* to;
        QString column, same, question, done;
    };
    const Replacement parts[] = {
        {replaceLocation_, oldLocation_, toLocation_, kLocation, QStringLiteral("新位置和旧位置一样！"),
         QStringLiteral("是否确定批量修改存放位置？"), QStringLiteral("存放位置修改成功！")},
        {replaceHolding_, oldHolding_, toHolding_, kHolding, QStringLiteral("新馆藏地和旧馆藏地一样！"),
         QStringLiteral("是否确定批量修改馆藏地？"), QStringLiteral("馆藏地修改成功！")},
    };
    QList<Change> changes;
    QStringList done;
    for (const Replacement& p : parts) {
        if (!p.on->isChecked()) continue;
        const QString from = p.from->currentText(), to = p.to->currentText();
        // Example: both parts are checked, with location A to B and holding X to X. The location
        // question is answered first, then the holding warning returns, and the collected location
        // change is dropped unwritten.
        if (from == to) {
            msg::warn(p.same, this);
            return;
        }
        // Moving the shelves asks under the warning icon.
        const bool asked = p.column == QStringLiteral("存放位置") ? msg::askWarnNo(p.question, this) : msg::askNo(p.question, this);
        if (!asked) return;
        const QString column = p.column;
        // Captured by value, so the closure writes the texts shown when the question was answered.
        changes << [column, from, to](const Connection& c) { batcheditstore::replaceEverywhere(c, column, from, to); };
        done << p.done;
    }
    // No result check is needed: on failure writeAll has already shown the database message and
    // written nothing.
    writeAll(changes, done, this);
}

void TfrmEditPiliang::BitBtn3Click() {
    // Book numbers are trimmed before use; the boxes themselves cap input at Numbering::maxWidth
    // characters.
    const QString from = rangeFrom_->text().trimmed(), to = rangeTo_->text().trimmed();
    if (from.isEmpty() || to.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号范围！"), this);
        (from.isEmpty() ? rangeFrom_ : rangeTo_)->setFocus();
        return;
    }
    // With no box checked, the button does nothing and shows no warning.
    if (!setLocation_->isChecked() && !setHolding_->isChecked() && !setOther_->isChecked()) return;
    // A range that runs backwards holds no book: nothing to change.
    if (batcheditstore::isReversed(from, to)) {
        msg::warn(QStringLiteral("书籍编号范围的起始编号大于终止编号，没有修改任何资料！"), this);
        rangeFrom_->setFocus();
        return;
    }
    QList<Change> changes;
    QStringList done;
    // place() handles one checkbox. Unchecked, it passes through as true. Checked, it asks; false
    // means the librarian said No and the whole command ends.
    auto place = [&](QCheckBox* on, QComboBox* box, const QString& column, const QString& question, const QString& ok) {
        if (!on->isChecked()) return true;
        // The empty entry writes an empty text, never NULL.
        const QString v = box->currentText().isNull() ? QStringLiteral("") : box->currentText();
        // Moving the shelves asks under the warning icon.
        const bool asked = column == kLocation ? msg::askWarnNo(question.arg(v), this) : msg::askNo(question.arg(v), this);
        if (!asked) return false;
        // The range and the value are copied into the closure, so the write uses exactly what was
        // checked and asked about above.
        changes << [column, v, from, to](const Connection& c) { batcheditstore::setRange(c, column, v, from, to); };
        done << ok;
        return true;
    };
    if (!place(setLocation_, newLocation_, kLocation, QStringLiteral("是否确定修改存放位置为【%1】？"), QStringLiteral("存放位置修改成功！")))
        return;
    if (!place(setHolding_, newHolding_, kHolding, QStringLiteral("是否确定修改馆藏地为【%1】？"), QStringLiteral("馆藏地修改成功！")))
        return;
    // The other column is checked only after the location and holding questions were answered; a
    // missing or refused value here still discards those answers.
    if (setOther_->isChecked()) {
        const QString column = otherColumn_->currentText();
        if (column.isEmpty()) {
            msg::warn(kNoColumn, this);
            return;
        }
        if (otherValue_->text().isEmpty()) {
            msg::warn(kNoValue, this);
            otherValue_->setFocus();
            return;
        }
        // valueFor yields the value to write for the chosen column, or nothing when the typed text
        // is refused.
        const std::optional<QVariant> v = batcheditstore::valueFor(column, otherValue_->text());
        if (!v) {
            msg::warn(kWrongValue, this);
            otherValue_->setFocus();
            return;
        }
        const QVariant value = *v;
        changes << [column, value, from, to](const Connection& c) { batcheditstore::setRange(c, column, value, from, to); };
        done << QStringLiteral("修改成功！");
    }
    writeAll(changes, done, this);
}

TfrmEditpiliangSel::TfrmEditpiliangSel(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmEditpiliangSel"));
    setWindowTitle(QStringLiteral("批量修改选中图书资料"));
    books_ = named<QTreeWidget>(nullptr, "ListView1");
    books_->setRootIsDecorated(false);
    books_->setHeaderLabels({QStringLiteral("书籍编号"), QStringLiteral("书籍名称")});
    books_->header()->resizeSection(0, 140);
    // The list only shows which books will be changed; every listed book is, so no selection is
    // needed.
    books_->setSelectionMode(QAbstractItemView::NoSelection);
    auto* listed = new QGroupBox(QStringLiteral("已选择的图书资料"));
    (new QVBoxLayout(listed))->addWidget(books_);

    column_ = comboBox("ComboBox1", false);
    value_ = named<QLineEdit>(nullptr, "Edit1");
    auto* edit = new QGroupBox(QStringLiteral("修改字段内容"));
    auto* g = new QGridLayout(edit);
    g->addWidget(new QLabel(QStringLiteral("选择修改字段：")), 0, 0);
    g->addWidget(column_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("内容修改为：")), 1, 0);
    g->addWidget(value_, 1, 1);
    auto* change = dlgkit::button("BitBtn3", QStringLiteral("修改"), this, &TfrmEditpiliangSel::BitBtn3Click);
    auto* close = dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(listed, 1);
    main->addWidget(edit);
    main->addLayout(dlgkit::buttonRow({change, close}));
    resize(520, 480);
}

void TfrmEditpiliangSel::FormShow() {
    books_->clear();
    column_->clear();
    value_->clear();
    try {
        // Each marked book arrives as a number and a title; the number goes in column 0, which
        // BitBtn3Click reads back.
        for (const auto& [number, title] : bookcommandstore::markedBooks(app::session().connection()))
            books_->addTopLevelItem(new QTreeWidgetItem({number, title}));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // Columns are offered only when books are marked, so with none the combo stays empty and 修改
    // returns at once.
    if (books_->topLevelItemCount() > 0) {
        column_->addItems(batcheditstore::offeredColumns());
        column_->setCurrentIndex(-1);
    }
}

void TfrmEditpiliangSel::BitBtn3Click() {
    if (books_->topLevelItemCount() == 0) return;
    const QString col = column_->currentText();
    if (col.isEmpty()) {
        msg::warn(kNoColumn, this);
        column_->setFocus();
        return;
    }
    if (value_->text().isEmpty()) {
        msg::warn(kNoValue, this);
        value_->setFocus();
        return;
    }
    const std::optional<QVariant> v = batcheditstore::valueFor(col, value_->text());
    if (!v) {
        // Unlike the range dialog, a refused value is shown as an error rather than a warning.
        msg::error(kWrongValue, this);
        value_->setFocus();
        return;
    }
    // %1 is the column and %2 the text as typed, not the value valueFor produced.
    if (!msg::askWarnNo(QStringLiteral("是否确定修改字段【%1】内容为【%2】？").arg(col, value_->text()), this)) return;
    QStringList numbers;
    // The numbers written are exactly the listed ones, read from column 0 of each row.
    for (int i = 0; i < books_->topLevelItemCount(); ++i) numbers << books_->topLevelItem(i)->text(0);
    const QVariant newValue = *v;
    // The closure captures by reference; writeAll runs it before this method returns, while col,
    // newValue and numbers still exist.
    writeAll({[&](const Connection& c) { batcheditstore::setBooks(c, col, newValue, numbers); }}, {QStringLiteral("修改成功！")}, this);
}
