#pragma once
// "书籍资料查询": the read-only twin of the book list for librarians who only look books up:
// the category tree, the quick search and the grid, without paging, statistics, marks or any
// command that changes a book. Each result is read whole. The same window shows the books
// received today ("今日入库书籍"), opened on that result. While shown it reads its result again
// when books it shows change or books are added (core/Changes.h).

#include "catalogue/windows/BookListView.h"
#include "core/Changes.h"
#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class ChangeFollower;
class DataSet;
class Day;
class ListGrid;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfrmbookfind : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit Tfrmbookfind(QWidget* parent = nullptr);

    // Before showing from "今日入库书籍": the books received on `day`, and the caption
    // "【yyyy-mm-dd】 入库书籍".
    void showReceived(const Day& day);

    void FormShow() override;
    void showAll();          // 显示全部
    void quickSearch();      // the search button / Enter in the search box
    void advancedSearch();   // 高级查询
    void TreeView1Click(QTreeWidgetItem* item);

    // The books shown (ADOQuery1).
    DataSet* dataSet() const { return books_; }

private:
    // Lists the books of `where`; false after the database's message (the rows stay).
    bool list(const query::SqlCondition& where, bool byNumber);

    // The column widths and the saved layout, once a result gives the grid its columns.
    void applyLayout();

    // Reads the result again when the change may concern it.
    void booksChanged(const changes::Change& change);

    bool widthsSet_ = false;
    bool layoutPending_ = false;
    ChangeFollower* follower_;
    DataSet* books_;             // ADOQuery1
    ListGrid* grid_;             // DBGridEh1
    QTreeWidget* classTree_;     // TreeView1
    booklistview::SearchBar search_;  // RadioButton1-4, CheckBox1 模糊查询, Edit1 and its button
};
