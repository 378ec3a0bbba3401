// What a librarian waits for in 书籍资料管理 over a large realistic library (1,000,000 books, or
// the size LIBRARY_BENCH_BOOKS chooses: BigLibrary.h), each step timed
// until the grid has painted its result: a new window opened from its entry (until its first
// page is painted), the open window shown again (until its first page is painted, and until the
// statistics bar is complete), the first, last, next and previous page (the next and previous
// from the middle page), a title click on the middle page, a class of the tree, and the quick
// search by number and by a part of the title (a rare and a common word of three or more
// characters, a common and a rare word of two, one character), whose hits are marked; each
// word's hits are counted (untimed) and named beside its figures. On the library's
// common-parts copy (LIBRARY_BENCH_PARTS=common, BigLibrary.h) two common parts, 懂 of the
// titles and A of the pinyin, are searched with the statistics bar running, quiet and under a
// load of busy loops, beside the same step by the plain scan.
// Each figure stands beside its floor measured in the same repetition: the statements the step
// ran, replayed alone in the engine on a connection of their own, plus a bare Qt table painting
// the same page; for the new window, a new bare window with a table reading and painting the
// same page. The memory of the open list is measured in fresh processes.
//
// Painting is timed on the platform QT_QPA_PLATFORM names (offscreen when unset; the offscreen
// platform paints less than an X server: `scripts/bench.sh --xvfb` runs the benchmarks on a
// virtual X server), and the table names it beside every painted figure.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "catalogue/windows/bookDlg.h"
#include "catalogue/storage/BookListStore.h"
#include "core/App.h"
#include "core/Registry.h"
#include "catalogue/CatalogueEntries.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "shell/ListGrid.h"
#include "core/Settings.h"
#include "shell/dmdal.h"

namespace {

constexpr int kPageSize = 100;
// Words of the generated titles (hits at 1,000,000 books): a rare word of five characters (a few
// dozen), a word of three in about 3% of the books, the most common word of two characters
// (about a tenth), a rare word of two (a few dozen) and one character.
const QString kRareWord = QStringLiteral("景德镇陶瓷");
const QString kCommonWord = QStringLiteral("计算机");
const QString kShortWord = QStringLiteral("中国");
const QString kRareShortWord = QStringLiteral("昆曲");
const QString kOneChar = QStringLiteral("梦");

const Connection& db() {
    if (!dm) {
        biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE));
        dm->ADOConnection1.exec("update [参数设置] set [分页记录]=?", {kPageSize});
        app::settings().readLoginValues(&dm->ADOConnection1);
    }
    return dm->ADOConnection1;
}

Tfrmbook* listWindow = nullptr;  // the list the steps are timed on, made at the first step

Tfrmbook& window() {
    if (!listWindow) {
        db();
        listWindow = new Tfrmbook;
        listWindow->resize(1280, 800);
        listWindow->show();  // the first showing
        QApplication::processEvents();
    }
    return *listWindow;
}

template <class T>
T* child(const char* name) {
    T* c = window().findChild<T*>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "bench: no %s in the book list\n", name);
        std::abort();
    }
    return c;
}

ListGrid* grid() { return child<ListGrid>("DBGridEh1"); }

benchkit::Engine& engine() {
    static benchkit::Engine e(biglibrary::databaseFile());
    return e;
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

#define REPEATED_TIMES(b, n)                                                                                   \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(n)              \
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true)
#define REPEATED(b) REPEATED_TIMES(b, 7)

const QString kSqlAndPaint = QStringLiteral("the same SQL alone + a bare table painting the page");
const QString kNewBareWindow = QStringLiteral("a new bare window with a table, the same page read and painted");
const QString kStatsSql = QStringLiteral("the statistics' SQL alone");  // the whole collection's: one kept row

benchkit::Figure& figure(const QString& name, const QString& target, double targetMs, const QString& floorIs) {
    benchkit::Figure& f = benchkit::figure(name);
    f.target = target;
    f.targetValue = targetMs;
    f.floorIs = floorIs;
    f.painted = floorIs == kSqlAndPaint || floorIs == kNewBareWindow;
    return f;
}

// One painted step of the window per repetition, beside its floor.
template <class Prepare, class Step>
void paintedStep(benchmark::State& state, benchkit::Figure& fig, Prepare prepare, Step step) {
    benchkit::paintedStep(state, fig, db(), engine(), grid(), prepare, step);
}

bool statsComplete() {
    static const QRegularExpression digits(QStringLiteral("\\d"));
    return child<QLabel>("Label14")->text().contains(digits);
}

