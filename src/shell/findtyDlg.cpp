/*
 * Builds a search condition and a sort order over the fields that builder_ (a
 * query::ConditionBuilder) offers for the tables in TableName. builder_ holds the condition rows
 * and sort entries. The widgets only collect input and redraw from builder_ through showIf.
 * FormShow must run first: it points builder_ at TableName and fills both field choosers with
 * field labels. Picking a field shows the matching value widget, loads its operators and opens
 * ADOQuery2 on that column's values, which pickValue offers. confirm produces Condition, plus
 * OrderedCondition when sorts exist. Save and load store the builder as JSON under TableName and a
 * name.
 */
#include "shell/findtyDlg.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/DataSet.h"
#include "shell/Messages.h"
#include "shell/storage/ValueLists.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/storage/SavedConditions.h"
#include "shell/findtySelDlg.h"
#include "shell/zhtjDlg.h"

using query::Line;
using query::Problem;

using ui::named;


TfrmFindTy::TfrmFindTy(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmFindTy"));
    setWindowTitle(QStringLiteral("查询"));
    resize(720, 560);

    ComboBox1 = named<QComboBox>(this, "ComboBox1");
    ComboBox1->setMinimumWidth(160);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox2 = named<QComboBox>(this, "ComboBox2");
    ComboBox2->setMinimumWidth(90);
    Edit1 = named<QLineEdit>(this, "Edit1");
    SpeedButton2 = named<QToolButton>(this, "SpeedButton2", QStringLiteral("…"));
    SpeedButton2->setToolTip(QStringLiteral("选择列值"));
    Edit2 = named<QLineEdit>(this, "Edit2");
    Edit2->setAlignment(Qt::AlignRight);
    DateTimePicker1 = named<QDateEdit>(this, "DateTimePicker1");
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    ComboBox4 = named<QComboBox>(this, "ComboBox4");
    ComboBox4->addItems({query::relationAnd(), query::relationOr()});
    SpeedButton1 = named<QToolButton>(this, "SpeedButton1", QStringLiteral("＋添加条件(&A)"));

    ListView1 = named<QTreeWidget>(this, "ListView1");
    ListView1->setHeaderLabels({QStringLiteral("查询字段"), QStringLiteral("比较符"), QStringLiteral("值"),
                                QStringLiteral("关系")});
    ListView1->setRootIsDecorated(false);
    ListView1->setToolTip(QStringLiteral("双击删除选中的行"));
    ListView1->header()->resizeSection(0, 180);

    ComboBox3 = named<QComboBox>(this, "ComboBox3");
    ComboBox3->setMinimumWidth(160);
    ComboBox3->setMaxVisibleItems(20);
    ComboBox5 = named<QComboBox>(this, "ComboBox5");
    ComboBox5->addItems({QStringLiteral("升序"), QStringLiteral("降序")});
    SpeedButton3 = named<QToolButton>(this, "SpeedButton3", QStringLiteral("添加排序(&P)"));
    SpeedButton4 = named<QToolButton>(this, "SpeedButton4", QStringLiteral("删除排序(&O)"));
    ListBox1 = named<QListWidget>(this, "ListBox1");

    Memo1 = named<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);

    SpeedButton7 = named<QToolButton>(this, "SpeedButton7", QStringLiteral("保存条件"));
    SpeedButton8 = named<QToolButton>(this, "SpeedButton8", QStringLiteral("打开条件"));
    SpeedButton5 = named<QToolButton>(this, "SpeedButton5", QStringLiteral("确定"));
    SpeedButton6 = named<QToolButton>(this, "SpeedButton6", QStringLiteral("取消"));

    // Owned by the dialog. It stays closed until a field is chosen, and pickValue does nothing
    // while it is closed or empty.
    ADOQuery2 = new DataSet(this);

    // Layout: the condition line, the rows, the sort line, the condition text, the buttons.
    auto* condBox = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* line = new QGridLayout;
    line->addWidget(new QLabel(QStringLiteral("查询字段"), condBox), 0, 0);
    line->addWidget(new QLabel(QStringLiteral("比较符"), condBox), 0, 1);
    line->addWidget(new QLabel(QStringLiteral("值"), condBox), 0, 2);
    line->addWidget(new QLabel(QStringLiteral("关系"), condBox), 0, 3);
    line->addWidget(ComboBox1, 1, 0);
    line->addWidget(ComboBox2, 1, 1);
    auto* valueBox = new QHBoxLayout;
    valueBox->setSpacing(2);
    valueBox->addWidget(Edit1, 1);
    valueBox->addWidget(SpeedButton2);
    valueBox->addWidget(Edit2, 1);
    valueBox->addWidget(DateTimePicker1, 1);
    line->addLayout(valueBox, 1, 2);
    line->addWidget(ComboBox4, 1, 3);
    line->addWidget(SpeedButton1, 1, 4);
    line->setColumnStretch(2, 1);
    auto* condLayout = new QVBoxLayout(condBox);
    condLayout->addLayout(line);
    condLayout->addWidget(ListView1, 1);

    auto* sortBox = new QGroupBox(QStringLiteral("排序"), this);
    auto* sortLine = new QHBoxLayout;
    sortLine->addWidget(new QLabel(QStringLiteral("排序字段"), sortBox));
    sortLine->addWidget(ComboBox3);
    sortLine->addWidget(ComboBox5);
    sortLine->addWidget(SpeedButton3);
    sortLine->addWidget(SpeedButton4);
    sortLine->addStretch();
    auto* sortLayout = new QVBoxLayout(sortBox);
    sortLayout->addLayout(sortLine);
    sortLayout->addWidget(ListBox1);
    ListBox1->setMaximumHeight(70);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton7);
    buttons->addWidget(SpeedButton8);
    buttons->addStretch();
    buttons->addWidget(SpeedButton5);
    buttons->addWidget(SpeedButton6);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(condBox, 3);
    layout->addWidget(sortBox);
    layout->addWidget(new QLabel(QStringLiteral("查询条件："), this));
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    // A change of field reconfigures the whole value line. FormShow blocks this signal while it
    // refills the chooser.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmFindTy::ComboBox1Click);
    connect(ComboBox2, &QComboBox::activated, this, [this] {
        // The casts give the initializer list one element type. The loop moves focus to whichever
        // value widget is not hidden.
        for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(DateTimePicker1)})
            if (!w->isHidden()) w->setFocus();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmFindTy::addCondition);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmFindTy::pickValue);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmFindTy::addSort);
    // Removes every sort entry, both in builder_ and in the display list.
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        builder_.clearSort();
        ListBox1->clear();
    });
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmFindTy::confirm);
    connect(SpeedButton6, &QToolButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmFindTy::saveCondition);
    connect(SpeedButton8, &QToolButton::clicked, this, &TfrmFindTy::loadCondition);
    // Double-clicking any row deletes the selected current row.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TfrmFindTy::deleteSelectedRow);
}

