#pragma once
// "音像制品管理": the audio-visual items (音像制品) under their type tree (excel/treeyx.txt),
// searched by number, name, type or the condition builder, with their picture. In browse mode
// (the query entry of the main window) the commands that change items are hidden. The entry
// window edits an item of its own; the list follows the items the database announces.

#include <QList>

#include "core/Changes.h"
#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class ChangeFollower;
class Connection;
class DataSet;
class ListGrid;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TfrmYinXiang : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmYinXiang(QWidget* parent = nullptr);

    // Browse only: 添加资料, 修改资料, 删除资料, 删除选中 and 选中操作 hidden.
    void setBrowseOnly(bool on);

    void FormShow() override;
    DataSet* dataSet() const { return items_; }
    QTreeWidget* tree() const { return tree_; }

    void ToolButton14Click();  // 隐藏类型 / 显示类型树
    void ToolButton1Click();   // 添加资料
    void ToolButton3Click();   // 修改资料 (and a double-click on the grid)
    void ToolButton12Click();  // 删除资料
    void ToolButton13Click();  // 删除选中
    void ToolButton5Click();   // 高级查询
    void ToolButton6Click();   // 显示全部
    void SpeedButton1Click();  // quick search by 编号 (Enter in Edit1)
    void SpeedButton2Click();  // quick search by 名称 (Enter in Edit2)
    void TreeView1Click(QTreeWidgetItem* item);
    void showMarked();  // 【只显示选中记录】
    void markAll();     // 【选中全部记录】
    void unmarkAll();   // 【把选中记录变为不选中】
    // A click on the 选中 cell of a row: the item's mark switched.
    void toggleMark(int row);

private:
    QWidget* buildToolBar();
    QWidget* buildSearchPanel();
    // Lists the items of `where`; false after the database's message (the rows stay).
    bool list(const query::SqlCondition& where);
    void showPicture();
    void itemsChanged(const changes::Change& change);
    bool own(const std::function<void()>& work);

    query::SqlCondition condition_;
    ChangeFollower* follower_;

    DataSet* items_;           // ADOQuery1
    ListGrid* grid_;           // DBGridEh1
    QWidget* typePanel_;       // Panel3
    QTreeWidget* tree_;        // TreeView1
    QLabel* picture_;          // Image1
    QLineEdit* numberText_;    // Edit1
    QLineEdit* nameText_;      // Edit2
    QToolButton* treeButton_;  // ToolButton14
    QList<QWidget*> editing_;  // hidden in browse mode
};
