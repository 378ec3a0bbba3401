/*
 * Runs the periodical list window: the category tree, quick search and condition builder each pick
 * a filter, and elseFind makes it the source of the pager's ListQuery and opens the first page
 * into page_. The grid, the tabs, the totals bar and the cover all read page_. FormShow must run
 * at each showing: it binds page_, the tabs and the change follower to the session connection,
 * refills the tree, reads the page size and lists every issue. condition_ and totalRows_ describe
 * the rows shown. Followed changes reach issuesChanged, which reads the totals and the current
 * page again.
 */
#include "serials/windows/qikandlg.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/rules/ItemList.h"
#include "catalogue/windows/ItemListPanes.h"
#include "catalogue/windows/ItemListView.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/ListQuery.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/SystemTableStore.h"
#include "serials/windows/PeriodicalListView.h"
#include "serials/windows/addqikandlg.h"
#include "shell/ChangeFollower.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"

using itemliststore::periodicals;
using itemlistview::figureLabel;
using itemlistview::toolButton;
using itemlistview::WaitCursor;
using ui::named;

namespace {

// The table name handed to the condition builder of 高级查询.
const QString kTable = QStringLiteral("期刊资料");

}  // namespace

TfrmqiKan::TfrmqiKan(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmqiKan"));
    setWindowTitle(QStringLiteral("期刊资料管理"));
    resize(1000, 700);
    itemlistview::dressWindow(this);

    page_ = new DataSet(this);
    // A hidden list is read again when it is shown; the list's own commands read it themselves.
    follower_ = new ChangeFollower(this, changes::Kind::Periodical, [this](const changes::Change& c) { issuesChanged(c); });
    page_->setObjectName(QStringLiteral("ADOQuery1"));

    auto* toolBar = named<QFrame>(nullptr, "Panel1");
    buildToolBar(toolBar);
    tree_ = itemlistview::categoryTree(this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    // A double click on a node neither expands nor collapses it.
    tree_->setExpandsOnDoubleClick(false);

    const itemlistview::SearchBar bar = itemlistview::searchBar(this, periodicallistview::searchChoices(), 0, [this] { SpeedButton1Click(); });
    searchBy_ = bar.by;
    fuzzy_ = bar.fuzzy;
    searchText_ = bar.text;
    auto* searchBar = named<QFrame>(nullptr, "Panel2");
    searchBar->setLayout(bar.layout);
    bar.layout->setContentsMargins(4, 2, 4, 2);

    buildGrids();

    auto* current = named<QFrame>(nullptr, "Panel5");
    auto* currentLayout = new QHBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    currentLayout->addWidget(tabs_->tabs(), 1);
    currentLayout->addWidget(cover_);
    // The current-issue strip is fixed to the cover's 160-pixel height, so all resizing goes to
    // the list.
    current->setFixedHeight(160);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(searchBar);
    rightLayout->addWidget(grid_, 1);
    stats_ = new itemlistview::StatsBar(periodicals(), false, QStringLiteral("期刊总价："), grid_, this);
    rightLayout->addWidget(stats_->bar());
    rightLayout->addWidget(buildPaging());
    rightLayout->addWidget(current);
    auto* splitter = named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // Of the 1000-pixel width the tree starts at 180 and the right side at 820, and only the right
    // side stretches.
    splitter->setSizes({180, 820});

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addWidget(toolBar);
    main->addWidget(splitter, 1);

    // Three signals lead to currentRowChanged (row move, state change, reopen); showCover's key
    // keeps the repeated calls from reloading the picture.
    connect(page_, &DataSet::currentChanged, this, &TfrmqiKan::currentRowChanged);
    connect(page_, &DataSet::stateChanged, this, &TfrmqiKan::currentRowChanged);
    connect(page_, &DataSet::opened, this, &TfrmqiKan::currentRowChanged);
    connectMenus();
}

// Defined here, where Pager is a complete type, as the unique_ptr member requires.
TfrmqiKan::~TfrmqiKan() = default;

void TfrmqiKan::buildToolBar(QWidget* bar) {
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(2);
    // A null slot leaves the button without a click handler; the 选中 and export buttons get
    // drop-down menus in connectMenus instead.
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, void (TfrmqiKan::*slot)()) {
        QToolButton* b = toolButton(name, text, icon, this);
        if (slot) connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
        return b;
    };
    tool("SpeedButton13", QStringLiteral("设置列选"), QStyle::SP_FileDialogListView, &TfrmqiKan::SpeedButton13Click);
    tool("SpeedButton14", QStringLiteral("添加期刊"), QStyle::SP_FileIcon, &TfrmqiKan::SpeedButton14Click);
    tool("SpeedButton15", QStringLiteral("修改资料"), QStyle::SP_FileDialogDetailedView, &TfrmqiKan::SpeedButton15Click);
    tool("SpeedButton16", QStringLiteral("删除期刊"), QStyle::SP_TrashIcon, &TfrmqiKan::SpeedButton16Click);
    tool("SpeedButton17", QStringLiteral("删除选中"), QStyle::SP_DialogDiscardButton, &TfrmqiKan::SpeedButton17Click);
    selectionButton_ = tool("SpeedButton18", QStringLiteral("选中操作"), QStyle::SP_DialogApplyButton, nullptr);
    tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView, &TfrmqiKan::SpeedButton19Click);
    tool("SpeedButton20", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, &TfrmqiKan::showAllReported);
    tool("SpeedButton21", QStringLiteral("打印条码"), QStyle::SP_DriveFDIcon, &TfrmqiKan::SpeedButton21Click);
    tool("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, &TfrmqiKan::SpeedButton23Click);
    exportButton_ = tool("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, nullptr);
    tool("SpeedButton2", QStringLiteral("期刊目录"), QStyle::SP_FileDialogContentsView, &TfrmqiKan::SpeedButton2Click);
    QToolButton* close = toolButton("SpeedButton25", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, this);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    tools->addWidget(close);
    tools->addStretch();
}

void TfrmqiKan::buildGrids() {
    grid_ = named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(page_);
    // 选中 is put ahead of the standard grid columns, so it is the first column.
    periodicallistview::setupGrid(grid_, QStringList{QStringLiteral("选中")} + periodicallistview::gridColumns(),
                                  {QStringLiteral("期刊编号"), QStringLiteral("本页合计"), QStringLiteral("期刊名称")});
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double click on a 选中 cell does not open the entry window, since single clicks there
        // already switch the mark.
        if (grid_->dataModel()->fieldAt(i.column()) != QStringLiteral("选中")) SpeedButton15Click();
    });
    // A click on a row's 选中 cell switches its mark.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (grid_->dataModel()->fieldAt(i.column()) == QStringLiteral("选中")) toggleMark(i.row());
    });

    tabs_ = new itemlistview::ItemTabs(periodicals(), page_, this);
    cover_ = named<QLabel>(nullptr, "Image1");
    cover_->setFixedSize(130, 160);
    cover_->setScaledContents(true);
    cover_->setFrameShape(QFrame::Box);
    // The cover starts hidden; only showCover shows it, once a picture has loaded.
    cover_->hide();
}