// Clears the results of the last run. It also closes ADOQuery2, so values of the previously chosen
// field are not offered.
void TfrmFindTy::FormShow() {
    Ok = false;
    Condition = {};
    OrderedCondition = {};
    builder_.setTables(TableName);
    ADOQuery2->close();

    // Only ComboBox1 needs blocking: its clear and setCurrentIndex(-1) would otherwise call
    // ComboBox1Click. ComboBox3 has no connected slot.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox3->clear();
    ComboBox2->clear();
    // Both choosers list the same labels. A label is the key that builder_.field looks up later.
    for (const query::Field& f : builder_.fields()) {
        ComboBox1->addItem(f.label);
        ComboBox3->addItem(f.label);
    }
    ComboBox1->setCurrentIndex(-1);
    ComboBox3->setCurrentIndex(-1);
    Edit1->clear();
    Edit2->clear();
    DateTimePicker1->setDate(QDate::currentDate());
    ComboBox4->setCurrentIndex(0);
    ComboBox5->setCurrentIndex(0);
    // Before any field is chosen, the line looks like a text line.
    Edit1->show();
    SpeedButton2->show();
    Edit2->hide();
    DateTimePicker1->hide();
    ListBox1->clear();
    showIf();
    ComboBox1->setFocus();
}

// Looks the field up by its trimmed label; returns null when no field is chosen.
const query::Field* TfrmFindTy::chosenField() const { return builder_.field(ComboBox1->currentText().trimmed()); }

