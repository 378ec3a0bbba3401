/*
 * A general search dialog for the table named in TableName. FormShow hands TableName to builder_,
 * which supplies the field list. Choosing a field switches the value editor between text, number
 * and date, and loads a value list for picking. Conditions and sort entries go into builder_,
 * which the tree, the sort list and the condition text mirror. confirm exports Condition and
 * OrderedCondition from the builder. A condition can be saved as JSON under a name per table and
 * later reopened through TfrmZhtj.
 */
#include "shell/windows/findtyDlg.h"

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

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/storage/SavedConditionStore.h"
#include "core/storage/ValueListStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtySelDlg.h"
#include "shell/windows/zhtjDlg.h"

using query::Line;
using query::Problem;

using ui::named;


TfrmFindTy::TfrmFindTy(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmFindTy"));
    setWindowTitle(QStringLiteral("查询"));
    resize(720, 560);

    conditionField = named<QComboBox>(this, "ComboBox1");
    conditionField->setMinimumWidth(160);
    conditionField->setMaxVisibleItems(20);
    comparison = named<QComboBox>(this, "ComboBox2");
    comparison->setMinimumWidth(90);
    textValue = named<QLineEdit>(this, "Edit1");
    pickValueButton = named<QToolButton>(this, "SpeedButton2", QStringLiteral("…"));
    pickValueButton->setToolTip(QStringLiteral("选择列值"));
    numberValue = named<QLineEdit>(this, "Edit2");
    numberValue->setAlignment(Qt::AlignRight);
    dateValue = named<QDateEdit>(this, "DateTimePicker1");
    dateValue->setDisplayFormat(Day::textFormat());
    dateValue->setCalendarPopup(true);
    relation = named<QComboBox>(this, "ComboBox4");
    relation->addItems({query::relationAnd(), query::relationOr()});
    addConditionButton = named<QToolButton>(this, "SpeedButton1", QStringLiteral("＋添加条件(&A)"));

    conditionRows = named<QTreeWidget>(this, "ListView1");
    conditionRows->setHeaderLabels({QStringLiteral("查询字段"), QStringLiteral("比较符"), QStringLiteral("值"),
                                QStringLiteral("关系")});
    conditionRows->setRootIsDecorated(false);
    conditionRows->setToolTip(QStringLiteral("双击删除选中的行"));
    conditionRows->header()->resizeSection(0, 180);

    sortField = named<QComboBox>(this, "ComboBox3");
    sortField->setMinimumWidth(160);
    sortField->setMaxVisibleItems(20);
    sortDirection = named<QComboBox>(this, "ComboBox5");
    sortDirection->addItems({QStringLiteral("升序"), QStringLiteral("降序")});
    addSortButton = named<QToolButton>(this, "SpeedButton3", QStringLiteral("添加排序(&P)"));
    removeSortButton = named<QToolButton>(this, "SpeedButton4", QStringLiteral("删除排序(&O)"));
    sortRows = named<QListWidget>(this, "ListBox1");

    conditionText = named<QPlainTextEdit>(this, "Memo1");
    conditionText->setReadOnly(true);

    saveConditionButton = named<QToolButton>(this, "SpeedButton7", QStringLiteral("保存条件"));
    openConditionButton = named<QToolButton>(this, "SpeedButton8", QStringLiteral("打开条件"));
    okButton = named<QToolButton>(this, "SpeedButton5", QStringLiteral("确定"));
    cancelButton = named<QToolButton>(this, "SpeedButton6", QStringLiteral("取消"));

    // The value list is owned by the dialog. It is closed and reopened each time a field is
    // chosen, and pickValue reads from it.
    valueList = new DataSet(this);

    // Layout: the condition line, the rows, the sort line, the condition text, the buttons.
    auto* condBox = new QGroupBox(QStringLiteral("查询条件"), this);
    // Row 0 holds the captions and row 1 the editors. The three value editors share one cell, and
    // only the one for the chosen field is shown.
    auto* line = new QGridLayout;
    line->addWidget(new QLabel(QStringLiteral("查询字段"), condBox), 0, 0);
    line->addWidget(new QLabel(QStringLiteral("比较符"), condBox), 0, 1);
    line->addWidget(new QLabel(QStringLiteral("值"), condBox), 0, 2);
    line->addWidget(new QLabel(QStringLiteral("关系"), condBox), 0, 3);
    line->addWidget(conditionField, 1, 0);
    line->addWidget(comparison, 1, 1);
    auto* valueBox = new QHBoxLayout;
    valueBox->setSpacing(2);
    valueBox->addWidget(textValue, 1);
    valueBox->addWidget(pickValueButton);
    valueBox->addWidget(numberValue, 1);
    valueBox->addWidget(dateValue, 1);
    line->addLayout(valueBox, 1, 2);
    line->addWidget(relation, 1, 3);
    line->addWidget(addConditionButton, 1, 4);
    line->setColumnStretch(2, 1);
    auto* condLayout = new QVBoxLayout(condBox);
    condLayout->addLayout(line);
    condLayout->addWidget(conditionRows, 1);

    auto* sortBox = new QGroupBox(QStringLiteral("排序"), this);
    auto* sortLine = new QHBoxLayout;
    sortLine->addWidget(new QLabel(QStringLiteral("排序字段"), sortBox));
    sortLine->addWidget(sortField);
    sortLine->addWidget(sortDirection);
    sortLine->addWidget(addSortButton);
    sortLine->addWidget(removeSortButton);
    sortLine->addStretch();
    auto* sortLayout = new QVBoxLayout(sortBox);
    sortLayout->addLayout(sortLine);
    sortLayout->addWidget(sortRows);
    sortRows->setMaximumHeight(70);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveConditionButton);
    buttons->addWidget(openConditionButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(condBox, 3);
    layout->addWidget(sortBox);
    layout->addWidget(new QLabel(QStringLiteral("查询条件："), this));
    layout->addWidget(conditionText, 1);
    layout->addLayout(buttons);

    // currentIndexChanged also fires on changes made in code, which is why FormShow blocks this
    // combo while refilling it.
    connect(conditionField, &QComboBox::currentIndexChanged, this, &TfrmFindTy::ComboBox1Click);
    // Moves focus to a value editor that is not hidden, so the user can type right after picking
    // an operator.
    connect(comparison, &QComboBox::activated, this, [this] {
        for (QWidget* w : {static_cast<QWidget*>(textValue), static_cast<QWidget*>(numberValue),
                           static_cast<QWidget*>(dateValue)})
            if (!w->isHidden()) w->setFocus();
    });
    connect(addConditionButton, &QToolButton::clicked, this, &TfrmFindTy::addCondition);
    connect(pickValueButton, &QToolButton::clicked, this, &TfrmFindTy::pickValue);
    connect(addSortButton, &QToolButton::clicked, this, &TfrmFindTy::addSort);
    // This clears every sort entry, both in the builder and in the list, not only the selected
    // one.
    connect(removeSortButton, &QToolButton::clicked, this, [this] {
        builder_.clearSort();
        sortRows->clear();
    });
    connect(okButton, &QToolButton::clicked, this, &TfrmFindTy::confirm);
    connect(cancelButton, &QToolButton::clicked, this, [this] {
        Ok = false;
        reject();
    });
    connect(saveConditionButton, &QToolButton::clicked, this, &TfrmFindTy::saveCondition);
    connect(openConditionButton, &QToolButton::clicked, this, &TfrmFindTy::loadCondition);
    connect(conditionRows, &QTreeWidget::itemDoubleClicked, this, &TfrmFindTy::deleteSelectedRow);
}

