#pragma once
// "书籍注销管理": the register of withdrawn books (书籍注销) with quick and advanced search, print,
// export and the column chooser. In management it also withdraws books, deletes register rows
// and edits the date, reason and remark of a row; in query mode it only lists. In both modes
// the books shown can be put back on the shelf ("批量上架"; in query mode only by an operator
// holding the right 书籍注销); management also puts back one.

#include "catalogue/windows/WithdrawalRegisterDlg.h"

class TfrmBookZxMan : public WithdrawalRegisterDlg {
    Q_OBJECT
public:
    explicit TfrmBookZxMan(QWidget* parent = nullptr);

    void ToolButton1Click() { withdrawMore(); }       // 书籍注销
    void ToolButton2Click() { restoreCurrent(); }     // 单个上架
    void ToolButton3Click();                          // 批量上架
    void ToolButton4Click() { deleteCurrent(); }      // 删除记录
    void ToolButton5Click();                          // 删除全部
    void ToolButton6Click() { advancedQuery(); }      // 高级查询
    void ToolButton7Click() { showAll(); }            // 显示全部
    void ToolButton8Click() { chooseGridColumns(); }  // 选择输出列
    void ToolButton9Click() { exportRows(); }         // 导出数据
    void ToolButton10Click() { printRows(); }         // 报表打印

    // The register's columns, in the grid's order.
    static const QStringList& gridColumns();

protected:
    void managementChanged() override;

private:
    bool mayRestore() const;

    QToolButton* batchButton_;
};