QFrame* TfrmqiKan::buildPaging() {
    auto* panel = named<QFrame>(nullptr, "Panel7");
    const QList<QPushButton*> buttons = {dlgkit::button("Button2", QStringLiteral("第一页"), this, &TfrmqiKan::Button2Click),
                                         dlgkit::button("Button3", QStringLiteral("上一页"), this, &TfrmqiKan::Button3Click),
                                         dlgkit::button("Button4", QStringLiteral("下一页"), this, &TfrmqiKan::Button4Click),
                                         dlgkit::button("Button5", QStringLiteral("最后一页"), this, &TfrmqiKan::Button5Click)};
    QLabel* pageLabel = figureLabel("Label15");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("页数：")));
    row->addWidget(pageLabel);
    row->addStretch();
    // The pager takes the buttons in the order first, previous, next, last; Button2Click to
    // Button5Click move its query through go().
    pager_ = std::make_unique<itemlistview::Pager>(page_, grid_, pageLabel, buttons);
    return panel;
}

// ---- The listing ----------------------------------------------------------------------

ListQuery& TfrmqiKan::pages() { return pager_->query(); }

int TfrmqiKan::PageSize() const { return pager_->pageSize(); }
int TfrmqiKan::CurrentPage() const { return pager_->currentPage(); }
int TfrmqiKan::PageCount() const { return pager_->pageCount(); }

