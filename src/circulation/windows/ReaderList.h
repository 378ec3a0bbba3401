#pragma once
// What the reader list (读者资料管理) and the reader query share: the grid of readers read page
// by page, the tree of types and departments, the quick search with its three fields and
// 模糊查询, the card read, 到期查询, 高级查询, 显示全部, the column chooser and the grid print.
// The list reads the session's connection and follows its changes: when readers are added,
// changed or removed it reads its current page again (a hidden list does so when it is shown
// next), keeping the reader it stood on.

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

#include "circulation/storage/ReaderStore.h"
#include "core/Changes.h"
#include "core/Day.h"
#include "shell/DlgKit.h"

class ChangeFollower;
class Connection;
class DataSet;
class ListGrid;
class ListQuery;
class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class ReaderListWindow : public dlgkit::FormDialog {
    Q_OBJECT
public:
    ~ReaderListWindow() override;
    // The readers listed (ADOQuery1): the page shown.
    DataSet* dataSet() const { return readers_; }
    ListQuery* listQuery() const { return query_.get(); }
    const readerstore::Condition& condition() const { return condition_; }

    // Lists the readers of `c` from the first page. Returns false after showing the database's
    // message (the list stays as it was).
    bool showCondition(const readerstore::Condition& c);
    // 显示全部.
    void showAll();
    // The quick search (the glyph button, or Enter in the box).
    void search();
    // 读卡: the card's number into the search box, then the search.
    void cardRead();
    // 到期查询: the limited cards that expired before `day` (no day: today).
    void showExpired(const Day& day = {});
    // 高级查询: the condition builder on 读者资料.
    void advancedQuery();
    // 设置列选.
    void chooseColumns();
    // 报表打印: the grid of the whole result in the print preview.
    void printReport();
    // A click on a node of the tree.
    void treeClick(QTreeWidgetItem* item);
    void rebuildTree();

    // Runs `f` with a grid of every row of the current result (not only the page shown), with
    // the columns of the list's grid: what prints, exports and reports cover.
    void withWholeResult(const std::function<void(ListGrid*)>& f);

protected:
    // `layout`: the grid layout name ("reader", "readerfind"); `columns`: the grid's columns.
    // The search glyph and the card button take the names the window gives them.
    ReaderListWindow(const QString& layout, const QStringList& columns, const char* searchName,
                     const char* cardName, bool cardAsPushButton, QWidget* parent);

    // Steps of the show that both windows take: the department title, the grid layout, the
    // tree, the search box.
    void showCommon();
    // Reads the page shown again when readers changed while the window was hidden.
    void reloadIfStale();
    QToolButton* toolButton(const char* name, const QString& text);
    // The window's layout: the tool buttons named (in this order) on top, the tree on the
    // left, beside it the search bar, the grid and the paging bar, with `below` (when given)
    // under them.
    void layOut(std::initializer_list<const char*> tools, QWidget* below);
    QString layoutName() const { return layout_; }
    ListGrid* grid() const { return grid_; }
    // The number of the current reader, empty when there is none.
    QString currentNumber() const;
    // Makes the reader numbered `number` the current row when it is on the page shown.
    void showReader(const QString& number);
    // The connection the list reads (the session's), with its changes followed.
    Connection& connection();

private:
    QHBoxLayout* searchBar();
    QHBoxLayout* pageBar();
    void showPage();
    bool load(const readerstore::Condition& c, bool quiet);
    // Reads the page shown again, staying on the current reader.
    void reloadPage();

    QStringList columns_;
    QString layout_;
    DataSet* readers_;                 // ADOQuery1
    std::unique_ptr<ListQuery> query_;
    readerstore::Condition condition_;
    Connection* followed_ = nullptr;   // the connection the list reads
    ChangeFollower* follower_;         // reads the page again when readers change

    ListGrid* grid_;                   // DBGridEh1
    QTreeWidget* tree_;                // TreeView1: 全部读者, the types, the departments
    QLineEdit* searchBox_;             // Edit1
    QRadioButton* byNumber_;           // RadioButton1 按读者编号
    QRadioButton* byPinyin_;           // RadioButton2 按姓名拼音
    QRadioButton* byName_;             // RadioButton3 按读者姓名
    QCheckBox* fuzzy_;                 // CheckBox1 模糊查询
    QAbstractButton* searchButton_;    // the glyph button of the search box
    QAbstractButton* cardButton_;      // 读卡
    QPushButton* firstPage_;           // the paging bar
    QPushButton* priorPage_;
    QPushButton* nextPage_;
    QPushButton* lastPage_;
    QLabel* pageLabel_;
    QLabel* rowsLabel_;
};