void clearStats() {
    for (const char* l : {"Label4", "Label17", "Label9", "Label12", "Label14", "Label7"}) child<QLabel>(l)->clear();
}

// Handles events until the statistics bar shows every figure (and has painted them), waiting
// for them as the window's event loop does: asleep between events (a timed processEvents
// returns at once when none waits, and its loop would take a processor from the workers).
void waitForStats() {
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(20);
    while (!statsComplete() && t.elapsed() < 120000) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

// `floorOf` gives the floor's statements of a listing's page from the step's (unchanged where
// empty).
using FloorOf = std::function<QStringList(const QStringList&)>;

// The statements of the statistics of `filter`, captured as the worker runs them.
QStringList statsStatements(const bookliststore::Filter& filter) {
    benchkit::Capture capture(db());
    bookliststore::readStats(db(), filter.classRange ? filter : bookliststore::Filter{bookliststore::keepKeys(db(), filter.where), false},
                             app::settings()->OneToOne == 1, app::settings()->KindColumns);
    return capture.statements();
}

// One repetition of a listing step beside its floors (listingStep).
template <class Prepare, class Step>
void listingOnce(benchkit::Figure& page, benchkit::Figure* stats, Prepare prepare, Step step, const QStringList& statsSql,
                 const FloorOf& floorOf) {
    prepare();
    QStringList sql;
    {
        benchkit::Capture capture(db());
        step();
        waitForStats();
        sql = capture.statements();
    }
    prepare();
    clearStats();
    const double c0 = benchkit::cpuMs();
    QElapsedTimer t;
    t.start();
    benchkit::PaintWatch watch(grid()->viewport());
    step();
    QApplication::processEvents();
    if (!watch.painted()) grid()->viewport()->repaint();
    const double painted = watch.drawnMs();
    page.cpu.push_back(benchkit::cpuMs() - c0);
    page.painted = true;
    waitForStats();
    const double complete = t.nsecsElapsed() / 1e6;
    if (stats) stats->cpu.push_back(benchkit::cpuMs() - c0);
    page.values.push_back(painted);
    prepare();  // the floor starts where the step started (a mark already set costs no write)
    // The keys the step keeps of its condition (a table of the connection) are the step's own
    // work, and the floor's marks and page read them: the floor fills them too, else it
    // would read the keys an earlier step left on the floor's connection.
    QStringList pageSql = sql;
    for (const QString& s : statsSql)
        if (!s.contains(QStringLiteral("temp."), Qt::CaseInsensitive) && !s.startsWith(QStringLiteral("create temp table"), Qt::CaseInsensitive))
            pageSql.removeOne(s);
    if (floorOf) pageSql = floorOf(pageSql);
    double f0 = benchkit::cpuMs();
    const double sqlMs = engine().run(pageSql);
    const double sqlCpu = benchkit::cpuMs() - f0;
    const double paintMs = benchkit::barePaintOf(grid());  // filled untimed, the paint alone timed
    page.floors.push_back(sqlMs + paintMs);
    page.floorCpu.push_back(sqlCpu + paintMs);
    if (stats) {
        stats->values.push_back(complete);
        f0 = benchkit::cpuMs();
        stats->floors.push_back(engine().run(statsSql));
        stats->floorCpu.push_back(benchkit::cpuMs() - f0);
    }
}

// A step that lists books anew (the opening, a search): timed until the first page is painted
// and until the statistics bar is complete. The floors: the statements without those of the
// statistics but with the keys kept (and a bare table painting the page), and the statements
// of the statistics.
template <class Prepare, class Step>
void listingStep(benchmark::State& state, benchkit::Figure& page, benchkit::Figure* stats, Prepare prepare, Step step,
                 const bookliststore::Filter& filter, const FloorOf& floorOf = {}) {
    const QStringList statsSql = statsStatements(filter);
    for (auto _ : state) {
        listingOnce(page, stats, prepare, step, statsSql, floorOf);
        state.SetIterationTime(page.values.back() / 1000.0);
        state.counters["rows"] = window().TotalRows();
    }
}

// The first page as a list of all books shows it (untimed here; the floor of a new window
// reads it inside its time): the list's columns, in the order of the key.
QVector<QStringList> firstPageRows() {
    DataSet ds(&dm->ADOConnection1);
    ds.open(QStringLiteral("select [%1] from [书籍资料] order by [ID] limit %2")
                .arg(biglibrary::bookListColumns().join(QStringLiteral("],[")))
                .arg(kPageSize));
    QVector<QStringList> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList r;
        for (const QString& f : biglibrary::bookListColumns()) r << asText(ds.value(f));
        rows << r;
    }
    return rows;
}

