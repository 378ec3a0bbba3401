#pragma once
// "期刊注销管理" / its query mode: the register of withdrawn issues (期刊注销) with quick and
// advanced search, print, export and the column chooser. In management it also withdraws
// issues, puts one back on the shelf (a new row of 期刊资料, a new key) and deletes register
// rows, and the reason and remark of a row can be edited in the list; the query mode only lists.

#include "catalogue/windows/WithdrawalRegisterDlg.h"

class TfrmQikanZxMan : public WithdrawalRegisterDlg {
    Q_OBJECT
public:
    explicit TfrmQikanZxMan(QWidget* parent = nullptr);

    void ToolButton6Click() { showAll(); }            // 显示全部
    void ToolButton2Click() { withdrawMore(); }       // 期刊注销
    void ToolButton14Click() { restoreCurrent(); }    // 期刊上架
    void ToolButton3Click() { deleteCurrent(); }      // 删除记录
    void ToolButton5Click() { advancedQuery(); }      // 高级查询
    void ToolButton1Click() { chooseGridColumns(); }  // 选择输出列
    void ToolButton8Click() { exportRows(); }         // 导出数据
    void ToolButton9Click() { printRows(); }          // 报表打印

    // The register's columns, in the grid's order.
    static const QStringList& gridColumns();
};