// With no field (index -1 after a reset), the value line is left as it is.
void TfrmFindTy::ComboBox1Click() {
    const query::Field* f = chosenField();
    if (!f) return;
    ComboBox2->clear();
    const Line line = f->line;
    // Fields of Line::None are treated as text: a text edit plus the value picker.
    Edit1->setVisible(line == Line::Text || line == Line::None);
    SpeedButton2->setVisible(line == Line::Text || line == Line::None);
    Edit2->setVisible(line == Line::Number);
    DateTimePicker1->setVisible(line == Line::Date);
    ComboBox2->addItems(query::operatorsOf(line));
    // Text fields get their first operator preselected. Other fields start with no operator, so
    // addCondition asks for one.
    ComboBox2->setCurrentIndex(line == Line::Text ? 0 : -1);

    // ADOQuery2 is closed before opening, so after a failure it stays closed and pickValue returns
    // quietly. The error is shown, but focus still moves to the operator box.
    ADOQuery2->close();
    try {
        if (dm) query::valuelists::open(*ADOQuery2, dm->ADOConnection1, builder_, *f);
    } catch (const DbError& err) {
        msg::error(err.message(), this);
    }
    ComboBox2->setFocus();
}

void TfrmFindTy::addCondition() {
    if (ComboBox1->currentText().trimmed().isEmpty() || !chosenField()) {
        msg::warn(QStringLiteral("请选择查询字段！"), this);
        ComboBox1->setFocus();
        return;
    }
    if (ComboBox2->currentText().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请选择比较符！"), this);
        ComboBox2->setFocus();
        return;
    }
    // Uses the numeric edit if it is shown, otherwise the text edit. For dates, box is null and no
    // empty check applies.
    QLineEdit* box = !Edit2->isHidden() ? Edit2 : !Edit1->isHidden() ? Edit1 : nullptr;
    if (box && box->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询值！"), this);
        box->setFocus();
        return;
    }
    query::ConditionRow row;
    row.field = *chosenField();
    row.op = ComboBox2->currentText();
    // Numeric values are trimmed. Text values are kept as typed, including surrounding spaces.
    row.value = row.field.line == Line::Date ? DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"))
                : row.field.line == Line::Number ? Edit2->text().trimmed()
                                                 : Edit1->text();
    row.relation = ComboBox4->currentText();
    // builder_.add checks the row and appends it only when it returns Problem::None. On any other
    // result the inputs stay, so the librarian can correct them.
    switch (builder_.add(row)) {
    case Problem::None: break;
    case Problem::NotANumber:
        msg::warn(QStringLiteral("查询值必须是数字！"), this);
        Edit2->setFocus();
        return;
    case Problem::EmptyValue:
    case Problem::NotADate:
        msg::warn(QStringLiteral("请输入查询值！"), this);
        return;
    case Problem::BadOperator:
        msg::warn(QStringLiteral("请选择比较符！"), this);
        ComboBox2->setFocus();
        return;
    case Problem::BadColumn:
        msg::warn(QStringLiteral("请选择查询字段！"), this);
        ComboBox1->setFocus();
        return;
    }
    // The field and operator stay chosen, so several values of the same field can be added in a
    // row.
    Edit1->clear();
    Edit2->clear();
    showIf();
    ComboBox1->setFocus();
}

void TfrmFindTy::showIf() {
    ListView1->clear();
    for (const query::ConditionRow& r : builder_.rows())
        new QTreeWidgetItem(ListView1, {r.field.label, r.op, r.value, r.relation});
    Memo1->setPlainText(builder_.text());
}

