#pragma once
// What the loan queries (书籍借阅查询, 期刊借阅查询) and the return histories (书籍归还查询,
// 期刊归还查询) share: the search panel, 高级查询 (the condition builder over the three
// tables), 显示全部, 显示超期, the column chooser, the grid print and the export. The loans or
// returns are listed with their item and reader in one read-only grid, which reads its rows
// again when loans are lent, returned or renewed elsewhere (the return history: when loans end).
//
// The book windows search with the filter panel: six boxes, the reader-type and department
// lists, the loan-date range and 模糊查询. The periodical windows search by the number
// or the reader's (typed or read from the card), each exactly as typed.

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
class QLayout;
class QLineEdit;
class QToolButton;

class LoanFindWindow : public dlgkit::FormDialog {
    Q_OBJECT
public:
    void FormShow() override;

    enum class Panel {
        Filter,       // the six boxes, two lists and the loan-date range
        QuickSearch,  // Edit1 item number, Edit2 reader number, 读卡
        None,         // a list of its own statement (the overdue list)
    };

    // The filter panel as typed (empty with the quick search).
    loanquery::Filter filter() const;
    // The search (search button, Enter in a box, a choice in a list): "请输入查询条件！" when
    // nothing is asked.
    void search();
    // The item-number search: Edit1 exactly ("请输入书籍编号！" when empty).
    bool searchItemNumber();
    // The reader-number search of the quick search: Edit2 exactly ("请输入读者编号！" when empty).
    bool searchReaderNumber();
    void readCard();       // 读卡: the card's number into the reader box, then its search
    void showOverdue();    // 显示超期: the loans due before today, by reader
    void showAll();        // 显示全部
    void advancedQuery();  // 高级查询
    void chooseColumns();  // 设置列选
    void printReport();    // 报表打印: every row of the result, the rest read first (shell/RowsToEnd.h)
    void exportData();     // 导出数据: the same

protected:
    LoanFindWindow(loanquerystore::History history, const QString& layoutName, const QString& printTitle,
                   QWidget* parent, const counter::ItemKind& kind = counter::books(), Panel panel = Panel::Filter);

    // The fields every search selects.
    virtual QStringList selectFields() const { return {}; }
    // Opens the history's join with the clauses; false after showing the database's message.
    bool run(const loanquery::Clauses& clauses, loanquerystore::Order order = loanquerystore::Order::None,
             const QStringList& fields = {});
    QToolButton* toolButton(const char* name, const QString& text, void (LoanFindWindow::*slot)());
    // Leaves fields of the history out of the grid (they may still be read).
    void leaveOutColumns(const QStringList& fields);
    // Lays the window out: `tools` in a bar on top, the search panel, the grid.
    void layOut(const QList<QToolButton*>& tools);

    DataSet* rows() const { return rows_; }
    ListGrid* grid() const { return grid_; }
    QLineEdit* bookNumberBox() const { return bookNumber_; }
    QLineEdit* readerNumberBox() const { return readerNumber_; }

    loanquerystore::History history_;
    const counter::ItemKind& kind_;

private:
    // The rows read first of a result, a screenful and more; the rest is read in steps.
    static constexpr int kFirstRows = 100;
    QLayout* filterPanel();
    QLayout* quickSearchPanel();

    Panel panel_;
    QString layoutName_;
    QString printTitle_;
    DataSet* rows_;                // ADOQuery1: the loans or returns listed
    ListGrid* grid_;               // DBGridEh1
    QLineEdit* bookNumber_ = nullptr;      // Edit1
    QLineEdit* readerNumber_ = nullptr;    // Edit5; Edit2 with the quick search
    // The filter panel only.
    QLineEdit* title_ = nullptr;           // Edit2
    QLineEdit* author_ = nullptr;          // Edit3
    QLineEdit* publisher_ = nullptr;       // Edit4
    QLineEdit* readerName_ = nullptr;      // Edit6
    QComboBox* readerType_ = nullptr;      // ComboBox1
    QComboBox* department_ = nullptr;      // ComboBox2, captioned with BranchGroupLabel
    QLabel* departmentLabel_ = nullptr;
    QCheckBox* dateRange_ = nullptr;       // CheckBox1 按借阅日期从
    QDateEdit* from_ = nullptr;            // DateTimePicker1
    QDateEdit* to_ = nullptr;              // DateTimePicker2
    QCheckBox* fuzzy_ = nullptr;           // CheckBox2 模糊查询
    QToolButton* searchButton_ = nullptr;  // SpeedButton5
    ChangeFollower* follower_;
};