// The window the entry made, when one is open: closed and deleted (untimed), its statistics
// bar left to finish first, so that the entry makes the next one anew.
void closeEntryWindow() {
    Tfrmbook* w = windows::existing<Tfrmbook>();
    if (!w) return;
    QElapsedTimer t;
    t.start();
    while (w->statisticsPending() && t.elapsed() < 120000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    w->close();
    delete w;
    QApplication::processEvents();
}

// The grid of the window the entry made, when `v` is its viewport and it holds a page.
bool entryWindowPage(QWidget* v) {
    Tfrmbook* w = windows::existing<Tfrmbook>();
    if (!w || v->window() != w) return false;
    auto* g = qobject_cast<ListGrid*>(v->parentWidget());
    return g && g->viewport() == v && g->objectName() == QLatin1String("DBGridEh1") && g->dataSet() && g->dataSet()->recordCount() > 0;
}

// 书籍资料管理 from its entry of the main window ("actBookMan") when no such window is open:
// the window made, shown as the entry shows it (modal: its loop here is a runner that waits
// for the paint), its tree, page size, count and first page read, until the grid has painted
// that page. Each repetition closes the window first (untimed).
void BM_BookListNew(benchmark::State& state) {
    db();
    static const bool registered = [] {
        catalogue::registerEntries();
        return true;
    }();
    (void)registered;
    benchkit::Figure& page = figure(QStringLiteral("书籍资料管理 opened anew from its entry until its first page is painted"),
                                    QStringLiteral("≤ 50 ms"), 50, kNewBareWindow);
    for (auto _ : state) {
        closeEntryWindow();
        double ms = -1;
        QSize size;
        const double c0 = benchkit::cpuMs();
        benchkit::FirstPaint painted(entryWindowPage);
        {
            registry::Scoped<windows::ModalRunner> modal(windows::modalRunner([&](QDialog* d) {
                ms = painted.wait();
                size = d->size();
            }));
            if (!entries::open(QStringLiteral("actBookMan"))) state.SkipWithError("no entry actBookMan");
        }
        page.cpu.push_back(benchkit::cpuMs() - c0);
        if (ms < 0) state.SkipWithError("the new window painted no page");
        page.values.push_back(ms);
        state.SetIterationTime(std::max(ms, 0.0) / 1000.0);
        const double f0 = benchkit::cpuMs();
        page.floors.push_back(benchkit::bareWindowOpened(size, biglibrary::bookListColumns(), firstPageRows));
        page.floorCpu.push_back(benchkit::cpuMs() - f0);
    }
    closeEntryWindow();
}
REPEATED(BM_BookListNew);

// The open window shown again: tree, page size, statistics, count and first page, current
// book's tabs.
void BM_BookListOpened(benchmark::State& state) {
    Tfrmbook& w = window();
    benchkit::Figure& page = figure(QStringLiteral("书籍资料管理 already open, shown again until its first page is painted"), QStringLiteral("≤ 50 ms"),
                                    50, kSqlAndPaint);
    benchkit::Figure& stats = figure(QStringLiteral("statistics bar complete (whole collection), from the showing again"),
                                     QStringLiteral("≤ 100 ms"), 100, kStatsSql);
    listingStep(state, page, &stats, [] {}, [&] { w.FormShow(); }, bookliststore::Filter{});
    // Beside it, what the bar waited for before the database kept the figures: the same
    // figures counted over every book, the statements alone.
    static const QStringList counting = [] {
        benchkit::Capture capture(db());
        itemliststore::countStats(db(), itemliststore::books(), {}, app::settings()->OneToOne == 1, app::settings()->KindColumns);
        return capture.statements();
    }();
    figure(QStringLiteral("the same figures counted over every book (kept figures not read), SQL alone"), {}, 0, {})
        .values.push_back(engine().run(counting));
    // And what the opening counted before it read the kept number of books.
    figure(QStringLiteral("the count of every book the opening ran before (kept number not read), SQL alone"), {}, 0, {})
        .values.push_back(engine().run({QStringLiteral("select count(*) from [书籍资料]")}));
}
REPEATED(BM_BookListOpened);

// A page of the window by its buttons: the first (from the last) and the last (from the first),
// the next and the previous page from the middle page of the list.
// The middle page (untimed): reached by its number, as the pages read a page far from the one
// shown, and left at once after a step (the step's neighbour is one page away).
void toMiddle(Tfrmbook& w) {
    const int middle = (w.PageCount() + 1) / 2;
    if (w.CurrentPage() == middle) return;
    ListQuery* pages = grid()->listQuery();
    if (!pages) {
        std::fprintf(stderr, "bench: the book list reads no pages\n");
        std::abort();
    }
    pages->setPage(middle);
}

void BM_PageFirst(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    paintedStep(state, figure(QStringLiteral("page step painted: first page"), QStringLiteral("≤ 15 ms"), 15, kSqlAndPaint),
                [&] { w.lastPage(); }, [&] { w.firstPage(); });
}
REPEATED(BM_PageFirst);

void BM_PageLast(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    paintedStep(state, figure(QStringLiteral("page step painted: last page"), QStringLiteral("≤ 15 ms"), 15, kSqlAndPaint),
                [&] { w.firstPage(); }, [&] { w.lastPage(); });
}
REPEATED(BM_PageLast);

void BM_PageNextInMiddle(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    paintedStep(state, figure(QStringLiteral("page step painted: next page from the middle page"), QStringLiteral("≤ 15 ms"), 15, kSqlAndPaint),
                [&] { toMiddle(w); }, [&] { w.nextPage(); });
}
REPEATED(BM_PageNextInMiddle);

void BM_PagePriorInMiddle(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    paintedStep(state, figure(QStringLiteral("page step painted: previous page from the middle page"), QStringLiteral("≤ 15 ms"), 15, kSqlAndPaint),
                [&] { toMiddle(w); }, [&] { w.priorPage(); });
}
REPEATED(BM_PagePriorInMiddle);

// A title click on the middle page (书籍名称, toggling ascending and descending).
void BM_TitleClick(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    toMiddle(w);
    paintedStep(state, figure(QStringLiteral("title click (书籍名称) on the middle page, painted"), QStringLiteral("≤ 10 ms"), 10, kSqlAndPaint),
                [] {}, [&] { grid()->titleClick(QStringLiteral("书籍名称")); });
}
REPEATED(BM_TitleClick);

// A class of the tree: TP and the classes below it.
void BM_TreeClass(benchmark::State& state) {
    Tfrmbook& w = window();
    QTreeWidget* tree = child<QTreeWidget>("TreeView1");
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !node; ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        for (int k = 0; k < top->childCount() && !node; ++k)
            if (top->child(k)->text(0).startsWith(QStringLiteral("T*")))
                for (int j = 0; j < top->child(k)->childCount() && !node; ++j)
                    if (top->child(k)->child(j)->text(0).startsWith(QStringLiteral("TP*"))) node = top->child(k)->child(j);
    }
    const bookliststore::Filter tp = bookliststore::classCondition(QStringLiteral("TP"), db().dialect());
    benchkit::Figure& page = figure(QStringLiteral("a class of the tree (TP), first page painted"), {}, 0, kSqlAndPaint);
    benchkit::Figure& stats = figure(QStringLiteral("a class of the tree (TP), statistics bar complete"), {}, 0, kStatsSql);
    listingStep(state, page, &stats, [] {},
                [&] {
                    if (node) w.TreeView1Click(node);
                    else w.elseFind(tp);
                },
                tp);
}
REPEATED(BM_TreeClass);

