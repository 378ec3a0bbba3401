/*
 * Lists the deposit movements of 读者充押金 in a read-only grid whose footer counts the readers' names
 * and sums the amounts to two decimals with a ￥ sign. Every show, and 显示全部, reloads the full list
 * through depositstore::openMovements; 高级查询 reloads it with the condition a TfrmFind window built
 * over the same table. 充押金 and 删除记录 are the only commands setManagement hides, so query mode keeps
 * search, column choice, export and print.
 */
#include "circulation/windows/readerczManDlg.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/storage/DepositStore.h"
#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/readerCzDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
// The table handed to the search window, so its fields are looked up among the deposit movements.
const QString kTable = QStringLiteral("读者充押金");
}  // namespace

TfrmReaderCzMan::TfrmReaderCzMan(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmReaderCzMan"));
    setWindowTitle(QStringLiteral("读者充押金"));
    resize(900, 560);
    movements_ = new DataSet(this);
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(movements_);
    grid_->setEditable(false);
    grid_->setColumns({"读者编号", "读者姓名", "读者类型", "充押金额", "充值日期", "操作员", "备注"});
    grid_->setTitle("充值日期", QStringLiteral("日期"));
    grid_->setFooterText("读者编号", QStringLiteral("合计"));
    grid_->setFooterCount("读者姓名");
    grid_->setFooterSum("充押金额", 2);
    grid_->setMoneyFormat("充押金额", QStringLiteral("￥"));

    auto* bar = new QHBoxLayout;
    // Makes a named tool button, wires it to a member slot and appends it to the bar; the bar's
    // order is the order of the calls below.
    auto tool = [&](const char* name, const QString& text, void (TfrmReaderCzMan::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name, text);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    topUp_ = tool("ToolButton2", QStringLiteral("充押金"), &TfrmReaderCzMan::ToolButton2Click);
    delete_ = tool("ToolButton3", QStringLiteral("删除记录"), &TfrmReaderCzMan::ToolButton3Click);
    tool("ToolButton5", QStringLiteral("高级查询"), &TfrmReaderCzMan::ToolButton5Click);
    tool("ToolButton6", QStringLiteral("显示全部"), &TfrmReaderCzMan::ToolButton6Click);
    tool("ToolButton1", QStringLiteral("选择输出列"), &TfrmReaderCzMan::ToolButton1Click);
    tool("ToolButton8", QStringLiteral("导出数据"), &TfrmReaderCzMan::ToolButton8Click);
    tool("ToolButton9", QStringLiteral("报表打印"), &TfrmReaderCzMan::ToolButton9Click);
    // Quit rejects the dialog directly instead of going through a member slot.
    auto* quit = ui::named<QToolButton>(this, "ToolButton11", QStringLiteral("退出操作"));
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(quit);
    bar->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(grid_, 1);
}

void TfrmReaderCzMan::setManagement(bool on) {
    topUp_->setVisible(on);
    delete_->setVisible(on);
}

void TfrmReaderCzMan::FormShow() { ToolButton6Click(); }

// The connection is set before each open, so the list always reads through the session's current
// connection; with no condition every movement is listed.
void TfrmReaderCzMan::ToolButton6Click() {
    counterpanel::guarded(this, [&] {
        movements_->setConnection(&app::session().connection());
        depositstore::openMovements(*movements_);
    });
}

void TfrmReaderCzMan::ToolButton2Click() {
    windows::open<TfrmReaderCz>();
    // After the top-up window, the full list is loaded again, which also drops any 高级查询 filter in
    // force.
    ToolButton6Click();
}

void TfrmReaderCzMan::ToolButton3Click() {
    // An empty list has no current row to delete; otherwise the user must confirm before the
    // current row is removed from the data set.
    if (movements_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前记录？"), this)) return;
    counterpanel::guarded(this, [&] {
        movements_->remove();
    });
}

void TfrmReaderCzMan::ToolButton5Click() {
    TfrmFind* f = windows::open<TfrmFind>({}, [](TfrmFind* w) {
        w->setFields(kTable, {"读者编号", "读者姓名", "读者类型", "操作员", "备注"}, {"充押金额"}, {"充值日期"});
        w->setWindowTitle(QStringLiteral("读者充押金查询"));
    });
    // A cancelled search leaves the list as it was; an accepted one reopens it with the
    // condition's SQL and its parameters passed separately.
    if (!f->Ok) return;
    counterpanel::guarded(this, [&] {
        movements_->setConnection(&app::session().connection());
        depositstore::openMovements(*movements_, f->Condition.sql, f->Condition.params);
    });
}

void TfrmReaderCzMan::ToolButton1Click() { chooseColumns(grid_, {}); }
void TfrmReaderCzMan::ToolButton8Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
void TfrmReaderCzMan::ToolButton9Click() { printGrid(grid_, QStringLiteral("读者充押金报表"), this); }
