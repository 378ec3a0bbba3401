#pragma once
// What the loan query (书籍借阅查询) and the return history (书籍归还查询) share: the filter panel
// with its six boxes, the reader-type and department lists, the loan-date range and 模糊查询;
// the search; 高级查询 (the condition builder over the three tables); 显示全部; the column
// chooser, the grid print and the export. The loans or returns are listed with their book and
// reader in one read-only grid.

#include "circulation/rules/LoanQueries.h"
#include "circulation/storage/LoanQueryStore.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class LoanFindWindow : public dlgkit::FormDialog {
    Q_OBJECT
public:
    void FormShow() override;

    // The filter panel as typed.
    loanquery::Filter filter() const;
    // The search (search button, Enter in a box, a choice in a list): "请输入查询条件！" when
    // nothing is asked.
    void search();
    void showAll();        // 显示全部
    void advancedQuery();  // 高级查询
    void chooseColumns();  // 设置列选
    void printReport();    // 报表打印
    void exportData();     // 导出数据

    DataSet* ADOQuery1;
    ListGrid* DBGridEh1;
    QLineEdit* Edit1;  // 书籍编号
    QLineEdit* Edit2;  // 书籍名称
    QLineEdit* Edit3;  // 作者信息
    QLineEdit* Edit4;  // 出版社
    QLineEdit* Edit5;  // 读者编号
    QLineEdit* Edit6;  // 读者姓名
    QComboBox* ComboBox1;  // 读者类型
    QComboBox* ComboBox2;  // 单位部门 (captioned with BranchGroupLabel)
    QLabel* branchLabel;
    QCheckBox* CheckBox1;  // 按借阅日期从
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QCheckBox* CheckBox2;  // 模糊查询
    QToolButton* SpeedButton5;  // the search button

protected:
    LoanFindWindow(loanquerystore::History history, const QString& layoutName, const QString& printTitle,
                   QWidget* parent);

    // The fields every search selects.
    virtual QStringList selectFields() const { return {}; }
    // Opens the history's join with the clauses; false after showing the database's message.
    bool run(const loanquery::Clauses& clauses, loanquerystore::Order order = loanquerystore::Order::None,
             const QStringList& fields = {});
    QToolButton* toolButton(const char* name, const QString& text, void (LoanFindWindow::*slot)());
    // Lays the window out: `tools` in a bar on top, the filter panel, the grid.
    void layOut(const QList<QToolButton*>& tools);

    loanquerystore::History history_;

private:
    QString layoutName_;
    QString printTitle_;
};