void quick(const char* by, bool fuzzy, const QString& text) {
    child<QRadioButton>(by)->setChecked(true);
    child<QCheckBox>("CheckBox1")->setChecked(fuzzy);
    child<QLineEdit>("Edit1")->setText(text);
    window().quickSearch();
}

// Takes the marks of a search off again (untimed): those of the books of `where`, after every
// mark at the first call (marks an earlier run may have left).
void unmark(const query::SqlCondition& where) {
    static bool once = [] {
        db().exec(QStringLiteral("delete from [书籍选中]"));
        return true;
    }();
    (void)once;
    db().exec(QStringLiteral("delete from [书籍选中] where [ID] in (select [ID] from [书籍资料] where %1)").arg(where.sql), where.params);
}

// The quick search by a whole book number ("模糊查询" off): marks, statistics, count, page.
void BM_QuickSearchNumber(benchmark::State& state) {
    int n = 123457;
    const QString number = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    listingStep(state, figure(QStringLiteral("quick search 按书籍编号 (whole number), painted"), {}, 0, kSqlAndPaint), nullptr, [] {},
                [&] { quick("RadioButton1", false, number); },
                bookliststore::Filter{bookliststore::quickSearch(db(), bookliststore::SearchBy::Number, number, false), false});
}
REPEATED(BM_QuickSearchNumber);

