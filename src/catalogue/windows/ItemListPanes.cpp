/*
 * Three panes that sit under a catalogue list's grid. StatsBar lays out caption and figure labels
 * and reads the filter's statistics through a StatsFetcher. It holds each request until the grid's
 * viewport has painted, or half a second after the listing, or the next event-loop turn when the
 * page cannot be drawn; a serial number lets only the newest request start. ItemTabs keeps a
 * borrowers DataSet and a history DataSet for the page's current row, folds the page's signals
 * into one zero-delay timer and reads only the tab that is shown. Pager makes the ListQuery on
 * first use and keeps the page label and buttons current.
 */
#include "catalogue/windows/ItemListPanes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include "catalogue/rules/ItemList.h"
#include "catalogue/storage/StatsFetcher.h"
#include "catalogue/windows/ItemListView.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Session.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

using ui::named;

namespace itemlistview {

StatsBar::StatsBar(const itemliststore::ListTable& table, bool titles, const QString& valueCaption, ListGrid* page, QWidget* window)
    : QObject(window), table_(table), window_(window), pageView_(page->viewport()) {
    // Paints of the viewport are the signal that a waiting request may begin.
    pageView_->installEventFilter(this);
    bar_ = named<QFrame>(nullptr, "Panel4");
    rows_ = figureLabel("Label4");
    copies_ = figureLabel("Label17");
    lent_ = figureLabel("Label9");
    remaining_ = figureLabel("Label12");
    // Without titles, titles_ stays nullptr, and every later loop skips null labels.
    if (titles) titles_ = figureLabel("Label14");
    value_ = figureLabel("Label7");
    // The disabled colour is the greyed look that setWaiting gives the old figures while new ones
    // are read.
    value_->setStyleSheet(QStringLiteral("QLabel { color: #FF0000; } QLabel:disabled { color: #A08080; }"));
    for (QLabel* l : {rows_, copies_, lent_, remaining_, titles_})
        if (l) l->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; } QLabel:disabled { color: #8080A0; }"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(6, 2, 6, 2);
    std::vector<std::pair<QString, QLabel*>> items = {{QStringLiteral("总行数："), rows_},
                                                      {QStringLiteral("馆藏总量："), copies_},
                                                      {QStringLiteral("借出数量："), lent_},
                                                      {QStringLiteral("剩余数量："), remaining_}};
    if (titles_) items.emplace_back(QStringLiteral("书籍种类:"), titles_);
    // With an empty caption, value_ is left out of the bar and the window places it through
    // valueFigure().
    if (!valueCaption.isEmpty()) items.emplace_back(valueCaption, value_);
    for (const auto& [caption, value] : items) {
        row->addWidget(new QLabel(caption));
        row->addWidget(value);
        row->addSpacing(14);
    }
    row->addStretch();
    // Both callbacks enable the labels again first; a result is shown, and a failure goes to
    // msg::error on window_.
    fetcher_ = std::make_unique<StatsFetcher>(
        [this](const itemliststore::Stats& s) {
            setWaiting(false);
            show(s);
        },
        [this](const QString& message) {
            setWaiting(false);
            msg::error(message, window_);
        });
}

StatsBar::~StatsBar() = default;

void StatsBar::request(const Connection& c, const itemliststore::Filter& items, bool oneToOne, const QString& kindColumns) {
    setWaiting(true);
    // Kept for requestAgain and for begin, which reads it when it hands the request to the
    // fetcher.
    last_ = Request{items, oneToOne, kindColumns};
    // The figures of an earlier listing are no longer wanted: their reading stops now, before
    // this listing's page is found.
    fetcher_->cancel();
    // Only the address of c is kept, so c must stay valid until begin or cancel clears waiting_.
    waiting_ = &c;
    // Example: requests 1 and 2 both come before any paint; the queued begin(1) finds serial_ at 2
    // and returns, and only request 2 is fetched.
    const quint64 serial = ++serial_;
    if (!pageCanBeDrawn()) {
        // A hidden or unexposed page will not paint, so the reading cannot wait for a paint.
        QTimer::singleShot(0, this, [this, serial] { begin(serial); });
        return;
    }
    // Counted from the first turn of the event loop after the listing (the page is found and
    // read before it), in case the page is never drawn.
    QMetaObject::invokeMethod(
        this, [this, serial] { QTimer::singleShot(500, this, [this, serial] { begin(serial); }); }, Qt::QueuedConnection);
}

void StatsBar::requestAgain(const Connection& c) {
    if (!last_) return;
    // A copy is needed because request assigns last_, and r's members are passed to it by
    // reference.
    const Request r = *last_;
    request(c, r.items, r.oneToOne, r.kindColumns);
}

void StatsBar::cancel() {
    // With waiting_ null, every begin already queued or timed returns without fetching.
    waiting_ = nullptr;
    fetcher_->cancel();
    setWaiting(false);
}

// Covers both phases: waiting for the page, and the fetcher's reading.
bool StatsBar::pending() const { return waiting_ || fetcher_->pending(); }

bool StatsBar::pageCanBeDrawn() const {
    const QWindow* w = pageView_->window()->windowHandle();
    // A window with no native handle yet also counts as not drawable.
    return pageView_->isVisible() && w && w->isExposed();
}

bool StatsBar::eventFilter(QObject* watched, QEvent* event) {
    // After the paint: the reading begins at the next turn of the event loop.
    if (watched == pageView_ && event->type() == QEvent::Paint && waiting_) {
        const quint64 serial = serial_;
        QMetaObject::invokeMethod(this, [this, serial] { begin(serial); }, Qt::QueuedConnection);
    }
    // Returns false so the paint still reaches the viewport.
    return false;
}

void StatsBar::begin(quint64 serial) {
    if (serial != serial_ || !waiting_) return;
    const Connection& c = *waiting_;
    // Cleared before handing over, so pending() then depends only on the fetcher.
    waiting_ = nullptr;
    fetcher_->request(c, table_, last_->items, last_->oneToOne, last_->kindColumns);
}

void StatsBar::setWaiting(bool waiting) {
    // Includes value_, which the styling loop in the constructor leaves out.
    for (QLabel* l : {rows_, copies_, lent_, remaining_, titles_, value_})
        if (l) l->setEnabled(!waiting);
}

void StatsBar::show(const itemliststore::Stats& s) {
    const itemlist::StatsTexts t = itemlist::statsTexts(s);
    rows_->setText(t.rows);
    copies_->setText(t.copies);
    lent_->setText(t.lent);
    remaining_->setText(t.remaining);
    if (titles_) titles_->setText(t.titles);
    value_->setText(t.value);
}

ItemTabs::ItemTabs(const itemliststore::ListTable& table, DataSet* page, QWidget* window)
    : QObject(window), table_(table), page_(page) {
    // Both DataSets are parented to the window, not to this object.
    borrowers_ = new DataSet(window);
    borrowers_->setObjectName(QStringLiteral("ADOQuery4"));
    history_ = new DataSet(window);
    history_->setObjectName(QStringLiteral("ADOQuery5"));
    borrowerGrid_ = named<ListGrid>(nullptr, "DBGridEh2");
    borrowerGrid_->setDataSet(borrowers_);
    borrowerGrid_->setColumns(table.borrowerColumns);
    auto* historyGrid = named<ListGrid>(nullptr, "DBGridEh3");
    historyGrid->setDataSet(history_);
    historyGrid->setColumns(table.historyColumns);
    for (ListGrid* g : {borrowerGrid_, historyGrid}) {
        colourFixedCells(g);
        g->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
        // Both grids count the number column and sum the price column to 2 decimals in their
        // footers.
        g->setFooterCount(table.number);
        g->setFooterSum(table.price, 2);
    }
    // The history grid also sums the fine column.
    historyGrid->setFooterSum(QStringLiteral("罚款金额"), 2);
    // The borrowers' tab leaves out what the list above already shows of the item; the
    // columns exist once the tab has rows to show, and keep their state afterwards.
    connect(borrowers_, &DataSet::opened, this, [this] {
        // Runs only on the first opening that leaves the set active; later openings keep whatever
        // column state the user set.
        if (borrowerColumnsSet_ || !borrowers_->isActive()) return;
        for (const QString& f : {table_.number, table_.title, table_.classCode}) borrowerGrid_->setColumnVisible(f, false);
        borrowerColumnsSet_ = true;
    });
    tabs_ = named<QTabWidget>(nullptr, "PageControl1");
    tabs_->addTab(borrowerGrid_, QStringLiteral("借阅人信息"));
    tabs_->addTab(historyGrid, QStringLiteral("借阅历史"));

    // A page step opens the page, moves to its first row and settles its state: the tabs are
    // read once, when the list has settled.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    // With a zero interval the timeout comes after the signals already pending, and each
    // rowChanged restarts the timer, so the currentChanged and stateChanged of one page step give
    // one update.
    settle_->setInterval(0);
    connect(settle_, &QTimer::timeout, this, &ItemTabs::update);
    connect(page_, &DataSet::currentChanged, this, &ItemTabs::rowChanged);
    connect(page_, &DataSet::stateChanged, this, &ItemTabs::rowChanged);
    connect(page_, &DataSet::opened, this, [this] {
        // A new result: the tabs are read again even for the same item (its loans may have changed).
        borrowersOf_ = historyOf_ = 0;
        rowChanged();
    });
    // A tab switch reads the newly shown tab for the current item.
    connect(tabs_, &QTabWidget::currentChanged, this, &ItemTabs::update);
}

void ItemTabs::setConnection(const Connection* c) {
    borrowers_->setConnection(c);
    history_->setConnection(c);
}

void ItemTabs::setEnabled(bool on) {
    enabled_ = on;
    rowChanged();
}

void ItemTabs::rowChanged() {
    // No item means: the tabs are off, the page is closed or empty, or its row is being edited.
    const bool none = !enabled_ || !page_->isActive() || page_->isEmpty() || page_->isEditing();
    if (none) {
        // No item: the tabs empty at once.
        settle_->stop();
        // Zeroed so that coming back to the same item reads the tabs again.
        borrowersOf_ = historyOf_ = 0;
        borrowers_->close();
        history_->close();
        return;
    }
    settle_->start();
}

void ItemTabs::update() {
    if (!enabled_ || !page_->isActive() || page_->isEmpty() || page_->isEditing()) return;
    const int item = page_->integer(QStringLiteral("ID"));
    const bool history = tabs_->currentIndex() == 1;
    // References, so the assignments below update the member for the matching tab.
    int& readFor = history ? historyOf_ : borrowersOf_;
    int& otherFor = history ? borrowersOf_ : historyOf_;
    // The tab not shown holds no other item's rows; it is read when it is shown.
    if (otherFor != item) {
        (history ? borrowers_ : history_)->close();
        // Example: the borrowers tab is shown for item 7 and history was read for item 5; history
        // is closed, historyOf_ becomes 0, and showing that tab later reads it for item 7.
        otherFor = 0;
    }
    // Already read for this item, so nothing is fetched.
    if (readFor == item) return;
    DataSet& ds = history ? *history_ : *borrowers_;
    try {
        if (history) itemliststore::openHistory(ds, table_, item);
        else itemliststore::openBorrowers(ds, table_, item);
        readFor = item;
    } catch (const DbError&) {
        // On a database error the tab is closed and its marker zeroed, so the next update tries
        // again; no message is shown.
        ds.close();
        readFor = 0;
    }
}

Pager::Pager(DataSet* page, ListGrid* grid, QLabel* label, QList<QPushButton*> buttons)
    : page_(page), grid_(grid), label_(label), buttons_(std::move(buttons)) {}

Pager::~Pager() = default;

ListQuery& Pager::query() {
    if (!query_) {
        // Made for the session's connection on first request, and the grid is given the new query.
        query_ = std::make_unique<ListQuery>(&app::session().connection(), page_);
        grid_->setListQuery(query_.get());
    }
    return *query_;
}

// The next query() makes a new ListQuery and hands it to the grid again.
void Pager::reset() { query_.reset(); }

// All three return 0 until the query is made.
int Pager::pageSize() const { return query_ ? query_->pageSize() : 0; }
int Pager::currentPage() const { return query_ ? query_->currentPage() : 0; }
int Pager::pageCount() const { return query_ ? query_->pageCount() : 0; }

void Pager::listed(int totalRows) {
    // itemlist::pagingEnabled decides from the total rows and the page size; the label is
    // refreshed either way.
    const bool paging = itemlist::pagingEnabled(totalRows, pageSize());
    for (QPushButton* b : buttons_) b->setEnabled(paging);
    showPage();
}

void Pager::showPage() { label_->setText(itemlist::pageLabel(currentPage(), pageCount())); }

bool Pager::go(QWidget* window, const std::function<void(ListQuery&)>& move) {
    bool done = false;
    try {
        // The destructor restores the cursor, also when move throws.
        WaitCursor wait;
        move(query());
        done = true;
    } catch (const DbError& e) {
        // Reported to the window; done stays false.
        msg::error(e.message(), window);
    }
    // The label is updated even after a failure, since the step may have moved part way.
    showPage();
    return done;
}

}  // namespace itemlistview
