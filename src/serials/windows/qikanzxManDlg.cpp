/*
 * Configures WithdrawalRegisterDlg for periodicals. It passes the periodical withdrawal store, the
 * grid columns, the column pair 注销原因/备注, the quick-search texts, the shelving prompts and the
 * duplicate-number message, the advanced-query fields, the titles, and a callback that opens the
 * withdrawal window TfrmQikanZx. The constructor then adds footers and formats to the inherited
 * grid and fills the tool bar. It hands the withdraw, restore and delete buttons, with their
 * separators, to setManagementOnly.
 */
#include "serials/windows/qikanzxManDlg.h"

#include <QToolButton>

#include "catalogue/storage/ItemWithdrawalStore.h"
#include "catalogue/windows/GridFormats.h"
#include "serials/windows/qikanzxDlg.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"

// The register's 24 columns in the grid's order, built once and shared by every instance.
const QStringList& TfrmQikanZxMan::gridColumns() {
    static const QStringList l = {
        QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
        QStringLiteral("注销原因"), QStringLiteral("备注"),     QStringLiteral("期刊价格"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("期刊刊次"),
        QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("所属语种"), QStringLiteral("配送物品"),
        QStringLiteral("存放位置"), QStringLiteral("期刊开本"), QStringLiteral("期刊刊期"), QStringLiteral("总刊次数"),
        QStringLiteral("期刊页数"), QStringLiteral("借出次数"), QStringLiteral("入库时间"), QStringLiteral("备注信息"),
    };
    return l;
}

// The settings are positional, so their order must follow the base's expectation. In the duplicate
// message, %1 takes the number that already exists in 期刊资料, which blocks putting the issue back.
TfrmQikanZxMan::TfrmQikanZxMan(QWidget* parent)
    : WithdrawalRegisterDlg(
          {
              &itemwithdrawalstore::periodicals(),
              gridColumns(),
              {QStringLiteral("注销原因"), QStringLiteral("备注")},
              QStringLiteral("快速查询=>"),
              QStringLiteral("期刊编号或名称"),
              QStringLiteral("请输入期刊编号或期刊名称！"),
              QStringLiteral("是否确定把当前期刊上架？"),
              QStringLiteral("期刊上架成功！"),
              QStringLiteral("期刊编号【%1】已经存在！此期刊不能上架！"),
              {"期刊编号", "期刊名称", "标准ISSN", "主编信息", "注销原因", "备注", "中图分类", "分类名称", "出版社名",
               "出版地点", "存放位置", "期刊刊次", "期刊开本", "所属语种", "配送物品", "期刊刊期", "总刊次数", "备注信息"},
              QStringLiteral("期刊注销查询"),
              QStringLiteral("期刊注销报表"),
              [] { windows::open<TfrmQikanZx>(); },
          },
          parent) {
    setObjectName(QStringLiteral("frmQikanZxMan"));
    setWindowTitle(QStringLiteral("期刊注销管理"));
    ListGrid* g = grid();
    // The footer counts rows under 期刊编号 and sums 期刊价格 to two decimals; the three stock columns get
    // plain sums.
    g->setFooterCount(QStringLiteral("期刊编号"));
    g->setFooterSum(QStringLiteral("期刊价格"), 2);
    for (const QString& f : {QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")}) g->setFooterSum(f);
    gridformats::apply(g, {{QStringLiteral("期刊价格")}, {}, {}});

    // Buttons appear in the order of the addTool calls. The separators are kept as values so they
    // can be hidden together with the buttons they follow.
    QToolButton* withdraw = addTool("ToolButton2", QStringLiteral("期刊注销"), QStyle::SP_TrashIcon, [this] { ToolButton2Click(); });
    QWidget* afterWithdraw = addSeparator();
    QToolButton* restore = addTool("ToolButton14", QStringLiteral("期刊上架"), QStyle::SP_ArrowUp, [this] { ToolButton14Click(); });
    QToolButton* remove = addTool("ToolButton3", QStringLiteral("删除记录"), QStyle::SP_DialogDiscardButton, [this] { ToolButton3Click(); });
    QWidget* afterDelete = addSeparator();
    addTool("ToolButton5", QStringLiteral("高级查询"), QStyle::SP_FileDialogContentsView, [this] { ToolButton5Click(); });
    addTool("ToolButton6", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, [this] { ToolButton6Click(); });
    addSeparator();
    addTool("ToolButton1", QStringLiteral("选择输出列"), QStyle::SP_FileDialogListView, [this] { ToolButton1Click(); });
    addTool("ToolButton8", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, [this] { ToolButton8Click(); });
    addTool("ToolButton9", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, [this] { ToolButton9Click(); });
    endBar();
    // Five widgets: the withdraw, restore and delete buttons, plus the two separators that follow
    // them.
    setManagementOnly({withdraw, afterWithdraw, restore, remove, afterDelete});
}