void TfrmqiKan::FormShow() {
    Connection& c = app::session().connection();
    // The connections are compared by address; the pager is reset only when the session holds
    // another connection object than at the last showing.
    if (shownOn_ != &c) pager_->reset();  // another run's database
    shownOn_ = &c;
    page_->setConnection(&c);
    tabs_->setConnection(&c);
    follower_->follow(c);
    // A tree failure is reported and leaves the tree empty, but the listing below still runs.
    try {
        periodicallistview::fillTree(tree_, c);
    } catch (const DbError& e) {
        tree_->clear();
        msg::error(e.message(), this);
    }
    try {
        // 分页记录 below 1 is no page size: pages of 100 then.
        const int size = systemtablestore::readParameters(c).pageSize.trimmed().toInt();
        // For example "0", "abc" and "-5" give pages of 100, while " 50 " gives 50 after trimming.
        pages().setPageSize(size > 0 ? size : 100);
        // Every showing lists all issues, starting from page 1.
        elseFind({});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // Widths are set once, at the first showing whose listing opened; later showings leave the
    // columns as they are.
    if (!widthsSet_ && page_->isActive()) {
        periodicallistview::setWidths(grid_);
        widthsSet_ = true;
    }
    // A saved layout (database/qk.txt, moved to its working name) applies to the columns shown.
    grid_->loadLayout(QStringLiteral("qk"));
    // Only the text is cleared; the chosen search column and the fuzzy box keep their state.
    searchText_->clear();
}

void TfrmqiKan::elseFind(const itemliststore::Filter& filter) {
    ListQuery& q = pages();
    WaitCursor wait;
    // The connection is taken once, so the key evaluation and the totals request use the same one.
    const Connection& c = app::session().connection();
    // A class of the tree is served by the indexes; any other condition is evaluated once and
    // listed by the keys it gave.
    const itemliststore::Filter listed =
        filter.classRange ? filter : itemliststore::Filter{itemliststore::keepKeys(c, periodicals(), filter.where), false};
    // Sets the ListQuery's source to the periodical table under a condition; it is used twice so
    // that a failure can restore the previous condition.
    auto source = [&](const query::SqlCondition& where) { itemliststore::setSource(q, periodicals(), {}, where); };
    try {
        source(listed.where);
        q.open();
    } catch (const DbError&) {
        source(condition_.where);  // the list keeps its rows and the condition they were read by
        throw;
    }
    // condition_ and totalRows_ change only after open() succeeds. condition_ keeps the filter as
    // given, not its kept keys, so CurrentWhere and later rereads evaluate it afresh.
    condition_ = filter;
    totalRows_ = q.totalRows();
    pager_->listed(totalRows_);
    // The page shows first; the totals of the whole condition follow from a connection of
    // their own (the kept keys are this connection's, so the filter goes as it was given).
    stats_->request(c, filter, app::settings()->OneToOne == 1);
}

// The four page buttons differ only in the ListQuery step handed to pager_->go.
void TfrmqiKan::Button2Click() { pager_->go(this, [](ListQuery& q) { q.first(); }); }
void TfrmqiKan::Button3Click() { pager_->go(this, [](ListQuery& q) { q.prior(); }); }
void TfrmqiKan::Button4Click() { pager_->go(this, [](ListQuery& q) { q.next(); }); }
void TfrmqiKan::Button5Click() { pager_->go(this, [](ListQuery& q) { q.last(); }); }

void TfrmqiKan::SpeedButton20Click() { elseFind({}); }

// The guarded form of 显示全部: a database error becomes a message instead of an exception.
void TfrmqiKan::showAllReported() { dlgkit::guarded(this, [this] { SpeedButton20Click(); }); }

void TfrmqiKan::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    const QString text = item->text(0);
    dlgkit::guarded(this, [&] {
        // The all-issues node lists everything. For any other node, categorytree::split takes the
        // class code from its text, and classCondition builds the class condition in the session's
        // SQL dialect.
        if (text == periodicallistview::allNode()) SpeedButton20Click();
        else elseFind(itemliststore::classCondition(periodicals(), categorytree::split(text).code, app::session().connection().dialect()));
    });
}