// The quick search by a part of the title ("模糊查询" on, the default); its hits are marked
// (the marks of the previous repetition are taken off first, untimed).
// The books whose title holds `word` (the plain substring test, untimed).
// The quick search's columns of a part: the button, its caption, the column.
struct Searched {
    bookliststore::SearchBy by;
    const char* button;
    QString caption, column;
};
const Searched kByTitle{bookliststore::SearchBy::Title, "RadioButton3", QStringLiteral("按书籍名称"), QStringLiteral("书籍名称")};
const Searched kByNumber{bookliststore::SearchBy::Number, "RadioButton1", QStringLiteral("按书籍编号"), QStringLiteral("书籍编号")};
const Searched kByPinyin{bookliststore::SearchBy::Pinyin, "RadioButton2", QStringLiteral("按书名拼音"), QStringLiteral("拼音")};

qint64 hitsOf(const QString& word, const Searched& on = kByTitle) {
    // Latin letters in either case, as the search finds them.
    return db().scalar(QStringLiteral("select count(*) from [书籍资料] where instr(lower([%1]),lower(?))>0").arg(on.column), {word}).toLongLong();
}

// `what` names the word; its hits in the library are counted and named beside it.
void partSearch(benchmark::State& state, const Searched& on, const QString& word, const QString& what, const QString& target,
                double targetMs, const QString& statsTarget = {}, double statsTargetMs = 0) {
    const bookliststore::Filter hits{bookliststore::quickSearch(db(), on.by, word, true), false};
    const QString named = QStringLiteral("%1 (%2), %3 hits in %4 books").arg(what, word).arg(hitsOf(word, on)).arg(biglibrary::size().books);
    benchkit::Figure& page = figure(QStringLiteral("quick search %1 模糊, %2, hits marked, page painted").arg(on.caption, named), target, targetMs, kSqlAndPaint);
    benchkit::Figure& stats =
        figure(QStringLiteral("quick search %1 模糊, %2, statistics complete").arg(on.caption, named), statsTarget, statsTargetMs, kStatsSql);
    listingStep(state, page, &stats, [&] { unmark(hits.where); }, [&] { quick(on.button, true, word); }, hits);
    unmark(hits.where);
}

// The floor of a part search against the plain scan: the same step as the scan takes it, the
// keys kept by the plain substring test over the column (the engine reads the narrowest index
// holding it), then the step's own marks, count and page, which read those keys either way;
// without the statements that choose the way.
const QString kScanAndPaint = QStringLiteral("the same step by the plain scan (keys by the substring test, same marks, count and page), "
                                             "SQL alone + a bare table painting the page");

FloorOf byTheScan(const Searched& on, const QString& word) {
    QStringList keep;
    {
        benchkit::Capture capture(db());
        bookliststore::keepKeys(db(), query::contains(QStringLiteral("[%1]").arg(on.column), word));
        keep = capture.statements();
    }
    return [keep](const QStringList& step) {
        static const QString kept = QStringLiteral("insert into temp.[书籍资料列表键]");
        qsizetype at = -1;
        for (qsizetype i = 0; i < step.size(); ++i)
            if (step[i].startsWith(kept)) at = i;
        if (at < 0) {
            std::fprintf(stderr, "bench: the search kept no keys\n");
            std::abort();
        }
        return keep + step.mid(at + 1);
    };
}

// A common part of one character in a column the quick search offers, against the scan.
void commonPartSearch(benchmark::State& state, const Searched& on, const QString& part) {
    const bookliststore::Filter hits{bookliststore::quickSearch(db(), on.by, part, true), false};
    const QString named = QStringLiteral("a common character (%1), %2 hits in %3 books").arg(part).arg(hitsOf(part, on)).arg(biglibrary::size().books);
    benchkit::Figure& page = figure(QStringLiteral("quick search %1 模糊, %2, hits marked, page painted").arg(on.caption, named),
                                    QStringLiteral("≤ the scan's floor"), 0, kScanAndPaint);
    benchkit::Figure& stats =
        figure(QStringLiteral("quick search %1 模糊, %2, statistics complete").arg(on.caption, named), {}, 0, kStatsSql);
    listingStep(state, page, &stats, [&] { unmark(hits.where); }, [&] { quick(on.button, true, part); }, hits, byTheScan(on, part));
    unmark(hits.where);
    benchkit::Figure& ratio = figure(QStringLiteral("quick search %1 模糊 %2: page painted / the scan's floor").arg(on.caption, part),
                                     QStringLiteral("≤ 1.1 (the scan, plus noise)"), 1.1, {});
    ratio.unit = QStringLiteral("×");
    if (!page.values.empty() && page.floors.back() > 0) ratio.values.push_back(page.values.back() / page.floors.back());
}

