#pragma once
// "书籍资料管理": the books one page at a time, filtered by a class of the category tree, by
// the quick search or by the condition builder, with the statistics bar of the listed books
// and, under the list, the current book's cover, its borrowers and its loan history.
// Created at start-up and kept; every showing starts on all books, page 1.
//
// Its query ADOQuery1 is the dataset the book entry window edits: the add command (and the
// main window's 新增书籍) append a row to it, the edit command puts its current row into edit
// state, then the entry window opens on it.

#include <functional>
#include <memory>

#include "catalogue/rules/BookList.h"
#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"
#include "shell/QueryLinks.h"

class DataSet;
class ListGrid;
class ListQuery;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace booklabels {
class BookRows;
}

// The loan and return queries open for one book from the list's pop-up menu (查询借阅者,
// 查询历史借阅记录); they come with the counter, which registers them.
namespace booklinks {
class Queries : public QueryLinks {};
}  // namespace booklinks

class Tfrmbook : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit Tfrmbook(QWidget* parent = nullptr);
    ~Tfrmbook() override;

    void FormShow() override;

    // The state other windows read.
    int PageSize() const;
    int CurrentPage() const;
    int PageCount() const;
    int TotalRows() const { return totalRows_; }
    // The condition of the listed books (empty: all books), with its bound values.
    const query::SqlCondition& BookCondition() const { return condition_.where; }
    // The columns the list reads (empty: every column).
    const QStringList& ColumnList() const { return columns_; }
    booklist::Mode mode() const { return mode_; }

    // Lists the books of `condition`: statistics, page count, then the first page (or the
    // last with `lastPage`). Throws DbError; the list then keeps its rows.
    void elseFind(const bookliststore::Filter& books, bool lastPage = false);

    // Commands.
    void showAll();                // 显示全部
    void quickSearch();            // the search button / Enter in the search box
    void advancedSearch();         // 高级查询
    void addBook();                // 添加新书
    void editBook();               // 修改资料 / double click
    // 新增书籍 of the main window: a new row with its presets in ADOQuery1, then the entry
    // window; nothing is read back.
    void addFromMain();
    void TreeView1Click(QTreeWidgetItem* item);

    // The commands of the tool bar, its menus, the search bar and the grid's pop-up menu.
    void chooseColumns();   // 设置列选
    void deleteBook();      // 删除书籍
    void deleteMarked();    // 删除选中
    void showMarked();      // 【只显示选中记录】
    void markAll();         // 【选中全部记录】
    void unmarkAll();       // 【把选中记录变为不选中】, 取消所有选中
    void markResult();      // 选中查询结果
    void batchPinyin();     // 【批量获取书籍名称拼音简码】
    void batchIsbn13();     // 【批量修改ISBN为标准13位】
    void printList();       // 报表打印
    void showPicture();     // 查看图片
    void queryBorrowers();  // 查询借阅者
    void queryHistory();    // 查询历史借阅记录
    void showTotals();      // 统计汇总
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    DataSet* ADOQuery1;  // the page shown; the entry window edits it
    DataSet* ADOQuery4;  // the current book's borrowers
    DataSet* ADOQuery5;  // the current book's returns

    QToolButton* SpeedButton13;  // 设置列选
    QToolButton* SpeedButton14;  // 添加新书
    QToolButton* SpeedButton15;  // 修改资料
    QToolButton* SpeedButton16;  // 批量修改
    QToolButton* SpeedButton17;  // 删除书籍
    QToolButton* SpeedButton18;  // 删除选中 (not shown)
    QToolButton* SpeedButton20;  // 选中操作
    QToolButton* SpeedButton19;  // 高级查询
    QToolButton* SpeedButton21;  // 显示全部
    QToolButton* SpeedButton25;  // 打印书标
    QToolButton* SpeedButton26;  // 设计书标
    QToolButton* SpeedButton23;  // 报表打印
    QToolButton* SpeedButton24;  // 导出数据
    QToolButton* SpeedButton22;  // 退出操作

    QTreeWidget* TreeView1;
    QRadioButton* RadioButton1;  // 按书籍编号
    QRadioButton* RadioButton2;  // 按书名拼音
    QRadioButton* RadioButton3;  // 按书籍名称
    QRadioButton* RadioButton4;  // 按ISBN
    QCheckBox* CheckBox1;        // 模糊查询
    QLineEdit* Edit1;            // the search text
    QToolButton* SpeedButton1;   // 查询
    QToolButton* SpeedButton2;   // 选中查询结果
    QToolButton* SpeedButton3;   // 取消所有选中

    ListGrid* DBGridEh1;
    QMenu* PopupMenu1;
    QMenu* selectionMenu;  // under 选中操作
    QMenu* batchMenu;      // under 批量修改
    QMenu* exportMenu;     // under 导出数据

    QFrame* Panel4;       // statistics bar
    QLabel* Label4;       // 总行数
    QLabel* Label17;      // 馆藏总量
    QLabel* Label9;       // 借出数量
    QLabel* Label12;      // 剩余数量
    QLabel* Label14;      // 书籍种类

    QFrame* Panel7;       // paging bar
    QPushButton* Button1;  // 第一页
    QPushButton* Button2;  // 上一页
    QPushButton* Button3;  // 下一页
    QPushButton* Button4;  // 最后一页
    QLabel* Label6;        // "图书总价："
    QLabel* Label7;        // the total value
    QLabel* Label15;       // page/pages
    QLabel* Label1;        // "总行数："
    QLabel* Label2;        // the rows (counts-only mode)

    QFrame* Panel5;        // the current book
    QTabWidget* PageControl1;
    ListGrid* DBGridEh2;   // 借阅人信息
    ListGrid* DBGridEh3;   // 借阅历史
    QLabel* Image1;        // the cover

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ListQuery& pages();
    // elseFind, marking the listed books as 选中 first with `markHits`.
    void list(const bookliststore::Filter& books, bool lastPage, bool markHits);
    // Opens the entry window on ADOQuery1's current row with `caption` ("添加新书籍资料" or
    // "修改书籍资料"); true when it stored a row.
    bool openEntry(const QString& caption);
    void showStats(const bookliststore::Stats& s);
    void showPage();
    void goToPage(const std::function<void(ListQuery&)>& move);
    void currentRowChanged();
    void showCover();
    void setupMainGrid();
    void notYet();
    void connectCommands();
    bool guarded(const std::function<void()>& work) { return dlgkit::guarded(this, work); }

    std::unique_ptr<ListQuery> pages_;
    std::unique_ptr<booklabels::BookRows> labelRows_;  // what the label menus print
    booklist::Mode mode_ = booklist::Mode::Full;
    bookliststore::Filter condition_;
    QStringList columns_;
    int totalRows_ = 0;
    bool widthsSet_ = false;
    bool borrowerColumnsSet_ = false;
};
