/*
 * Sets up the shared withdrawal-register window for books. The constructor passes the books'
 * withdrawal store, the grid columns, the three note columns, the search caption and messages, a
 * list of field names, the report names and a callback that opens the single-book withdrawal
 * window. It then sets titles and footers and builds the tool bar. Management-only tools go to
 * setManagementOnly, and managementChanged shows the batch button only when mayRestore allows it.
 * Batch restore and delete-all first write pending edits through postPending.
 */
#include "catalogue/windows/bookZxManDlg.h"

#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include "catalogue/storage/WithdrawalStore.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/GridFormats.h"
#include "catalogue/windows/bookZxDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"

// ToolButton3Click reads an ID field that is not among these shown columns.
const QStringList& TfrmBookZxMan::gridColumns() {
    static const QStringList l = {
        QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
        QStringLiteral("注销日期"), QStringLiteral("注销原因"), QStringLiteral("备注"),     QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("种次号"),   QStringLiteral("索书号"),   QStringLiteral("书籍价格"),
        QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("密级"),     QStringLiteral("存放位置"),
        QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"),
        QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("借出次数"), QStringLiteral("入库时间"),
    };
    return l;
}

TfrmBookZxMan::TfrmBookZxMan(QWidget* parent)
    : WithdrawalRegisterDlg(
          {
              &itemwithdrawalstore::books(),
              gridColumns(),
              {QStringLiteral("注销日期"), QStringLiteral("注销原因"), QStringLiteral("备注")},
              {},
              QStringLiteral("书籍编号或名称"),
              QStringLiteral("请输入书籍编号或书籍名称！"),
              QStringLiteral("是否确定把当前书籍上架？"),
              QStringLiteral("书籍上架成功！"),
              QStringLiteral("书籍编号【%1】已经存在！此书不能上架！"),
              {"书籍编号", "书籍名称", "标准ISBN", "作者信息", "注销原因", "备注", "中图分类", "分类名称", "出版社名", "出版地点",
               "出版日期", "存放位置", "书籍开本", "所属语种", "配送物品", "书籍版次", "所属丛书", "印刷版面", "内容简介", "备注信息"},
              QStringLiteral("书籍注销查询"),
              QStringLiteral("书籍注销报表"),
              [] { windows::open<TfrmbookZx>(); },
          },
          parent) {
    setObjectName(QStringLiteral("frmBookZxMan"));
    setWindowTitle(QStringLiteral("书籍注销管理"));
    // Gives two columns shorter titles. The footer labels 书籍编号, counts the titles, sums the price
    // with two decimals and sums the three counting columns.
    ListGrid* g = grid();
    g->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    g->setTitle(QStringLiteral("中图分类"), QStringLiteral("分类号"));
    g->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("合计"));
    g->setFooterCount(QStringLiteral("书籍名称"));
    g->setFooterSum(QStringLiteral("书籍价格"), 2);
    for (const QString& f : {QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")}) g->setFooterSum(f);
    gridformats::apply(g, {{QStringLiteral("书籍价格")}, {}, {QStringLiteral("注销日期")}});

    // Each tool calls its ToolButtonNClick through a lambda. The separators come back as widgets
    // so they can be hidden together with the tools they group.
    QToolButton* withdraw = addTool("ToolButton1", QStringLiteral("书籍注销"), QStyle::SP_TrashIcon, [this] { ToolButton1Click(); });
    QWidget* afterWithdraw = addSeparator();
    QToolButton* restore = addTool("ToolButton2", QStringLiteral("单个上架"), QStyle::SP_ArrowUp, [this] { ToolButton2Click(); });
    batchButton_ = addTool("ToolButton3", QStringLiteral("批量上架"), QStyle::SP_FileDialogToParent, [this] { ToolButton3Click(); });
    addSeparator();
    QToolButton* remove = addTool("ToolButton4", QStringLiteral("删除记录"), QStyle::SP_DialogDiscardButton, [this] { ToolButton4Click(); });
    QToolButton* removeAll = addTool("ToolButton5", QStringLiteral("删除全部"), QStyle::SP_DialogResetButton, [this] { ToolButton5Click(); });
    QWidget* afterDelete = addSeparator();
    addTool("ToolButton6", QStringLiteral("高级查询"), QStyle::SP_FileDialogContentsView, [this] { ToolButton6Click(); });
    addTool("ToolButton7", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, [this] { ToolButton7Click(); });
    addSeparator();
    addTool("ToolButton8", QStringLiteral("选择输出列"), QStyle::SP_FileDialogListView, [this] { ToolButton8Click(); });
    addTool("ToolButton9", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, [this] { ToolButton9Click(); });
    addTool("ToolButton10", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, [this] { ToolButton10Click(); });
    endBar();
    // The management commands and the separators that go with them.
    setManagementOnly({withdraw, afterWithdraw, restore, remove, removeAll, afterDelete});
}

// batchButton_ is kept out of the management-only list because its visibility follows mayRestore
// in both modes.
void TfrmBookZxMan::managementChanged() { batchButton_->setVisible(mayRestore()); }

bool TfrmBookZxMan::mayRestore() const {
    // The query mode is open to every operator who may query; putting books back on the
    // shelf from it needs the right of withdrawals.
    return isManagement() || app::session().OperatorRights.has(QStringLiteral("书籍注销"));
}

// The method stops silently in four cases: restoring is not allowed, a pending edit cannot be
// written, the data set is closed, or it has no rows.
void TfrmBookZxMan::ToolButton3Click() {
    DataSet* rows = dataSet();
    if (!mayRestore() || !postPending() || !rows->isActive() || rows->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定把当前显示的所有书籍都上架吗？"), this)) return;
    QVector<int> ids;
    const int key = rows->fieldIndex(QStringLiteral("ID"));
    // Collects the ID of every row the data set holds, i.e. the current search result, before
    // anything changes. For example, three rows shown give three IDs.
    for (int row = 0; row < rows->recordCount(); ++row) ids << rows->valueAt(row, key).toInt();

    const QString working = QStringLiteral("系统正在执行上架操作... ");
    // The progress window counts up to ids.size(). restoreAll receives today's date and the
    // OneToOne setting, and after each step calls back with the number done, which updates the
    // text and the bar.
    auto* progress = new TfrmDaoChu;
    progress->start(working, int(ids.size()));
    withdrawalstore::Batch b;
    // guarded returns false when the work fails, and ran then skips both result branches.
    const bool ran = guarded([&] {
        b = withdrawalstore::restoreAll(app::session().connection(), ids, Day::today(), app::settings()->OneToOne, [&](int done) {
            progress->setText(working + QString::number(done));
            progress->setPosition(done);
        });
    });
    // On success the message stays for one second, and user input is excluded during that pause.
    // The progress window is deleted in every case.
    if (ran && b.outcome == withdrawalstore::Outcome::Restored) {
        progress->setText(QStringLiteral("批量上架成功！ "));
        QEventLoop pause;
        QTimer::singleShot(1000, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    delete progress;
    // NumberTaken carries the number already in use. numberTaken formats the message around that
    // number, and the appended sentence states that nothing was restored.
    if (ran && b.outcome == withdrawalstore::Outcome::NumberTaken)
        msg::error(numberTaken(b.number) + QStringLiteral("本次批量上架没有上架任何书籍。"), this);
    // The refresh runs after every outcome, including a failure, so the grid is reloaded from the
    // database.
    guarded([&] { rows->refresh(); });
}

// deleteAll receives only the connection and no row list. The check for shown rows only decides
// whether the command runs at all.
void TfrmBookZxMan::ToolButton5Click() {
    DataSet* rows = dataSet();
    if (!postPending() || !rows->isActive() || rows->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除全部记录？"), this)) return;
    if (!guarded([&] { withdrawalstore::deleteAll(app::session().connection()); })) return;
    guarded([&] { rows->refresh(); });
    msg::info(QStringLiteral("删除全部记录成功！"), this);
}