// The common parts of the library's common-parts copy (LIBRARY_BENCH_PARTS=common: a fifth of
// the titles hold 懂, a quarter of the pinyin A) with the statistics bar running: each
// repetition quiet, then under a load made on purpose (LIBRARY_BENCH_LOAD busy loops, 8
// unless set); the page drawn beside the same step by the plain scan, the bar complete beside
// its SQL alone (each floor under the same load), and the ratios of each repetition.
int busyLoops() {
    const int n = qEnvironmentVariableIntValue("LIBRARY_BENCH_LOAD");
    return n > 0 ? n : 8;
}

// Takes every mark off (untimed; the marks of a fifth of the books are many to find again).
void clearMarks() { db().exec(QStringLiteral("delete from [书籍选中]")); }

void commonPartBesideTheBar(benchmark::State& state, const Searched& on, const QString& part) {
    if (!biglibrary::commonParts()) {
        state.SkipWithError("on the library's common-parts copy only: LIBRARY_BENCH_PARTS=common");
        return;
    }
    const bookliststore::Filter hits{bookliststore::quickSearch(db(), on.by, part, true), false};
    const qint64 held = hitsOf(part, on);
    const QString named = QStringLiteral("%1 (%2 books, %3 %; %4)")
                              .arg(part)
                              .arg(held)
                              .arg(100.0 * double(held) / biglibrary::size().books, 0, 'f', 1)
                              .arg(hits.where.sql.contains(QStringLiteral(" match ")) ? QStringLiteral("the index chosen") : QStringLiteral("the scan chosen"));
    const QStringList statsSql = statsStatements(hits);
    const FloorOf scan = byTheScan(on, part);
    for (auto _ : state) {
        for (const int loops : {0, busyLoops()}) {
            const QString when = loops ? QStringLiteral("under %1 busy loops").arg(loops) : QStringLiteral("quiet");
            benchkit::Figure& page =
                figure(QStringLiteral("%1 模糊 %2, %3: page drawn, the statistics bar running").arg(on.caption, named, when),
                       QStringLiteral("≤ 1.1 × the scan's floor"), 0, kScanAndPaint);
            benchkit::Figure& stats = figure(QStringLiteral("%1 模糊 %2, %3: statistics bar complete").arg(on.caption, part, when), {}, 0, kStatsSql);
            benchkit::Figure& pageRatio =
                figure(QStringLiteral("%1 模糊 %2, %3: page drawn / the scan's floor").arg(on.caption, part, when), QStringLiteral("≤ 1.1"), 1.1, {});
            benchkit::Figure& statsRatio = figure(QStringLiteral("%1 模糊 %2, %3: statistics bar / its SQL alone").arg(on.caption, part, when), {}, 0, {});
            benchkit::Figure& load = figure(QStringLiteral("%1 模糊 %2, %3: load average (1 min) after the step").arg(on.caption, part, when), {}, 0, {});
            pageRatio.unit = statsRatio.unit = QStringLiteral("×");
            load.unit = {};
            {
                std::optional<benchkit::BusyLoops> busy;
                if (loops) busy.emplace(loops);
                listingOnce(page, &stats, clearMarks, [&] { quick(on.button, true, part); }, statsSql, scan);
            }
            pageRatio.values.push_back(page.values.back() / page.floors.back());
            statsRatio.values.push_back(stats.values.back() / stats.floors.back());
            load.values.push_back(benchkit::loadAverage().section(QLatin1Char(' '), 0, 0).toDouble());
            std::fprintf(stderr, "bench: %s %s: page %.0f ms (floor %.0f), bar %.0f ms (floor %.0f), load %s\n", qPrintable(part), qPrintable(when),
                         page.values.back(), page.floors.back(), stats.values.back(), stats.floors.back(), qPrintable(benchkit::loadAverage()));
            if (!loops) state.SetIterationTime(page.values.back() / 1000.0);
        }
    }
    clearMarks();
}

