#pragma once
// "书籍注销管理": the register of withdrawn books (书籍注销) with quick and advanced search, print,
// export and the column chooser. In management it also withdraws books, deletes register rows
// and edits the date, reason and remark of a row; in query mode it only lists. In both modes
// the books shown can be put back on the shelf ("批量上架"; in query mode only by an operator
// holding the right 书籍注销); management also puts back one.

#include <QList>

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QLineEdit;
class QToolButton;
class QWidget;

class TfrmBookZxMan : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmBookZxMan(QWidget* parent = nullptr);

    // Before showing: management (true) or query mode.
    void setManagement(bool on);
    bool isManagement() const { return management_; }

    void FormShow() override;
    void ToolButton1Click();   // 书籍注销
    void ToolButton2Click();   // 单个上架
    void ToolButton3Click();   // 批量上架
    void ToolButton4Click();   // 删除记录
    void ToolButton5Click();   // 删除全部
    void ToolButton6Click();   // 高级查询
    void ToolButton7Click();   // 显示全部
    void ToolButton8Click();   // 选择输出列
    void ToolButton9Click();   // 导出数据
    void ToolButton10Click();  // 报表打印
    void SpeedButton1Click();  // quick search

    // The register's columns, in the grid's order.
    static const QStringList& gridColumns();

protected:
    void done(int r) override;

private:
    // Writes a change typed into the grid before a command reads or replaces the rows;
    // false (after the database's message) when it cannot be written.
    bool postPending();
    bool guarded(const std::function<void()>& work) { return dlgkit::guarded(this, work); }

    bool mayRestore() const;

    DataSet* register_;     // ADOQuery1: the register rows shown
    ListGrid* grid_;        // DBGridEh1
    QLineEdit* searchText_;  // Edit1
    QList<QWidget*> managementOnly_;
    QToolButton* batchButton_;
    bool management_ = true;
};
