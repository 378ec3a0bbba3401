#pragma once
// "期刊注销管理" / its query mode: the register of withdrawn issues (期刊注销) with quick and
// advanced search, print, export and the column chooser. In management it also withdraws
// issues, puts one back on the shelf (a new row of 期刊资料, a new key) and deletes register
// rows, and the reason and remark of a row can be edited in the list; the query mode only lists.

#include <QList>
#include <QStringList>

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QLineEdit;
class QWidget;

class TfrmQikanZxMan : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmQikanZxMan(QWidget* parent = nullptr);

    // Before showing: management (true) or query mode.
    void setManagement(bool on);
    bool isManagement() const { return management_; }

    void FormShow() override;
    void SpeedButton1Click();   // quick search (Enter in the search box)
    void ToolButton6Click();    // 显示全部
    void ToolButton2Click();    // 期刊注销
    void ToolButton14Click();   // 期刊上架
    void ToolButton3Click();    // 删除记录
    void ToolButton5Click();    // 高级查询
    void ToolButton1Click();    // 选择输出列
    void ToolButton8Click();    // 导出数据
    void ToolButton9Click();    // 报表打印

    // The register rows listed (ADOQuery1).
    DataSet* dataSet() const { return rows_; }
    // The register's columns, in the grid's order.
    static const QStringList& gridColumns();

protected:
    void done(int r) override;

private:
    // Writes a change typed into the grid before a command reads or replaces the rows; false
    // (after the database's message) when it cannot be written.
    bool postPending();
    bool guarded(const std::function<void()>& work) { return dlgkit::guarded(this, work); }

    DataSet* rows_;
    ListGrid* grid_;          // DBGridEh1
    QLineEdit* searchText_;   // Edit1
    QList<QWidget*> managementOnly_;
    bool management_ = true;
};