// The keys of a common part alone, found and kept as the quick search does (its choice of the
// index or the scan included), beside the same keys kept by the plain scan alone.
void commonPartKeys(benchmark::State& state, const Searched& on, const QString& part) {
    if (!biglibrary::commonParts()) {
        state.SkipWithError("on the library's common-parts copy only: LIBRARY_BENCH_PARTS=common");
        return;
    }
    benchkit::Figure& f = figure(QStringLiteral("%1 模糊 %2: keys found and kept as the quick search does").arg(on.caption, part), {}, 0,
                                 QStringLiteral("the same keys kept by the plain scan alone"));
    const auto ms = [](const std::function<void()>& run) {
        QElapsedTimer t;
        t.start();
        run();
        return t.nsecsElapsed() / 1e6;
    };
    bool viaIndex = false;
    for (auto _ : state) {
        f.values.push_back(ms([&] {
            const query::SqlCondition found = bookliststore::quickSearch(db(), on.by, part, true);
            viaIndex = found.sql.contains(QStringLiteral(" match "));
            bookliststore::keepKeys(db(), found);
        }));
        f.floors.push_back(ms([&] { bookliststore::keepKeys(db(), query::contains(QStringLiteral("[%1]").arg(on.column), part)); }));
        state.SetIterationTime(f.values.back() / 1000.0);
        state.counters["via_index"] = viaIndex ? 1 : 0;
    }
}

void BM_CommonTitlePartKeys(benchmark::State& state) { commonPartKeys(state, kByTitle, QStringLiteral("懂")); }
REPEATED(BM_CommonTitlePartKeys);

void BM_CommonPinyinPartKeys(benchmark::State& state) { commonPartKeys(state, kByPinyin, QStringLiteral("A")); }
REPEATED(BM_CommonPinyinPartKeys);

void BM_QuickSearchCommonTitlePartBesideTheBar(benchmark::State& state) { commonPartBesideTheBar(state, kByTitle, QStringLiteral("懂")); }
// Five repetitions: each one is four listings of a fifth of the books and their floors.
REPEATED_TIMES(BM_QuickSearchCommonTitlePartBesideTheBar, 5);

void BM_QuickSearchCommonPinyinPartBesideTheBar(benchmark::State& state) { commonPartBesideTheBar(state, kByPinyin, QStringLiteral("A")); }
REPEATED_TIMES(BM_QuickSearchCommonPinyinPartBesideTheBar, 5);

void titleSearch(benchmark::State& state, const QString& word, const QString& what, const QString& target, double targetMs,
                 const QString& statsTarget = {}, double statsTargetMs = 0) {
    partSearch(state, kByTitle, word, what, target, targetMs, statsTarget, statsTargetMs);
}

// A search with few hits: its page within 30 ms up to 1,000,000 books, 50 ms beyond.
QString fewHitsTarget() { return biglibrary::size().books > 1000000 ? QStringLiteral("≤ 50 ms") : QStringLiteral("≤ 30 ms"); }
double fewHitsTargetMs() { return biglibrary::size().books > 1000000 ? 50 : 30; }

void BM_QuickSearchRareTitleWord(benchmark::State& state) {
    titleSearch(state, kRareWord, QStringLiteral("a rare word of five characters"), fewHitsTarget(), fewHitsTargetMs());
}
REPEATED(BM_QuickSearchRareTitleWord);

void BM_QuickSearchCommonTitleWord(benchmark::State& state) {
    titleSearch(state, kCommonWord, QStringLiteral("a common word of three characters"), {}, 0);
}
REPEATED(BM_QuickSearchCommonTitleWord);

// Beside a two-character word's search, what it cost before the index of pairs: the plain
// substring test over every title, its keys read as a search keeps them, the statement alone.
void plainSubstringTest(const QString& word, const Searched& on = kByTitle) {
    figure(QStringLiteral("the plain substring test over every %1 for %2 (the search before the index of pairs), SQL alone").arg(on.column, word), {}, 0, {})
        .values.push_back(engine().run({on.by == bookliststore::SearchBy::Title
                                            ? QStringLiteral("select [ID] from [书籍资料] where instr([书籍名称],'%1')>0").arg(word)
                                            : QStringLiteral("select [ID] from [书籍资料] where [%1] like '%%2%'").arg(on.column, word)}));
}

// A part of a book number and a part of the pinyin initials (中国 and its neighbours).
void BM_QuickSearchNumberPart(benchmark::State& state) {
    partSearch(state, kByNumber, QStringLiteral("1234"), QStringLiteral("a part of a number"), fewHitsTarget(), fewHitsTargetMs());
    plainSubstringTest(QStringLiteral("1234"), kByNumber);
}
REPEATED(BM_QuickSearchNumberPart);

void BM_QuickSearchPinyinPart(benchmark::State& state) {
    partSearch(state, kByPinyin, QStringLiteral("zg"), QStringLiteral("a part of the pinyin"), {}, 0);
    plainSubstringTest(QStringLiteral("zg"), kByPinyin);
}
REPEATED(BM_QuickSearchPinyinPart);

