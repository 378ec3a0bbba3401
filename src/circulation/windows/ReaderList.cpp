/*
 * Implements the reader list shared by the reader windows: a DataSet filled page by page by a
 * ListQuery on 读者资料, opened from a readerstore::Condition. The quick search, the card read, the
 * tree, 到期查询, 高级查询 and 显示全部 all end in load, which opens the query and remembers the condition.
 * The paging buttons and the follower's reload then work on that query, and withWholeResult
 * reopens the same condition without paging. connection() must run before the query is used,
 * because it rebuilds the query whenever the session's connection object changes.
 */
#include "circulation/windows/ReaderList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circulation/storage/ReaderTypeStore.h"
#include "circulation/windows/ReaderGrids.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/ListQuery.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "core/storage/SystemTableStore.h"
#include "shell/ChangeFollower.h"
#include "shell/Devices.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
// kAllReaders is matched in treeClick, and kNumber is the key column for locating and reading the
// current reader.
const QString kAllReaders = QStringLiteral("全部读者");
const QString kTypes = QStringLiteral("读者类型");
const QString kNumber = QStringLiteral("读者编号");
}  // namespace

ReaderListWindow::ReaderListWindow(const QString& layout, const QStringList& columns, const char* searchName,
                                   const char* cardName, bool cardAsPushButton, QWidget* parent)
    : FormDialog(parent), columns_(columns), layout_(layout) {
    readers_ = new DataSet(this);
    // A hidden list reads nothing at once (the counter announces a reader at each loan).
    follower_ = new ChangeFollower(
        this, [this](const changes::Change& c) { return c.kind == changes::Kind::Reader && readers_->isActive(); },
        [this](const changes::Change&) { reloadPage(); });
    readers_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(readers_);
    readergrids::showReaderColumns(grid_, columns);

    tree_ = ui::named<QTreeWidget>(this, "TreeView1");
    tree_->setHeaderHidden(true);
    tree_->setMaximumWidth(200);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { treeClick(i); });

    searchBox_ = ui::named<QLineEdit>(this, "Edit1");
    connect(searchBox_, &QLineEdit::returnPressed, this, &ReaderListWindow::search);
    byNumber_ = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("按读者编号"));
    byPinyin_ = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("按姓名拼音"));
    byName_ = ui::named<QRadioButton>(this, "RadioButton3", QStringLiteral("按读者姓名"));
    byNumber_->setChecked(true);
    fuzzy_ = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("模糊查询"));
    fuzzy_->setChecked(true);
    // The search glyph is always a tool button. The card button is a captioned push button or an
    // icon tool button; both are kept as QAbstractButton, so one connection serves either.
    auto* glyph = ui::named<QToolButton>(this, searchName);
    glyph->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    glyph->setToolTip(QStringLiteral("查询"));
    searchButton_ = glyph;
    connect(searchButton_, &QAbstractButton::clicked, this, &ReaderListWindow::search);
    if (cardAsPushButton) {
        cardButton_ = ui::named<QPushButton>(this, cardName, QStringLiteral("读卡"));
    } else {
        auto* b = ui::named<QToolButton>(this, cardName);
        b->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        b->setToolTip(QStringLiteral("读卡"));
        cardButton_ = b;
    }
    connect(cardButton_, &QAbstractButton::clicked, this, &ReaderListWindow::cardRead);

    connect(toolButton("SpeedButton13", QStringLiteral("设置列选")), &QToolButton::clicked, this, &ReaderListWindow::chooseColumns);
    connect(toolButton("SpeedButton19", QStringLiteral("高级查询")), &QToolButton::clicked, this, &ReaderListWindow::advancedQuery);
    connect(toolButton("SpeedButton20", QStringLiteral("显示全部")), &QToolButton::clicked, this, &ReaderListWindow::showAll);
    connect(toolButton("SpeedButton23", QStringLiteral("报表打印")), &QToolButton::clicked, this, &ReaderListWindow::printReport);
    connect(toolButton("SpeedButton25", QStringLiteral("退出操作")), &QToolButton::clicked, this, &QDialog::reject);
    connect(toolButton("SpeedButton2", QStringLiteral("到期查询")), &QToolButton::clicked, this, [this] { showExpired(); });

    firstPage_ = ui::named<QPushButton>(this, "FirstPage", QStringLiteral("第一页"));
    priorPage_ = ui::named<QPushButton>(this, "PriorPage", QStringLiteral("上一页"));
    nextPage_ = ui::named<QPushButton>(this, "NextPage", QStringLiteral("下一页"));
    lastPage_ = ui::named<QPushButton>(this, "LastPage", QStringLiteral("最后一页"));
    pageLabel_ = ui::named<QLabel>(this, "PageLabel");
    rowsLabel_ = ui::named<QLabel>(this, "RowsLabel");
    // Each paging button runs this with its own ListQuery move. connection() comes first so the
    // query exists and is bound to the current connection. The labels are refreshed even when the
    // move failed.
    auto page = [this](void (ListQuery::*move)()) {
        try {
            connection();
            (query_.get()->*move)();
        } catch (const DbError& e) {
            msg::error(e.message(), this);
        }
        showPage();
    };
    connect(firstPage_, &QPushButton::clicked, this, [page] { page(&ListQuery::first); });
    connect(priorPage_, &QPushButton::clicked, this, [page] { page(&ListQuery::prior); });
    connect(nextPage_, &QPushButton::clicked, this, [page] { page(&ListQuery::next); });
    connect(lastPage_, &QPushButton::clicked, this, [page] { page(&ListQuery::last); });
    // With auto-default off, Enter in the dialog does not press a paging button.
    for (QPushButton* b : {firstPage_, priorPage_, nextPage_, lastPage_}) b->setAutoDefault(false);
    // Creates the query before the first showPage and before any click can reach query_.
    connection();
    showPage();
}

