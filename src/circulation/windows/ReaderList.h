#pragma once
// What the reader list (读者资料管理) and the reader query share: the grid of readers read page
// by page, the tree of types and departments, the quick search with its three fields and
// 模糊查询, the card read, 到期查询, 高级查询, 显示全部, the column chooser and the grid print.

#include <QDate>
#include <QString>
#include <functional>
#include <QList>
#include <memory>

#include "circulation/storage/ReaderStore.h"
#include "shell/DlgKit.h"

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
    DataSet* dataSet() const { return ADOQuery1; }
    ~ReaderListWindow() override;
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
    // 到期查询: the limited cards that expired before `day`.
    void showExpired(const QDate& day = QDate::currentDate());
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

    DataSet* ADOQuery1;
    ListGrid* DBGridEh1;
    QTreeWidget* TreeView1;
    QLineEdit* Edit1;
    QRadioButton* RadioButton1;  // 按读者编号
    QRadioButton* RadioButton2;  // 按姓名拼音
    QRadioButton* RadioButton3;  // 按读者姓名
    QCheckBox* CheckBox1;        // 模糊查询
    QToolButton* SpeedButton13;  // 设置列选
    QToolButton* SpeedButton19;  // 高级查询
    QToolButton* SpeedButton20;  // 显示全部
    QToolButton* SpeedButton23;  // 报表打印
    QToolButton* SpeedButton25;  // 退出操作
    QToolButton* SpeedButton2;   // 到期查询
    QAbstractButton* searchButton;  // the glyph button of the search box
    QAbstractButton* cardButton;    // 读卡
    // The paging bar.
    QPushButton* firstPage;
    QPushButton* priorPage;
    QPushButton* nextPage;
    QPushButton* lastPage;
    QLabel* pageLabel;
    QLabel* rowsLabel;

protected:
    // `layout`: the grid layout name ("reader", "readerfind"); `columns`: the grid's columns.
    // The search glyph and the card button take the names the window gives them.
    ReaderListWindow(const QString& layout, const QStringList& columns, const char* searchName,
                     const char* cardName, bool cardAsPushButton, QWidget* parent);

    // Steps of the show that both windows take: the department title, the grid layout, the
    // tree, the search box.
    void showCommon();
    QToolButton* toolButton(const char* name, const QString& text);
    // The search bar (box, glyph, card, radio buttons, 模糊查询) as one row.
    QHBoxLayout* searchBar();
    QHBoxLayout* pageBar();
    // The window's layout: the tool buttons on top, the tree on the left, beside it the search
    // bar, the grid and the paging bar, with `below` (when given) under them.
    void layOut(const QList<QToolButton*>& tools, QWidget* below);
    QString layoutName() const { return layout_; }

private:
    void showPage();
    bool load(const readerstore::Condition& c, bool quiet);

    QStringList columns_;
    std::unique_ptr<ListQuery> query_;
    readerstore::Condition condition_;
    QString layout_;
};