// The top-level index equals the row's index in builder_.rows(), because showIf rebuilds the list
// in that order.
void TfrmFindTy::deleteSelectedRow() {
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected()) return;
    builder_.removeAt(ListView1->indexOfTopLevelItem(item));
    showIf();
}

// Offers the distinct values loaded by ComboBox1Click in a picker placed just below Edit1. The
// chosen value replaces Edit1's text.
void TfrmFindTy::pickValue() {
    if (ComboBox1->currentText().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请选择查询字段！"), this);
        ComboBox1->setFocus();
        return;
    }
    const query::Field* f = chosenField();
    if (!f || !ADOQuery2->isActive() || ADOQuery2->isEmpty()) return;
    TfrmFindTySel* sel = windows::instance<TfrmFindTySel>();
    if (sel->pick(ADOQuery2, f->column, Edit1->mapToGlobal(Edit1->rect().bottomLeft())))
        Edit1->setText(asText(sel->chosen()));
}

// ListBox1 only displays the sort; builder_ holds it. Entries after the first are prefixed with
// ",". For example, a label ascending and then another descending show as "书名" and ",作者 desc".
void TfrmFindTy::addSort() {
    const query::Field* f = builder_.field(ComboBox3->currentText().trimmed());
    if (!f) {
        msg::warn(QStringLiteral("请选择要排序的字段！"), this);
        ComboBox3->setFocus();
        return;
    }
    const bool desc = ComboBox5->currentText() == QStringLiteral("降序");
    builder_.addSort(*f, desc);
    ListBox1->addItem((ListBox1->count() ? QStringLiteral(",") : QString()) + f->label +
                      (desc ? QStringLiteral(" desc") : QString()));
}

// Requires at least one condition row.
void TfrmFindTy::confirm() {
    if (builder_.rows().isEmpty()) {
        msg::warn(QStringLiteral("查询条件不能为空！"), this);
        ComboBox1->setFocus();
        return;
    }
    Condition = builder_.condition(dm->dialect());
    const QString order = builder_.orderBy();
    OrderedCondition = {};
    // With a sort, for example "(... )" plus "作者 desc", OrderedCondition.sql is "(...) order by 作者
    // desc" and reuses Condition.params. Without a sort it stays empty.
    if (!order.isEmpty()) OrderedCondition = {Condition.sql + QStringLiteral(" order by ") + order, Condition.params};
    Ok = true;
    accept();
}

// Saves the builder as JSON under TableName and a typed name. Cancelling the prompt, or entering
// an empty or blank name, saves nothing and shows no message. An existing name is refused. A
// database error is shown and the success message is skipped.
void TfrmFindTy::saveCondition() {
    if (builder_.rows().isEmpty()) {
        msg::warn(QStringLiteral("查询条件不能为空！"), this);
        ComboBox1->setFocus();
        return;
    }
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("InputBox"));
    input.setWindowTitle(QStringLiteral("输入"));
    input.setLabelText(QStringLiteral("输入要保存的条件名称：　　　　　"));
    input.setTextValue(QString());
    if (windows::execModal(&input) != QDialog::Accepted) return;
    const QString name = input.textValue().trimmed();
    if (name.isEmpty()) return;
    try {
        if (query::saved::exists(dm->ADOConnection1, TableName, name)) {
            msg::warn(QStringLiteral("此名称已经存在！请保存为其他名称！"), this);
            return;
        }
        query::saved::save(dm->ADOConnection1, TableName, name, builder_.toJson());
    } catch (const DbError& err) {
        msg::error(err.message(), this);
        return;
    }
    msg::info(QStringLiteral("查询条件保存成功！"), this);
}

// TfrmZhtj lists the conditions saved for TableName. The row list and condition text are redrawn
// only when loadJson succeeds.
void TfrmFindTy::loadCondition() {
    TfrmZhtj* z = windows::instance<TfrmZhtj>();
    z->TableName = TableName;
    windows::execModal(z);
    if (!z->Ok) return;
    if (!builder_.loadJson(z->content())) {
        msg::warn(QStringLiteral("此查询条件无法打开！"), this);
        return;
    }
    showIf();
}
