#pragma once
// "书籍资料管理": the books one page at a time, filtered by a class of the category tree, by
// the quick search or by the condition builder, with the statistics bar of the listed books
// and, under the list, the current book's cover, its borrowers and its loan history.
// Created at start-up and kept; every showing starts on all books, page 1.
//
// 添加新书 and 修改资料 open the book entry window on a record of its own (TfrmAddBook). The
// list follows the books announced added, changed or removed (core/Changes.h) while it is
// shown: it reads its current page and the figures of its statistics bar again; after an add
// it lists again from page 1.

#include <functional>
#include <memory>

#include "catalogue/rules/BookList.h"
#include "catalogue/windows/BookListView.h"
#include "core/Changes.h"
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
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace booklabels {
class BookRows;
}
namespace itemlistview {
class ItemTabs;
class Pager;
class StatsBar;
}

// The loan and return queries open for one book from the list's pop-up menu (查询借阅者,
// 查询历史借阅记录); they come with the counter, which registers them.
namespace booklinks {
class Queries : public QueryLinks {};
}  // namespace booklinks

class ChangeFollower;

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
    // The rows shown (ADOQuery1): the page, the marked books or a range of numbers.
    DataSet* dataSet() const { return books_; }

    // Lists the books of `condition`: page count and the first page (or the last with
    // `lastPage`), shown at once; the statistics bar follows when its figures are read.
    // Throws DbError; the list then keeps its rows.
    void elseFind(const bookliststore::Filter& books, bool lastPage = false);

    // Commands.
    void showAll();                // 显示全部
    void quickSearch();            // the search button / Enter in the search box
    void advancedSearch();         // 高级查询
    void addBook();                // 添加新书
    void editBook();               // 修改资料 / double click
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
    // True while the statistics bar waits for its figures.
    bool statisticsPending() const;
    void showPicture();     // 查看图片
    void queryBorrowers();  // 查询借阅者
    void queryHistory();    // 查询历史借阅记录
    void showTotals();      // 统计汇总
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    class LabelRows;

    ListQuery& pages();
    // elseFind, marking the listed books as 选中 first with `markHits`.
    void list(const bookliststore::Filter& books, bool lastPage, bool markHits);
    // Reads the rows shown and the statistics bar again after books changed elsewhere, staying
    // on the current book.
    void booksChanged(const changes::Change& change);
    // True when one of `ids` is a book the list shows.
    bool shows(const QVector<qint64>& ids) const;
    // Shows rows the pages did not read (the marked books, a range of numbers).
    void showOtherRows(const std::function<void()>& open);
    void goToPage(const std::function<void(ListQuery&)>& move);
    void currentRowChanged();
    void showCover();
    void setupMainGrid();
    void notYet();
    void connectCommands();
    bool guarded(const std::function<void()>& work) { return dlgkit::guarded(this, work); }

    std::unique_ptr<itemlistview::Pager> pager_;  // the pages, Label15 and Button1-4
    std::unique_ptr<booklabels::BookRows> labelRows_;  // what the label menus print
    ChangeFollower* follower_;
    booklist::Mode mode_ = booklist::Mode::Full;
    bookliststore::Filter condition_;
    QStringList columns_;
    int totalRows_ = 0;
    bool byPages_ = false;  // the rows shown are a page of the condition
    bool widthsSet_ = false;

    DataSet* books_;      // ADOQuery1: the rows shown

    // Tool bar and its menus
    QToolButton* columnsButton_;       // SpeedButton13 设置列选
    QToolButton* batchButton_;         // SpeedButton16 批量修改
    QToolButton* deleteButton_;        // SpeedButton17 删除书籍
    QToolButton* deleteMarkedButton_;  // SpeedButton18 删除选中 (not shown)
    QToolButton* selectionButton_;     // SpeedButton20 选中操作
    QToolButton* printButton_;         // SpeedButton23 报表打印
    QToolButton* exportButton_;        // SpeedButton24 导出数据
    QMenu* selectionMenu_;             // PopupMenu2, under 选中操作
    QMenu* batchMenu_;                 // PopupMenu4, under 批量修改
    QMenu* exportMenu_;                // PopupMenu3, under 导出数据

    // Category tree and quick search
    QTreeWidget* classTree_;          // TreeView1
    booklistview::SearchBar search_;  // RadioButton1-4, CheckBox1 模糊查询, Edit1 and its button
    QToolButton* markResultButton_;   // SpeedButton2 选中查询结果
    QToolButton* unmarkButton_;       // SpeedButton3 取消所有选中

    ListGrid* grid_;      // DBGridEh1
    QMenu* gridMenu_;     // PopupMenu1

    itemlistview::StatsBar* stats_;  // Panel4, and Label7 图书总价 in the paging bar

    // Paging bar
    QLabel* valueCaption_;      // Label6 "图书总价："
    QLabel* rowsCaption_;       // Label1 "总行数："
    QLabel* countedRows_;       // Label2 the rows (counts-only mode)

    // The current book
    QFrame* currentBook_;   // Panel5
    itemlistview::ItemTabs* tabs_;  // PageControl1: borrowers (ADOQuery4) and history (ADOQuery5)
    QLabel* cover_;         // Image1
    QByteArray coverShown_; // the picture cover_ was decoded from, while it is shown
};