// The most common two-character word: about a tenth of the books marked; the statistics bar
// within 500 ms after the page.
void BM_QuickSearchShortTitleWord(benchmark::State& state) {
    titleSearch(state, kShortWord, QStringLiteral("a common word of two characters"), QStringLiteral("≤ 300 ms"), 300,
                QStringLiteral("≤ 800 ms"), 800);
    plainSubstringTest(kShortWord);
}
REPEATED(BM_QuickSearchShortTitleWord);

// A rare two-character word: few hits.
void BM_QuickSearchRareShortTitleWord(benchmark::State& state) {
    titleSearch(state, kRareShortWord, QStringLiteral("a rare word of two characters"), fewHitsTarget(), fewHitsTargetMs());
    plainSubstringTest(kRareShortWord);
}
REPEATED(BM_QuickSearchRareShortTitleWord);

// One character.
void BM_QuickSearchOneCharacter(benchmark::State& state) {
    titleSearch(state, kOneChar, QStringLiteral("one character"), {}, 0);
    plainSubstringTest(kOneChar);
}
REPEATED(BM_QuickSearchOneCharacter);

// Common parts of one character in each column with a substring index, each beside the same
// step by the plain scan: a letter of the pinyin initials in about a tenth of the books (A) and
// in half (Z), a character of the titles in about a third (学), a digit of the numbers in about
// half (1). (The ISBN has no substring index: its search is the scan.)
void BM_QuickSearchCommonPinyinLetter(benchmark::State& state) { commonPartSearch(state, kByPinyin, QStringLiteral("A")); }
REPEATED(BM_QuickSearchCommonPinyinLetter);

void BM_QuickSearchHalfPinyinLetter(benchmark::State& state) { commonPartSearch(state, kByPinyin, QStringLiteral("Z")); }
REPEATED(BM_QuickSearchHalfPinyinLetter);

void BM_QuickSearchCommonTitleCharacter(benchmark::State& state) { commonPartSearch(state, kByTitle, QStringLiteral("学")); }
REPEATED(BM_QuickSearchCommonTitleCharacter);

void BM_QuickSearchCommonNumberDigit(benchmark::State& state) { commonPartSearch(state, kByNumber, QStringLiteral("1")); }
REPEATED(BM_QuickSearchCommonNumberDigit);

// ---- Memory, in fresh processes ----

// The list open in a process of its own; prints its peak and resident kB.
int probeListMemory() {
    Tfrmbook& w = window();
    w.FormShow();
    QApplication::processEvents();
    w.lastPage();
    w.firstPage();
    // Open means with its statistics bar, which another connection reads meanwhile.
    while (w.statisticsPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QApplication::processEvents();
    std::printf("%ld %ld\n", biglibrary::peakKb(), biglibrary::residentKb());
    std::fflush(stdout);
    std::_Exit(0);  // the list is left open, as the program leaves it until it ends
}

// The floor: a process with a bare table painting the same first page.
int probeBareMemory() {
    biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE));
    const QVector<QStringList> rows = firstPageRows();
    benchkit::BarePaint bare(1280, 800);
    bare.paint(biglibrary::bookListColumns(), rows);
    std::printf("%ld %ld\n", biglibrary::peakKb(), biglibrary::residentKb());
    return 0;
}

void BM_PeakMemoryListOpen(benchmark::State& state) {
    benchkit::Figure& f = figure(QStringLiteral("peak memory of a fresh process with 书籍资料管理 open"), {}, 0,
                                 QStringLiteral("a fresh process with a bare table of the first page"));
    f.unit = QStringLiteral("MB");
    for (auto _ : state) {
        const QList<QByteArray> list = benchkit::runSelf({QStringLiteral("--probe=list-memory")}).trimmed().split(' ');
        const QList<QByteArray> floor = benchkit::runSelf({QStringLiteral("--probe=bare-memory")}).trimmed().split(' ');
        f.values.push_back(list.value(0).toDouble() / 1024.0);
        f.floors.push_back(floor.value(0).toDouble() / 1024.0);
        state.SetIterationTime(0.001);
        state.counters["peak_MB"] = f.values.back();
    }
}
BENCHMARK(BM_PeakMemoryListOpen)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf);

// A probe named on the command line, run in this fresh process (-1: none).
int probe(const QStringList& args) {
    if (args.contains(QStringLiteral("--probe=list-memory"))) return probeListMemory();
    if (args.contains(QStringLiteral("--probe=bare-memory"))) return probeBareMemory();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    return benchkit::runMain(argc, argv, {.probe = probe, .open = [] { db(); }, .onBigLibrary = true, .close = [] {
        // The statistics worker stops before its connection's library goes away.
        delete listWindow;
        listWindow = nullptr;
    }});
}