ReaderListWindow::~ReaderListWindow() = default;

Connection& ReaderListWindow::connection() {
    Connection& c = app::session().connection();
    // Returns early only while the same connection object is followed and a query exists.
    // Otherwise the follower, the data set, a new ListQuery and the grid are all rebound to the
    // session's current connection.
    if (followed_ == &c && query_) return c;
    follower_->follow(c);
    followed_ = &c;
    readers_->setConnection(&c);
    query_ = std::make_unique<ListQuery>(&c, readers_);
    grid_->setListQuery(query_.get());
    return c;
}

void ReaderListWindow::reloadPage() {
    // No reload before a query exists or while a row is being edited.
    if (!query_ || readers_->isEditing()) return;
    follower_->listed();
    const QString current = currentNumber();
    const int row = readers_->recNo();
    try {
        query_->reload();
        // The reader that was current is found again on the reloaded page. If it is gone, the same
        // row index is used, capped at the last row: standing on row 5 of a page that now holds 5
        // rows moves to row 4.
        if (current.isEmpty() || !readers_->locate(kNumber, current)) readers_->moveTo(std::min(row, readers_->recordCount() - 1));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    showPage();
}

QString ReaderListWindow::currentNumber() const {
    // Empty when no list is open or no row is current.
    if (!readers_->isActive() || readers_->recNo() < 0) return {};
    return readers_->text(kNumber);
}

void ReaderListWindow::showReader(const QString& number) {
    // Only searches the page that is loaded, and does nothing while a row is being edited.
    if (!number.isEmpty() && readers_->isActive() && !readers_->isEditing()) readers_->locate(kNumber, number);
}

QToolButton* ReaderListWindow::toolButton(const char* name, const QString& text) {
    auto* b = ui::named<QToolButton>(this, name, text);
    b->setAutoRaise(true);
    return b;
}

QHBoxLayout* ReaderListWindow::searchBar() {
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询内容：")));
    bar->addWidget(searchBox_, 1);
    bar->addWidget(searchButton_);
    bar->addWidget(cardButton_);
    bar->addWidget(byNumber_);
    bar->addWidget(byPinyin_);
    bar->addWidget(byName_);
    bar->addWidget(fuzzy_);
    return bar;
}

QHBoxLayout* ReaderListWindow::pageBar() {
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {firstPage_, priorPage_, nextPage_, lastPage_}) bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(pageLabel_);
    bar->addSpacing(12);
    bar->addWidget(rowsLabel_);
    bar->addStretch();
    return bar;
}

