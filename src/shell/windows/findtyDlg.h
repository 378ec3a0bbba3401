#pragma once
// The condition and sort builder: the librarian builds a search condition over the columns of
// one table or of several joined tables, row by row, and optionally a sort order. Callers set
// TableName, show the window modally and, when Ok, append Condition to their select.
//
//   auto* f = windows::instance<TfrmFindTy>();
//   f->TableName = QStringLiteral("书籍资料");
//   windows::execModal(f);
//   if (f->Ok) ds->open("select * from [书籍资料] where " + f->Condition.sql, f->Condition.params);
//
// A caller that shows the condition to the librarian takes builder().text() (what the box Memo1 shows);
// it stays until the window is shown again.

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class DataSet;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;

class TfrmFindTy : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmFindTy(QWidget* parent = nullptr);

    // One table, or several separated by "," ("书籍资料,读者资料,书籍借阅清单").
    QString TableName;
    bool Ok = false;
    // The condition in parentheses with its bound values, without the word where.
    query::SqlCondition Condition;
    // Condition + " order by " + the sort list, set only when sort rows exist.
    query::SqlCondition OrderedCondition;

    const query::ConditionBuilder& builder() const { return builder_; }

protected:
    void FormShow() override;

private:
    QComboBox* conditionField = nullptr;  // ComboBox1: 查询字段
    QComboBox* comparison = nullptr;  // ComboBox2: 比较符
    QLineEdit* textValue = nullptr;  // Edit1: text value
    QToolButton* pickValueButton = nullptr;  // SpeedButton2: value picker
    QLineEdit* numberValue = nullptr;  // Edit2: numeric value
    QDateEdit* dateValue = nullptr;  // DateTimePicker1
    QComboBox* relation = nullptr;  // ComboBox4: 关系
    QToolButton* addConditionButton = nullptr;  // SpeedButton1: ＋添加条件
    QTreeWidget* conditionRows = nullptr;  // ListView1
    QComboBox* sortField = nullptr;  // ComboBox3: 排序字段
    QComboBox* sortDirection = nullptr;  // ComboBox5: 升序 / 降序
    QToolButton* addSortButton = nullptr;  // SpeedButton3: 添加排序
    QToolButton* removeSortButton = nullptr;  // SpeedButton4: 删除排序
    QListWidget* sortRows = nullptr;  // ListBox1
    QPlainTextEdit* conditionText = nullptr;  // Memo1
    QToolButton* saveConditionButton = nullptr;  // SpeedButton7: 保存条件
    QToolButton* openConditionButton = nullptr;  // SpeedButton8: 打开条件
    QToolButton* okButton = nullptr;  // SpeedButton5: 确定
    QToolButton* cancelButton = nullptr;  // SpeedButton6: 取消
    DataSet* valueList = nullptr;  // ADOQuery2: distinct values of the chosen column

    void ComboBox1Click();
    void addCondition();
    void pickValue();
    void addSort();
    void confirm();
    void saveCondition();
    void loadCondition();
    void deleteSelectedRow();
    void showIf();  // the row list and the condition box from the rows
    const query::Field* chosenField() const;

    query::ConditionBuilder builder_;
};

