#pragma once
// "读者充押金": the list of deposit movements, newest first. In management (系统管理 →
// 读者充扣押金管理) it also records a movement and deletes one; in query mode (系统查询) it
// only lists, searches, prints and exports. Deleting a movement leaves the balance as it is.

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QToolButton;

class TfrmReaderCzMan : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmReaderCzMan(QWidget* parent = nullptr);

    // Before showing: management (true) shows 充押金 and 删除记录.
    void setManagement(bool on);
    void FormShow() override;

    void ToolButton2Click();   // 充押金
    void ToolButton3Click();   // 删除记录
    void ToolButton5Click();   // 高级查询
    void ToolButton6Click();   // 显示全部
    void ToolButton1Click();   // 选择输出列
    void ToolButton8Click();   // 导出数据
    void ToolButton9Click();   // 报表打印

    // The movements listed.
    DataSet* dataSet() const { return movements_; }

private:
    DataSet* movements_;
    ListGrid* grid_;  // DBGridEh1
    QToolButton* topUp_;
    QToolButton* delete_;
};
