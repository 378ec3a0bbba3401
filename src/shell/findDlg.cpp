/*
 * A search dialog with three fixed condition lines, for text, numeric and date columns. Each line
 * has a column chooser, an operator, a value, a relation and an add button. addRow checks one line
 * and appends a query::ConditionRow to rows_. showRows then rebuilds ListView1 from rows_, so list
 * positions match rows_ indexes. confirm turns rows_ into Condition through query::toSql.
 * setFields must run before the dialog is shown, because it sets table_ and the choosers. FormShow
 * clears the rows and inputs on every show.
 */
#include "shell/findDlg.h"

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

#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/dmdal.h"

using query::Line;
using ui::named;

namespace {

// Creates a named combo box with the given items; editable ones accept typed text.
QComboBox* chooser(QWidget* parent, const char* name, const QStringList& items, bool editable) {
    auto* c = named<QComboBox>(parent, name);
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

// With autoDefault off, a focused button does not become the dialog's default, so Enter does not
// press it.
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

    const QStringList relations = {query::relationAnd(), query::relationOr()};
    // The text line has a fixed operator set. The numeric and date lines both use the numeric
    // operator list.
    const QStringList textOps = {QStringLiteral("="), QStringLiteral("<>"), query::likeOperator()};
    const QStringList compareOps = query::operatorsOf(Line::Number);

    // The column choosers are editable, so a name can be typed. addRow accepts it only if it is a
    // column of table_.
    ComboBox1 = chooser(this, "ComboBox1", {}, true);
    ComboBox2 = chooser(this, "ComboBox2", textOps, false);
    Edit1 = named<QLineEdit>(this, "Edit1");
    ComboBox4 = chooser(this, "ComboBox4", relations, false);
    BitBtn3 = pushButton(this, "BitBtn3", QStringLiteral("添加条件(&A)"));
    ComboBox3 = chooser(this, "ComboBox3", {}, true);
    ComboBox5 = chooser(this, "ComboBox5", compareOps, false);
    Edit2 = named<QLineEdit>(this, "Edit2");
    ComboBox6 = chooser(this, "ComboBox6", relations, false);
    BitBtn4 = pushButton(this, "BitBtn4", QStringLiteral("添加条件(&B)"));
    ComboBox7 = chooser(this, "ComboBox7", {}, true);
    ComboBox8 = chooser(this, "ComboBox8", compareOps, false);
    DateTimePicker1 = named<QDateEdit>(this, "DateTimePicker1");
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    ComboBox9 = chooser(this, "ComboBox9", relations, false);
    BitBtn5 = pushButton(this, "BitBtn5", QStringLiteral("添加条件(&C)"));

    ListView1 = named<QTreeWidget>(this, "ListView1");
    ListView1->setHeaderLabels({QStringLiteral("查询字段"), QStringLiteral("查询方法"), QStringLiteral("查询内容"),
                                QStringLiteral("并且或者")});
    ListView1->setRootIsDecorated(false);
    ListView1->header()->resizeSection(0, 160);

    BitBtn6 = pushButton(this, "BitBtn6", QStringLiteral("删除条件(&D)"));
    BitBtn7 = pushButton(this, "BitBtn7", QStringLiteral("删除全部(&F)"));
    BitBtn1 = pushButton(this, "BitBtn1", QStringLiteral("确定查询"));
    BitBtn2 = pushButton(this, "BitBtn2", QStringLiteral("取消返回"));

    auto* grid = new QGridLayout;
    const QStringList labels = {QStringLiteral("文本字段："), QStringLiteral("数值字段："), QStringLiteral("日期字段：")};
    const QList<QList<QWidget*>> lines = {
        {ComboBox1, ComboBox2, Edit1, ComboBox4, BitBtn3},
        {ComboBox3, ComboBox5, Edit2, ComboBox6, BitBtn4},
        {ComboBox7, ComboBox8, DateTimePicker1, ComboBox9, BitBtn5},
    };
    for (int r = 0; r < lines.size(); ++r) {
        grid->addWidget(new QLabel(labels[r], this), r, 0);
        for (int c = 0; c < lines[r].size(); ++c) grid->addWidget(lines[r][c], r, c + 1);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn6);
    buttons->addWidget(BitBtn7);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    connect(BitBtn3, &QPushButton::clicked, this, [this] { addRow(Line::Text); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { addRow(Line::Number); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { addRow(Line::Date); });
    // Only a current item that is also selected is removed. Its top-level index is its index in
    // rows_, because showRows adds items in rows_ order.
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem* item = ListView1->currentItem();
        if (!item || !item->isSelected()) return;
        rows_.remove(ListView1->indexOfTopLevelItem(item));
        showRows();
    });
    connect(BitBtn7, &QPushButton::clicked, this, [this] {
        rows_.clear();
        showRows();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmFind::confirm);
    // Cancel leaves Ok false, so the caller runs no query.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
}

void TfrmFind::setFields(const QString& table, const QStringList& text, const QStringList& numbers,
                         const QStringList& dates) {
    // If the table is unknown, table_ becomes empty and all three choosers end up empty, because
    // fill adds nothing when t is null. Known names are added in the spelling stored in the
    // schema.
    const schema::Table* t = schema::findTable(table);
    table_ = t ? t->name : QString();
    auto fill = [t](QComboBox* c, const QStringList& names) {
        c->clear();
        for (const QString& n : names)
            if (t && t->column(n)) c->addItem(t->column(n)->name);
    };
    fill(ComboBox1, text);
    fill(ComboBox3, numbers);
    fill(ComboBox7, dates);
}

// Runs on each show: it clears the output and rows, empties the column choosers, and sets every
// operator and relation box to its first entry.
void TfrmFind::FormShow() {
    Ok = false;
    Condition = {};
    rows_.clear();
    showRows();
    for (QComboBox* c : {ComboBox1, ComboBox3, ComboBox7}) {
        c->setCurrentIndex(-1);
        c->clearEditText();
    }
    for (QComboBox* c : {ComboBox2, ComboBox4, ComboBox5, ComboBox6, ComboBox8, ComboBox9}) c->setCurrentIndex(0);
    Edit1->clear();
    Edit2->clear();
    DateTimePicker1->setDate(QDate::currentDate());
    ComboBox1->setFocus();
}

void TfrmFind::addRow(Line line) {
    // The three ternaries choose the widgets of one line. The date line has no line edit, so
    // valueBox is null for it.
    QComboBox* columnBox = line == Line::Text ? ComboBox1 : line == Line::Number ? ComboBox3 : ComboBox7;
    QComboBox* opBox = line == Line::Text ? ComboBox2 : line == Line::Number ? ComboBox5 : ComboBox8;
    QComboBox* relationBox = line == Line::Text ? ComboBox4 : line == Line::Number ? ComboBox6 : ComboBox9;
    QLineEdit* valueBox = line == Line::Text ? Edit1 : line == Line::Number ? Edit2 : nullptr;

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
    // The empty-value check is skipped on the date line, because the date picker always holds a
    // date.
    if (valueBox && valueBox->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("查询内容不能为空！"), this);
        valueBox->setFocus();
        return;
    }
    // The column is looked up again because a typed name may not match any listed entry.
    const schema::Table* t = schema::findTable(table_);
    const schema::Column* c = t ? t->column(column) : nullptr;
    if (!c) {
        msg::warn(QStringLiteral("查询字段不存在！"), this);
        columnBox->setFocus();
        return;
    }
    query::ConditionRow row;
    // The row's line comes from the button pressed, not from the column. The label shown in
    // ListView1 is the column name.
    row.field = {t->name, c->name, c->kind, line, c->name};
    row.op = opBox->currentText();
    // Dates are stored as text in yyyy-MM-dd form, for example 2024-03-05.
    row.value = valueBox ? valueBox->text() : DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    row.relation = relationBox->currentText();
    // A non-numeric value gets its own message. Every other problem check reports is shown as a
    // missing column.
    if (query::check(row) == query::Problem::NotANumber) {
        msg::warn(QStringLiteral("查询内容必须是数字！"), this);
        valueBox->setFocus();
        return;
    }
    if (query::check(row) != query::Problem::None) {
        msg::warn(QStringLiteral("查询字段不存在！"), this);
        columnBox->setFocus();
        return;
    }
    rows_.push_back(row);
    showRows();
    // After a text or numeric row, the column and value are cleared so the next row can be
    // entered. The date line keeps what was chosen.
    if (valueBox) {
        columnBox->setCurrentIndex(-1);
        columnBox->clearEditText();
        valueBox->clear();
        columnBox->setFocus();
    }
}

void TfrmFind::showRows() {
    ListView1->clear();
    for (const query::ConditionRow& r : rows_) new QTreeWidgetItem(ListView1, {r.field.label, r.op, r.value, r.relation});
}

// At least one row is required. Without dm, a default-constructed Dialect is passed.
void TfrmFind::confirm() {
    if (rows_.isEmpty()) {
        msg::warn(QStringLiteral("查询条件不能为空！"), this);
        ComboBox1->setFocus();
        return;
    }
    Condition = query::toSql(rows_, false, dm ? dm->dialect() : Dialect());
    Ok = true;
    accept();
}