void TfrmqiKan::SpeedButton1Click() {
    const QString text = searchText_->text();  // as typed: a leading blank stays in the pattern
    // A text of blanks only is refused and the focus goes back to the box; nothing is listed.
    if (text.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        searchText_->setFocus();
        return;
    }
    dlgkit::guarded(this, [&] {
        // searchColumn picks the column of the checked radio button, and the condition is built
        // with the session connection and the fuzzy flag.
        elseFind({itemliststore::search(app::session().connection(), periodicals(), itemlistview::searchColumn(searchBy_), text, fuzzy_->isChecked())});
    });
}

void TfrmqiKan::SpeedButton19Click() {
    // The condition builder's TableName is set to 期刊资料 through the lambda.
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = kTable; });
    if (!f->Ok) return;
    // The builder's Condition becomes the filter; a failure is reported and the list keeps its
    // rows.
    dlgkit::guarded(this, [&] { elseFind({f->Condition}); });
}

// ---- The current issue ----------------------------------------------------------------

void TfrmqiKan::currentRowChanged() {
    // The tabs follow the row themselves; the cover is the row's own.
    if (!page_->isActive() || page_->isEmpty() || page_->isEditing()) {
        // With no usable row the remembered cover is forgotten, so the next row's picture loads
        // again even when it is the same file.
        coverShown_.clear();
        cover_->hide();
        return;
    }
    showCover();
}

void TfrmqiKan::hideEvent(QHideEvent* e) {
    stats_->cancel();  // figures no one will see
    FormDialog::hideEvent(e);
}

bool TfrmqiKan::statisticsPending() const { return stats_->pending(); }

void TfrmqiKan::showCover() {
    const QString file = page_->text(QStringLiteral("图片"));
    // Only a bare file name in the pictures' folder is read.
    const bool safe = !file.isEmpty() && paths::isSafeFileName(file);
    // The path is the bookpic folder plus the bare name; an unsafe or empty name gives an empty
    // path.
    const QString path = safe ? paths::file(QStringLiteral("bookpic/")) + file : QString();
    // A row change reaches here up to three times (the page, its row, its state): the file is
    // read again only when it is another, or was written since.
    const QFileInfo info(path);
    // The key joins path, modification time and size: a 20480-byte file gives "path|T|20480", and
    // rewriting it changes T or the size and so the key.
    const QString key = safe ? path + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                                   QString::number(info.size())
                             : QString();
    // Returns early only when the same unchanged file is already on show; a hidden cover is always
    // loaded again.
    if (!key.isEmpty() && key == coverShown_ && !cover_->isHidden()) return;
    coverShown_.clear();
    QPixmap p;
    // A refused name or a picture that fails to load hides the label and leaves coverShown_ empty.
    if (safe && p.load(path)) {
        cover_->setPixmap(p);
        cover_->show();
        coverShown_ = key;
    } else {
        cover_->clear();
        cover_->hide();
    }
}

// ---- Following the database -----------------------------------------------------------

void TfrmqiKan::issuesChanged(const changes::Change&) {
    // Until the pager reports made(), a change rereads nothing.
    if (!pager_->made()) return;
    // The totals of the whole condition, read again as at the listing, in the background.
    stats_->requestAgain(app::session().connection());
    // The totals are requested even during an edit; only the page reread waits, so the edit in
    // progress is not thrown away.
    if (page_->isEditing()) return;
    try {
        // The page shown as it stands now.
        pages().setPage(CurrentPage());
    } catch (const DbError&) {
        // The list stays as it was; the next command reads it again.
    }
    // Runs after the reread whether it succeeded or failed.
    pager_->showPage();
}

bool TfrmqiKan::own(const std::function<void()>& work) {
    // The Quiet guard lasts until guarded returns, so the follower is quiet for the whole of work
    // and its error message.
    const ChangeFollower::Quiet quiet(*follower_);
    return dlgkit::guarded(this, work);
}