void ReaderListWindow::layOut(std::initializer_list<const char*> tools, QWidget* below) {
    auto* toolRow = new QHBoxLayout;
    // The flat buttons side by side, as on a tool bar: the row leaves room on a 1024-wide
    // screen for the frame a window manager draws around the window.
    toolRow->setSpacing(0);
    // Buttons are placed in the order named; a name with no matching QToolButton child is skipped.
    for (const char* name : tools)
        if (auto* b = findChild<QToolButton*>(QLatin1String(name))) toolRow->addWidget(b);
    toolRow->addStretch();
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(searchBar());
    listLayout->addWidget(grid_, 1);
    listLayout->addLayout(pageBar());
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(list);
    // With a lower widget the list takes 3 parts of the height and the lower widget 2; without one
    // the splitter holds the list alone.
    if (below) {
        right->addWidget(below);
        right->setStretchFactor(0, 3);
        right->setStretchFactor(1, 2);
    }
    auto* middle = new QSplitter(Qt::Horizontal);
    middle->addWidget(tree_);
    middle->addWidget(right);
    middle->setStretchFactor(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolRow);
    main->addWidget(middle, 1);
}

void ReaderListWindow::showPage() {
    const int pages = query_ ? query_->pageCount() : 0;
    // The ternary never touches a null query_, because pages is 0 then. With no pages the label
    // reads "1/0"; on page 2 of 3 it reads "2/3".
    pageLabel_->setText(QStringLiteral("页数：%1/%2").arg(pages == 0 ? 1 : query_->currentPage()).arg(pages));
    rowsLabel_->setText(QStringLiteral("总行数：%1").arg(query_ ? query_->totalRows() : 0));
    // Paging is enabled only when there is more than one page.
    for (QPushButton* b : {firstPage_, priorPage_, nextPage_, lastPage_}) b->setEnabled(pages > 1);
}

void ReaderListWindow::showCommon() {
    readergrids::titleDepartment(grid_);
    grid_->loadLayout(layout_);
    rebuildTree();
    searchBox_->clear();
    searchBox_->setFocus();
}

void ReaderListWindow::reloadIfStale() { follower_->shown(); }

bool ReaderListWindow::showCondition(const readerstore::Condition& c) { return load(c, false); }

// quiet suppresses only the error box; the return value still reports the failure.
bool ReaderListWindow::load(const readerstore::Condition& c, bool quiet) {
    bool ok = true;
    try {
        const Connection& db = connection();
        // An edit in progress is posted before the source changes.
        if (readers_->isEditing()) readers_->post();
        // Rows per page: 分页记录, as the book list reads it.
        const int size = systemtablestore::readParameters(db).pageSize.trimmed().toInt();
        query_->setSource(QStringLiteral("读者资料"), {}, c.where, c.params);
        // A blank, non-numeric, zero or negative 分页记录 gives 100 rows per page; " 50 " gives 50.
        query_->setPageSize(size > 0 ? size : 100);
        query_->open();
        // condition_ changes only after the open succeeds, so reloads and prints use the last
        // condition that actually opened.
        condition_ = c;
        follower_->listed();
    } catch (const DbError& e) {
        // The pages keep coming from the condition shown.
        try {
            // Puts the source back to the condition still shown so paging keeps working. An error
            // here is dropped, so the first error's message is the one reported.
            query_->setSource(QStringLiteral("读者资料"), {}, condition_.where, condition_.params);
        } catch (const DbError&) {
        }
        if (!quiet) msg::error(e.message(), this);
        ok = false;
    }
    showPage();
    return ok;
}

