#pragma once
// "期刊资料管理": the periodical issues one page at a time, filtered by a class of the category
// tree, by the quick search or by the condition builder, with the totals of the whole filter
// and, under the list, the current issue's cover, its borrowers and its loan history. Marks
// (选中), the batch 拼音, deletes, barcode labels, the grid's print and export, and the tables
// of contents of an issue. Created at start-up and kept; every showing starts on all issues,
// page 1.
//
// 添加期刊 and 修改资料 open the entry window on a record of its own; the list follows the
// periodicals the database announces as changed (core/Changes.h) and reads its page and its
// totals again.

#include <QString>
#include <functional>
#include <memory>

#include "catalogue/storage/ItemListStore.h"
#include "core/Changes.h"
#include "shell/DlgKit.h"

class ChangeFollower;
class Connection;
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
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace itemlistview {
class ItemTabs;
class Pager;
class StatsBar;
}

class TfrmqiKan : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmqiKan(QWidget* parent = nullptr);
    ~TfrmqiKan() override;

    void FormShow() override;

    // The state of the listing.
    int PageSize() const;
    int CurrentPage() const;
    int PageCount() const;
    int TotalRows() const { return totalRows_; }
    // The condition of the issues listed (empty: every issue), with its bound values.
    const itemliststore::Filter& CurrentWhere() const { return condition_; }
    // The page shown (ADOQuery1).
    DataSet* dataSet() const { return page_; }

    // Lists the issues of `filter`: page count and the first page, shown at once; the totals
    // of the whole condition follow when they are read (a failure of theirs is reported and
    // leaves them as they were). Throws DbError; the list then keeps its rows.
    void elseFind(const itemliststore::Filter& filter);

    void TreeView1Click(QTreeWidgetItem* item);
    void SpeedButton1Click();   // quick search (Enter in the search box)
    void Button2Click();        // 第一页
    void Button3Click();        // 上一页
    void Button4Click();        // 下一页
    void Button5Click();        // 最后一页
    void SpeedButton13Click();  // 设置列选
    void SpeedButton14Click();  // 添加期刊
    void SpeedButton15Click();  // 修改资料 (and a double click on the list)
    void SpeedButton16Click();  // 删除期刊
    void SpeedButton17Click();  // 删除选中
    void SpeedButton19Click();  // 高级查询
    void SpeedButton20Click();  // 显示全部
    void SpeedButton21Click();  // 打印条码
    void SpeedButton23Click();  // 报表打印
    void SpeedButton2Click();   // 期刊目录
    void showMarked();          // 【只显示选中记录】
    void markAll();             // 【选中全部记录】
    void unmarkAll();           // 【把选中记录变为不选中】
    void batchPinyin();         // 【批量获取期刊名称拼音简码】
    void addContents();         // 添加目录 (the list's pop-up menu)
    void manageContents();      // 目录管理 (the list's pop-up menu)
    // A click on the 选中 cell of a row: the issue's mark switched.
    void toggleMark(int row);
    // True while the totals wait for their figures.
    bool statisticsPending() const;

    // 新增期刊 of the main window: the entry window on a new issue with its presets.
    static void addFromMain();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    ListQuery& pages();
    void buildToolBar(QWidget* bar);
    void buildGrids();
    QFrame* buildPaging();
    void connectMenus();
    void currentRowChanged();
    void showCover();
    void issuesChanged(const changes::Change& change);
    // Runs a command of the list's own: the changes it announces are not followed, the list
    // reads itself again as the command says. False after the database's message.
    bool own(const std::function<void()>& work);
    void showAllReported();

    std::unique_ptr<itemlistview::Pager> pager_;  // the pages, Label15 and Button2-5
    itemliststore::Filter condition_;
    int totalRows_ = 0;
    bool widthsSet_ = false;
    const Connection* shownOn_ = nullptr;  // the connection of the last showing
    ChangeFollower* follower_;

    DataSet* page_;         // ADOQuery1: the page shown
    ListGrid* grid_;        // DBGridEh1
    itemlistview::ItemTabs* tabs_;   // PageControl1: borrowers (ADOQuery4) and history (ADOQuery5)
    itemlistview::StatsBar* stats_;  // Panel4 with 期刊总价
    QLabel* cover_;           // Image1
    QString coverShown_;      // the file cover_ shows, with its time and size, while it is shown
    QTreeWidget* tree_;       // TreeView1
    QList<QRadioButton*> searchBy_;  // 按期刊编号, 按期刊拼音, 按期刊名称
    QCheckBox* fuzzy_;               // 模糊查询
    QLineEdit* searchText_;          // Edit1
    QToolButton* selectionButton_;  // SpeedButton18 选中操作
    QToolButton* exportButton_;     // SpeedButton24 导出数据
    QMenu* selectionMenu_;  // PopupMenu3
    QMenu* exportMenu_;     // PopupMenu5
    QMenu* contentsMenu_;   // PopupMenu1
};
