#pragma once
// "书籍发放管理" / "书籍发放查询": the register of books handed out. In management mode the
// grid is editable and rows can be deleted (the shelf counts stay as they are); in query
// mode it is read-only. Search by book or reader, the fixed-column search, column choice,
// export and print.

#include "circulation/storage/DistributionStore.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QLineEdit;
class QToolButton;

class TfrmBookFFman : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmBookFFman(QWidget* parent = nullptr);

    // true: "书籍发放管理" (书籍发放 and 删除记录 shown, grid editable); false: "书籍发放查询".
    void setManaging(bool on);

    void FormShow() override;
    void showAll();           // 显示全部
    void bookSearch();        // Enter in 书籍编号或名称
    void readerSearch();      // Enter in 读者编号或名称
    void findClick();         // 高级查询
    void handOutClick();      // 书籍发放
    void deleteClick();       // 删除记录
    void chooseColumns();     // 选择输出列
    void exportClick();       // 导出数据
    void printClick();        // 报表打印

private:
    // Opens the register on the rows of a search; true when rows were found.
    bool openRows(const distributionstore::RegisterSearch& search);

    DataSet* handOuts_;           // ADOQuery1
    ListGrid* grid_;              // DBGridEh1
    QLineEdit* bookText_;         // Edit1
    QLineEdit* readerText_;       // Edit2
    QToolButton* handOutButton_;  // ToolButton1 书籍发放
    QToolButton* deleteButton_;   // ToolButton2 删除记录
    QToolButton* batchDelete_;    // ToolButton3 批量删除 (always hidden)
    bool columnsReady_ = false;
};
