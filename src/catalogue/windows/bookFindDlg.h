#pragma once
// "书籍资料查询": the read-only twin of the book list for librarians who only look books up:
// the category tree, the quick search and the grid, without paging, statistics, marks or any
// command that changes a book. Each result is read whole. The same window shows the books
// received today ("今日入库书籍"), opened on that result.

#include <QDate>

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class DataSet;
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
    void showReceived(const QDate& day);

    void FormShow() override;
    void showAll();          // 显示全部
    void quickSearch();      // the search button / Enter in the search box
    void advancedSearch();   // 高级查询
    void TreeView1Click(QTreeWidgetItem* item);

    DataSet* ADOQuery1;
    ListGrid* DBGridEh1;
    QTreeWidget* TreeView1;
    QRadioButton* RadioButton1;  // 按书籍编号
    QRadioButton* RadioButton2;  // 按书名拼音
    QRadioButton* RadioButton3;  // 按书籍名称
    QRadioButton* RadioButton4;  // 按ISBN
    QCheckBox* CheckBox1;        // 模糊查询
    QLineEdit* Edit1;

private:
    // Lists the books of `where`; false after the database's message (the rows stay).
    bool list(const query::SqlCondition& where, bool byNumber);

    // The column widths and the saved layout, once a result gives the grid its columns.
    void applyLayout();

    bool widthsSet_ = false;
    bool layoutPending_ = false;
};