// TableName must be set before the dialog is shown, because the field list comes from
// builder_.setTables. The signal blocker keeps ComboBox1Click from running while the combo is
// emptied and refilled. With no field chosen, the text editor and pick button are shown by
// default. showIf then displays whatever rows builder_ holds after setTables.
void TfrmFindTy::FormShow() {
    Ok = false;
    Condition = {};
    OrderedCondition = {};
    builder_.setTables(TableName);
    valueList->close();

    const QSignalBlocker block(conditionField);
    conditionField->clear();
    sortField->clear();
    comparison->clear();
    for (const query::Field& f : builder_.fields()) {
        conditionField->addItem(f.label);
        sortField->addItem(f.label);
    }
    conditionField->setCurrentIndex(-1);
    sortField->setCurrentIndex(-1);
    textValue->clear();
    numberValue->clear();
    dateValue->setDate(Day::today().date());
    relation->setCurrentIndex(0);
    sortDirection->setCurrentIndex(0);
    textValue->show();
    pickValueButton->show();
    numberValue->hide();
    dateValue->hide();
    sortRows->clear();
    showIf();
    conditionField->setFocus();
}

// Looks the field up by the displayed label and returns null when the text matches no field.
const query::Field* TfrmFindTy::chosenField() const { return builder_.field(conditionField->currentText().trimmed()); }

