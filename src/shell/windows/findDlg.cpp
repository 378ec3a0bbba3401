/*
 * Builds a search condition from fixed lists of columns. setFields picks the table and fills the
 * three column choosers; it has to be called before use, because addRow looks every column up in
 * table_. FormShow clears the earlier result and rows. Each add button checks its own line and
 * appends a ConditionRow to rows_. showRows rebuilds the tree from rows_, so a tree index always
 * equals a rows_ index. confirm turns rows_ into SQL for the session's dialect, fills Condition
 * and sets Ok.
 */
#include "shell/windows/findDlg.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Day.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

using query::Line;
using ui::named;

namespace {

// An editable chooser lets the user type a column name. addRow accepts that name only if it is a
// column of table_.
QComboBox* chooser(QWidget* parent, const char* name, const QStringList& items, bool editable) {
    auto* c = named<QComboBox>(parent, name);
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = named<QPushButton>(parent, name, text);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmFind::TfrmFind(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("查询"));
    resize(700, 460);

    // The numeric and date lines share the operator list of the numeric line.
    const QStringList relations = {query::relationAnd(), query::relationOr()};
    const QStringList textOps = {QStringLiteral("="), QStringLiteral("<>"), query::likeOperator()};
    const QStringList compareOps = query::operatorsOf(Line::Number);

    // The column choosers start empty; setFields fills them.
    textColumn = chooser(this, "ComboBox1", {}, true);
    textComparison = chooser(this, "ComboBox2", textOps, false);
    textValue = named<QLineEdit>(this, "Edit1");
    textRelation = chooser(this, "ComboBox4", relations, false);
    addTextButton = pushButton(this, "BitBtn3", QStringLiteral("添加条件(&A)"));
    numberColumn = chooser(this, "ComboBox3", {}, true);
    numberComparison = chooser(this, "ComboBox5", compareOps, false);
    numberValue = named<QLineEdit>(this, "Edit2");
    numberRelation = chooser(this, "ComboBox6", relations, false);
    addNumberButton = pushButton(this, "BitBtn4", QStringLiteral("添加条件(&B)"));
    dateColumn = chooser(this, "ComboBox7", {}, true);
    dateComparison = chooser(this, "ComboBox8", compareOps, false);
    dateValue = named<QDateEdit>(this, "DateTimePicker1");
    dateValue->setDisplayFormat(Day::textFormat());
    dateValue->setCalendarPopup(true);
    dateRelation = chooser(this, "ComboBox9", relations, false);
    addDateButton = pushButton(this, "BitBtn5", QStringLiteral("添加条件(&C)"));

    conditionRows = named<QTreeWidget>(this, "ListView1");
    conditionRows->setHeaderLabels({QStringLiteral("查询字段"), QStringLiteral("查询方法"), QStringLiteral("查询内容"),
                                QStringLiteral("并且或者")});
    conditionRows->setRootIsDecorated(false);
    conditionRows->header()->resizeSection(0, 160);

    removeRowButton = pushButton(this, "BitBtn6", QStringLiteral("删除条件(&D)"));
    removeAllButton = pushButton(this, "BitBtn7", QStringLiteral("删除全部(&F)"));
    okButton = pushButton(this, "BitBtn1", QStringLiteral("确定查询"));
    cancelButton = pushButton(this, "BitBtn2", QStringLiteral("取消返回"));

    auto* grid = new QGridLayout;
    const QStringList labels = {QStringLiteral("文本字段："), QStringLiteral("数值字段："), QStringLiteral("日期字段：")};
    // Each inner list becomes one grid row after its label in column 0. The column chooser lands
    // in column 1 and the value in column 3, which are the two columns given stretch.
    const QList<QList<QWidget*>> lines = {
        {textColumn, textComparison, textValue, textRelation, addTextButton},
        {numberColumn, numberComparison, numberValue, numberRelation, addNumberButton},
        {dateColumn, dateComparison, dateValue, dateRelation, addDateButton},
    };
    for (int r = 0; r < lines.size(); ++r) {
        grid->addWidget(new QLabel(labels[r], this), r, 0);
        for (int c = 0; c < lines[r].size(); ++c) grid->addWidget(lines[r][c], r, c + 1);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(removeRowButton);
    buttons->addWidget(removeAllButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(conditionRows, 1);
    layout->addLayout(buttons);

    connect(addTextButton, &QPushButton::clicked, this, [this] { addRow(Line::Text); });
    connect(addNumberButton, &QPushButton::clicked, this, [this] { addRow(Line::Number); });
    connect(addDateButton, &QPushButton::clicked, this, [this] { addRow(Line::Date); });
    // A row is removed only when the current item is also selected. Its position in the tree is
    // used directly as the rows_ index.
    connect(removeRowButton, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = conditionRows->currentItem();
        if (!item || !item->isSelected()) return;
        rows_.remove(conditionRows->indexOfTopLevelItem(item));
        showRows();
    });
    connect(removeAllButton, &QPushButton::clicked, this, [this] {
        rows_.clear();
        showRows();
    });
    connect(okButton, &QPushButton::clicked, this, &TfrmFind::confirm);
    // Ok is cleared so a caller that checks it after the dialog closes runs no query.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
}

// If the table is unknown, table_ becomes empty and all three choosers are left empty. Each added
// entry is the column's name as the schema stores it, not the string that was passed in, and names
// the table lacks are skipped.
void TfrmFind::setFields(const QString& table, const QStringList& text, const QStringList& numbers,
                         const QStringList& dates) {
    const schema::Table* t = schema::findTable(table);
    table_ = t ? t->name : QString();
    auto fill = [t](QComboBox* c, const QStringList& names) {
        c->clear();
        for (const QString& n : names)
            if (t && t->column(n)) c->addItem(t->column(n)->name);
    };
    fill(textColumn, text);
    fill(numberColumn, numbers);
    fill(dateColumn, dates);
}

// Every show starts from scratch, so a Condition or rows from an earlier search cannot leak into
// this one.
void TfrmFind::FormShow() {
    Ok = false;
    Condition = {};
    rows_.clear();
    showRows();
    for (QComboBox* c : {textColumn, numberColumn, dateColumn}) {
        c->setCurrentIndex(-1);
        c->clearEditText();
    }
    for (QComboBox* c : {textComparison, textRelation, numberComparison, numberRelation, dateComparison, dateRelation}) c->setCurrentIndex(0);
    textValue->clear();
    numberValue->clear();
    dateValue->setDate(Day::today().date());
    textColumn->setFocus();
}

// Picks the widgets for the given line. The date line has no line edit, so valueBox is null there
// and its value comes from the date editor. The checks run in order: column text, operator, value,
// column existence in table_, then query::check. The first failure warns and focuses the widget
// concerned.
void TfrmFind::addRow(Line line) {
    QComboBox* columnBox = line == Line::Text ? textColumn : line == Line::Number ? numberColumn : dateColumn;
    QComboBox* opBox = line == Line::Text ? textComparison : line == Line::Number ? numberComparison : dateComparison;
    QComboBox* relationBox = line == Line::Text ? textRelation : line == Line::Number ? numberRelation : dateRelation;
    QLineEdit* valueBox = line == Line::Text ? textValue : line == Line::Number ? numberValue : nullptr;

    const QString column = columnBox->currentText().trimmed();
    if (column.isEmpty()) {
        msg::warn(QStringLiteral("查询字段不能为空！"), this);
        columnBox->setFocus();
        return;
    }
    if (opBox->currentText().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("查询方法不能为空！"), this);
        opBox->setFocus();
        return;
    }
    if (valueBox && valueBox->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("查询内容不能为空！"), this);
        valueBox->setFocus();
        return;
    }
    const schema::Table* t = schema::findTable(table_);
    const schema::Column* c = t ? t->column(column) : nullptr;
    if (!c) {
        msg::warn(QStringLiteral("查询字段不存在！"), this);
        columnBox->setFocus();
        return;
    }
    query::ConditionRow row;
    // The column's schema name is also used as the label shown in the tree.
    row.field = {t->name, c->name, c->kind, line, c->name};
    row.op = opBox->currentText();
    // A date value is stored as Day's text form of the picked date, not as the raw editor text.
    row.value = valueBox ? valueBox->text() : Day(dateValue->date()).toString();
    row.relation = relationBox->currentText();
    if (query::check(row) == query::Problem::NotANumber) {
        msg::warn(QStringLiteral("查询内容必须是数字！"), this);
        valueBox->setFocus();
        return;
    }
    // Any other problem from query::check is reported as a missing column.
    if (query::check(row) != query::Problem::None) {
        msg::warn(QStringLiteral("查询字段不存在！"), this);
        columnBox->setFocus();
        return;
    }
    rows_.push_back(row);
    showRows();
    // After a text or numeric row, the column and value are cleared for the next entry. The date
    // line keeps its column and date.
    if (valueBox) {
        columnBox->setCurrentIndex(-1);
        columnBox->clearEditText();
        valueBox->clear();
        columnBox->setFocus();
    }
}

// The tree is always rebuilt from rows_ in order, which keeps its indexes in step with rows_.
void TfrmFind::showRows() {
    conditionRows->clear();
    for (const query::ConditionRow& r : rows_) new QTreeWidgetItem(conditionRows, {r.field.label, r.op, r.value, r.relation});
}

// At least one row is required. The SQL is built with the dialect of the session's connection, and
// Ok is set before accept so the caller can read Condition.
void TfrmFind::confirm() {
    if (rows_.isEmpty()) {
        msg::warn(QStringLiteral("查询条件不能为空！"), this);
        textColumn->setFocus();
        return;
    }
    Condition = query::toSql(rows_, false, app::session().connection().dialect());
    Ok = true;
    accept();
}
