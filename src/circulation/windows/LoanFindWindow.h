#pragma once
// What the loan query (书籍借阅查询) and the return history (书籍归还查询) share: the filter panel
// with its six boxes, the reader-type and department lists, the loan-date range and 模糊查询;
// the search; 高级查询 (the condition builder over the three tables); 显示全部; the column
// chooser, the grid print and the export. The loans or returns are listed with their book and
// reader in one read-only grid, which reads its rows again when loans are lent, returned or
// renewed elsewhere (the return history: when loans end).

#include "circulation/rules/LoanQueries.h"
#include "circulation/storage/LoanQueryStore.h"
#include "shell/DlgKit.h"

class ChangeFollower;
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

    DataSet* rows() const { return rows_; }
    ListGrid* grid() const { return grid_; }
    QLineEdit* bookNumberBox() const { return bookNumber_; }
    QLineEdit* readerNumberBox() const { return readerNumber_; }

    loanquerystore::History history_;

private:
    QString layoutName_;
    QString printTitle_;
    DataSet* rows_;                // ADOQuery1: the loans or returns listed
    ListGrid* grid_;               // DBGridEh1
    QLineEdit* bookNumber_;        // Edit1
    QLineEdit* title_;             // Edit2
    QLineEdit* author_;            // Edit3
    QLineEdit* publisher_;         // Edit4
    QLineEdit* readerNumber_;      // Edit5
    QLineEdit* readerName_;        // Edit6
    QComboBox* readerType_;        // ComboBox1
    QComboBox* department_;        // ComboBox2, captioned with BranchGroupLabel
    QLabel* departmentLabel_;
    QCheckBox* dateRange_;         // CheckBox1 按借阅日期从
    QDateEdit* from_;              // DateTimePicker1
    QDateEdit* to_;                // DateTimePicker2
    QCheckBox* fuzzy_;             // CheckBox2 模糊查询
    QToolButton* searchButton_;    // SpeedButton5
    ChangeFollower* follower_;
};