// Returns without change if no field matches. Line::None is treated like text. Only text fields
// get their first operator preselected; the others leave it empty so the user must choose one. The
// value list is closed first, so a failed or skipped open leaves it inactive, and pickValue then
// does nothing. A database error is shown, but focus still moves on.
void TfrmFindTy::ComboBox1Click() {
    const query::Field* f = chosenField();
    if (!f) return;
    comparison->clear();
    const Line line = f->line;
    textValue->setVisible(line == Line::Text || line == Line::None);
    pickValueButton->setVisible(line == Line::Text || line == Line::None);
    numberValue->setVisible(line == Line::Number);
    dateValue->setVisible(line == Line::Date);
    comparison->addItems(query::operatorsOf(line));
    comparison->setCurrentIndex(line == Line::Text ? 0 : -1);

    valueList->close();
    try {
        if (app::session().hasConnection()) valueliststore::open(*valueList, app::session().connection(), builder_, *f);
    } catch (const DbError& err) {
        msg::error(err.message(), this);
    }
    comparison->setFocus();
}

void TfrmFindTy::addCondition() {
    if (conditionField->currentText().trimmed().isEmpty() || !chosenField()) {
        msg::warn(QStringLiteral("请选择查询字段！"), this);
        conditionField->setFocus();
        return;
    }
    if (comparison->currentText().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请选择比较符！"), this);
        comparison->setFocus();
        return;
    }
    // The date line has no line edit, so its value is not checked here.
    QLineEdit* box = !numberValue->isHidden() ? numberValue : !textValue->isHidden() ? textValue : nullptr;
    if (box && box->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询值！"), this);
        box->setFocus();
        return;
    }
    query::ConditionRow row;
    row.field = *chosenField();
    row.op = comparison->currentText();
    // A numeric value is trimmed, a text value is kept as typed, and a date is stored in Day's
    // text form.
    row.value = row.field.line == Line::Date ? Day(dateValue->date()).toString()
                : row.field.line == Line::Number ? numberValue->text().trimmed()
                                                 : textValue->text();
    row.relation = relation->currentText();
    // builder_.add does its own checks and adds the row only when the result is Problem::None.
    // Each other result maps to a message and, in most cases, focus on the widget concerned.
    switch (builder_.add(row)) {
    case Problem::None: break;
    case Problem::NotANumber:
        msg::warn(QStringLiteral("查询值必须是数字！"), this);
        numberValue->setFocus();
        return;
    case Problem::EmptyValue:
    case Problem::NotADate:
        msg::warn(QStringLiteral("请输入查询值！"), this);
        return;
    case Problem::BadOperator:
        msg::warn(QStringLiteral("请选择比较符！"), this);
        comparison->setFocus();
        return;
    case Problem::BadColumn:
        msg::warn(QStringLiteral("请选择查询字段！"), this);
        conditionField->setFocus();
        return;
    }
    // After a successful add only the typed values are cleared. The field, operator, relation and
    // date stay as they were.
    textValue->clear();
    numberValue->clear();
    showIf();
    conditionField->setFocus();
}

