/*
 * Builds and drives the read-only periodical lookup window. The category tree, the quick search
 * and the condition builder each produce a query condition and pass it to list(), which opens the
 * issues data set through periodicalstore::openFind and then calls applyLayout() to size the grid.
 * FormShow() binds the data set to the session's connection, refills the tree and arms a one-time
 * layout load; showReceived() binds the connection the same way before listing one day's intake.
 * applyLayout() waits for an active result because the grid has columns only once a query has
 * opened. It uses widthsSet_ so widths are set once per window, and layoutPending_ so the saved
 * layout loads once per showing.
 */
#include "serials/windows/qikanfindDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/storage/ItemListStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "serials/storage/PeriodicalStore.h"
#include "serials/windows/PeriodicalListView.h"
#include "shell/DlgKit.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
// Name under which the grid's column choice and saved layout are kept; chooseColumns and
// loadLayout both use it, so they refer to the same layout.
const QString kLayout = QStringLiteral("qkfind");
}  // namespace

Tfrmqikanfind::Tfrmqikanfind(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmqikanfind"));
    setWindowTitle(QStringLiteral("期刊资料查询"));
    resize(1000, 680);
    itemlistview::dressWindow(this);

    issues_ = new DataSet(this);
    issues_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(issues_);
    QStringList columns = periodicallistview::gridColumns();
    // Drops three columns from the shared periodical column list; removeAll removes every copy and
    // does nothing for a name that is absent.
    for (const QString& col : {QStringLiteral("统一刊号"), QStringLiteral("订购号"), QStringLiteral("备注信息")}) columns.removeAll(col);
    periodicallistview::setupGrid(grid_, columns, {QStringLiteral("在馆状态"), QStringLiteral("合计"), QStringLiteral("期刊编号")});

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    // Each button is created, wired and appended in call order, so the order of the calls below is
    // the order on screen; `slot` is generic so that member pointers and lambdas both fit.
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, auto slot) {
        QToolButton* b = itemlistview::toolButton(name, text, icon, this);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
    };
    tool("SpeedButton13", QStringLiteral("设置列选"), QStyle::SP_FileDialogListView, [this] { chooseColumns(grid_, kLayout); });
    tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView, &Tfrmqikanfind::SpeedButton19Click);
    tool("SpeedButton20", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, &Tfrmqikanfind::SpeedButton20Click);
    tool("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon,
         [this] { printGrid(grid_, QStringLiteral("期刊资料报表"), this); });
    tool("SpeedButton25", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, &QDialog::reject);
    tools->addStretch();

    tree_ = itemlistview::categoryTree(this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    const itemlistview::SearchBar bar = itemlistview::searchBar(this, periodicallistview::searchChoices(), 0, [this] { SpeedButton1Click(); });
    searchBy_ = bar.by;
    fuzzy_ = bar.fuzzy;
    searchText_ = bar.text;

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(bar.layout);
    rightLayout->addWidget(grid_, 1);
    auto* splitter = ui::named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // With the 1000-wide window this gives roughly 200 to the tree and 800 to the grid; the
    // stretch factor on index 1 hands any later growth to the right pane.
    splitter->setSizes({200, 800});
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(tools);
    main->addWidget(splitter, 1);
}

void Tfrmqikanfind::showReceived(const Day& day) {
    // The data set needs a connection before openFind runs, so it is bound here as well as in
    // FormShow; either entry point works on its own.
    issues_->setConnection(&app::session().connection());
    list(periodicalstore::receivedOn(day), true);
    setWindowTitle(QStringLiteral("【") + day.toString() + QStringLiteral("】 入库期刊"));
}

void Tfrmqikanfind::FormShow() {
    issues_->setConnection(&app::session().connection());
    // Raised before applyLayout; if no result is open yet, the flag stays set until the next
    // successful list() loads the layout.
    layoutPending_ = true;
    applyLayout();
    // If reading the categories fails, the tree is left empty and a message is shown, but the
    // window still opens and searching stays usable.
    try {
        periodicallistview::fillTree(tree_, app::session().connection());
    } catch (const DbError& e) {
        tree_->clear();
        msg::error(e.message(), this);
    }
    searchText_->clear();
    searchText_->setFocus();
}

bool Tfrmqikanfind::list(const query::SqlCondition& where, bool byNumber) {
    try {
        periodicalstore::openFind(*issues_, where, byNumber);
        // Runs only after a successful open, because the columns to size come from the result.
        applyLayout();
        return true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
}

void Tfrmqikanfind::applyLayout() {
    // With no result there are no columns to size or lay out, so both steps wait and keep their
    // flags for the next call.
    if (!issues_->isActive()) return;
    if (!widthsSet_) {
        periodicallistview::setWidths(grid_);
        widthsSet_ = true;
    }
    // database/qkfind.txt, moved to its working name, once per showing.
    if (layoutPending_) {
        grid_->loadLayout(kLayout);
        layoutPending_ = false;
    }
}

// An empty condition lists every issue, with the same `true` flag that showReceived passes.
void Tfrmqikanfind::SpeedButton20Click() { list({}, true); }

void Tfrmqikanfind::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    const QString text = item->text(0);
    // The tree's 'all' node lists everything instead of filtering by class.
    if (text == periodicallistview::allNode()) {
        SpeedButton20Click();
        return;
    }
    const Dialect& d = app::session().connection().dialect();
    // split() takes the code out of the node text, and classCondition turns it into a where clause
    // in the connection's SQL dialect.
    list(itemliststore::classCondition(itemliststore::periodicals(), categorytree::split(text).code, d).where, false);
}

void Tfrmqikanfind::SpeedButton1Click() {
    const QString text = searchText_->text();  // as typed
    // Blank or whitespace-only input warns and returns to the box instead of listing everything.
    if (text.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        searchText_->setFocus();
        return;
    }
    // The checked search choice decides which column is searched.
    const QString column = itemlistview::searchColumn(searchBy_);
    // The condition is built from the connection inside the same guarded call that lists it.
    dlgkit::guarded(this, [&] {
        list(itemliststore::search(app::session().connection(), itemliststore::periodicals(), column, text, fuzzy_->isChecked()), false);
    });
}

void Tfrmqikanfind::SpeedButton19Click() {
    // Opens the condition builder on the 期刊资料 table, then reads Ok and Condition from the returned
    // window; it lists only when Ok is set.
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("期刊资料"); });
    if (f->Ok) list(f->Condition, false);
}