void ReaderListWindow::showAll() { showCondition({}); }

void ReaderListWindow::search() {
    // Whitespace-only input is refused before any query.
    if (searchBox_->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        searchBox_->setFocus();
        return;
    }
    // 按姓名拼音 is checked first, then 按读者姓名; 读者编号 is used when neither is checked. The untrimmed text
    // is passed on.
    const auto field = byPinyin_->isChecked() ? readerstore::SearchField::Pinyin
                       : byName_->isChecked() ? readerstore::SearchField::Name
                                              : readerstore::SearchField::Number;
    showCondition(readerstore::search(field, fuzzy_->isChecked(), searchBox_->text()));
}

void ReaderListWindow::cardRead() {
    QByteArray number;
    // Any nonzero result from the reader counts as failure; the bytes read are decoded with
    // fromGbk.
    if (devices::cardReader()->Read(2, &number) != 0) {
        msg::error(QStringLiteral("初始化失败！"), this);
        return;
    }
    searchBox_->setText(fromGbk(number));
    // search() repeats the empty check, so a blank card number only brings its warning.
    search();
}

// A null day means today.
void ReaderListWindow::showExpired(const Day& day) { showCondition(readerstore::expiredOn(day.isNull() ? Day::today() : day)); }

void ReaderListWindow::advancedQuery() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("读者资料"); });
    // The condition is applied only when the builder reports Ok.
    if (f->Ok) showCondition(readerstore::builderCondition(f->Condition.sql, f->Condition.params));
}

void ReaderListWindow::chooseColumns() { ::chooseColumns(grid_, layout_); }

void ReaderListWindow::withWholeResult(const std::function<void(ListGrid*)>& f) {
    // Builds a temporary data set and grid with the list's columns and opens every row of
    // condition_ into it. The grid copies the visible grid's column states so the output matches
    // what is shown. Both are destroyed when this returns, so f must not keep the grid.
    DataSet all(&connection());
    ListGrid grid;
    grid.setDataSet(&all);
    readergrids::showReaderColumns(&grid, columns_);
    try {
        readerstore::openWhole(all, condition_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    grid.applyColumnStates(grid_->columnStates());
    f(&grid);
}

void ReaderListWindow::printReport() {
    withWholeResult([this](ListGrid* g) { printGrid(g, QStringLiteral("读者资料报表"), this); });
}

void ReaderListWindow::rebuildTree() {
    tree_->clear();
    // The top-level order is fixed: 0 全部读者, 1 the types, 2 the departments. treeClick relies on
    // index 1 meaning types.
    new QTreeWidgetItem(tree_, {kAllReaders});
    auto* types = new QTreeWidgetItem(tree_, {kTypes});
    // The department node is titled from the settings, like the grid's department column.
    auto* departments = new QTreeWidgetItem(tree_, {app::settings()->BranchGroupLabel});
    try {
        const Connection& c = connection();
        for (const QString& t : readertypestore::names(c, true)) new QTreeWidgetItem(types, {t});
        for (const QString& d : readertypestore::departmentsByName(c)) new QTreeWidgetItem(departments, {d});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    tree_->expandAll();
}

void ReaderListWindow::treeClick(QTreeWidgetItem* item) {
    if (!item) return;
    QTreeWidgetItem* parent = item->parent();
    readerstore::Condition c;
    // Among top-level nodes only 全部读者 loads a list, with a default condition; clicks on the two
    // group headers do nothing.
    if (!parent) {
        if (item->text(0) != kAllReaders) return;
    } else if (tree_->indexOfTopLevelItem(parent) == 1) {
        c = readerstore::byType(item->text(0));
    } else {
        // Any child not under the types node is treated as a department.
        c = readerstore::byDepartment(item->text(0));
    }
    load(c, true);  // a click that fails leaves the list as it was, without a message
}