// The tree and the read-only condition text are both rebuilt from builder_, keeping tree indexes
// equal to builder row indexes.
void TfrmFindTy::showIf() {
    conditionRows->clear();
    for (const query::ConditionRow& r : builder_.rows())
        new QTreeWidgetItem(conditionRows, {r.field.label, r.op, r.value, r.relation});
    conditionText->setPlainText(builder_.text());
}

// Relies on showIf's order: the tree index of the item is the builder's row index.
void TfrmFindTy::deleteSelectedRow() {
    QTreeWidgetItem* item = conditionRows->currentItem();
    if (!item || !item->isSelected()) return;
    builder_.removeAt(conditionRows->indexOfTopLevelItem(item));
    showIf();
}

// Does nothing when no field matches, or when the value list is not open or has no rows. The
// picker pops up at the bottom-left corner of the text edit, in screen coordinates. The text
// changes only when pick reports a choice.
void TfrmFindTy::pickValue() {
    if (conditionField->currentText().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请选择查询字段！"), this);
        conditionField->setFocus();
        return;
    }
    const query::Field* f = chosenField();
    if (!f || !valueList->isActive() || valueList->isEmpty()) return;
    TfrmFindTySel* sel = windows::instance<TfrmFindTySel>();
    if (sel->pick(valueList, f->column, textValue->mapToGlobal(textValue->rect().bottomLeft())))
        textValue->setText(asText(sel->chosen()));
}

// The direction is taken from the caption. The list entry is only for display, and the builder
// holds the real sort. Example: adding A ascending and then B descending shows "A" and ",B desc".
void TfrmFindTy::addSort() {
    const query::Field* f = builder_.field(sortField->currentText().trimmed());
    if (!f) {
        msg::warn(QStringLiteral("请选择要排序的字段！"), this);
        sortField->setFocus();
        return;
    }
    const bool desc = sortDirection->currentText() == QStringLiteral("降序");
    builder_.addSort(*f, desc);
    sortRows->addItem((sortRows->count() ? QStringLiteral(",") : QString()) + f->label +
                      (desc ? QStringLiteral(" desc") : QString()));
}

// At least one condition row is required, while sorting is optional. Both results are built with
// the session connection's dialect before Ok is set.
void TfrmFindTy::confirm() {
    if (builder_.rows().isEmpty()) {
        msg::warn(QStringLiteral("查询条件不能为空！"), this);
        conditionField->setFocus();
        return;
    }
    const Dialect& dialect = app::session().connection().dialect();
    Condition = builder_.condition(dialect);
    OrderedCondition = builder_.orderedCondition(dialect);
    Ok = true;
    accept();
}

// Needs at least one row. A cancelled prompt or a blank name saves nothing. A name already saved
// for this TableName is refused. A database error is shown and skips the success message.
void TfrmFindTy::saveCondition() {
    if (builder_.rows().isEmpty()) {
        msg::warn(QStringLiteral("查询条件不能为空！"), this);
        conditionField->setFocus();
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
        if (savedconditionstore::exists(app::session().connection(), TableName, name)) {
            msg::warn(QStringLiteral("此名称已经存在！请保存为其他名称！"), this);
            return;
        }
        savedconditionstore::save(app::session().connection(), TableName, name, builder_.toJson());
    } catch (const DbError& err) {
        msg::error(err.message(), this);
        return;
    }
    msg::info(QStringLiteral("查询条件保存成功！"), this);
}

// TfrmZhtj is given the same TableName and run modally. Only an accepted choice is loaded into the
// builder, and showIf then redraws the rows and condition text.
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
