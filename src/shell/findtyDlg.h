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
// A caller that shows the condition to the librarian takes builder().text() (what Memo1 shows);
// it stays until the window is shown again.

#include "shell/DlgKit.h"
#include "shell/QueryCondition.h"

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

    QComboBox* ComboBox1 = nullptr;  // 查询字段
    QComboBox* ComboBox2 = nullptr;  // 比较符
    QLineEdit* Edit1 = nullptr;      // text value
    QToolButton* SpeedButton2 = nullptr;  // value picker
    QLineEdit* Edit2 = nullptr;      // numeric value
    QDateEdit* DateTimePicker1 = nullptr;
    QComboBox* ComboBox4 = nullptr;  // 关系
    QToolButton* SpeedButton1 = nullptr;  // ＋添加条件
    QTreeWidget* ListView1 = nullptr;
    QComboBox* ComboBox3 = nullptr;  // 排序字段
    QComboBox* ComboBox5 = nullptr;  // 升序 / 降序
    QToolButton* SpeedButton3 = nullptr;  // 添加排序
    QToolButton* SpeedButton4 = nullptr;  // 删除排序
    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton7 = nullptr;  // 保存条件
    QToolButton* SpeedButton8 = nullptr;  // 打开条件
    QToolButton* SpeedButton5 = nullptr;  // 确定
    QToolButton* SpeedButton6 = nullptr;  // 取消

    DataSet* ADOQuery2 = nullptr;  // distinct values of the chosen column

protected:
    void FormShow() override;

private:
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

