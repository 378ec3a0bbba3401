// What a librarian waits for in a list window over 1,000,000 realistic books: the first, a
// middle and the last page (by a jump and by the next/previous buttons), with and without a
// condition, and a title click; the memory of a 100,000-row page and of its export; and a
// sheet of barcode labels to PDF. Every page is loaded into a real grid and painted.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/ReportEngine.h"
#include "shell/dmdal.h"

namespace {

constexpr int kPageSize = 100;

// Opens the library's data module on the first call only, while dm is null; every later call
// returns that same connection, so every benchmark here shares one database.
const Connection& db() {
    if (!dm) biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE));
    return dm->ADOConnection1;
}

// Used as statistics over repetitions, so the vector must not be empty; with 9 or 5 repetitions it
// always has values.
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// A book list: the grid with its columns, over a page-wise query.
struct BookList {
    DataSet ds;
    ListQuery q;
    ListGrid grid;
    // The first page is opened and painted in the constructor, so each timed step begins from a
    // grid that already shows a page.
    explicit BookList(const QString& condition = {}, const Params& params = {}, const QStringList& columns = biglibrary::bookListColumns())
        : ds(&db()), q(&db(), &ds) {
        grid.setDataSet(&ds);
        grid.setListQuery(&q);
        grid.setFooterText("书籍编号", "本页合计");
        grid.setFooterCount("书籍名称");
        grid.setMoneyFormat("书籍价格", "￥");
        grid.setFooterSum("书籍价格", 2);
        grid.resize(1280, 800);
        grid.show();
        q.setSource("书籍资料", columns, condition, params);
        q.setPageSize(kPageSize);
        q.open();
        paint();
    }
    void paint() { grid.viewport()->repaint(); }
};

// A function-local static, so the engine over the database file is opened once and reused by every
// benchmark's floor.
benchkit::Engine& engine() {
    static benchkit::Engine e(biglibrary::databaseFile());
    return e;
}

// One timed step until the grid has painted (`prepare` untimed), beside its floor: the same
// statements alone in the engine plus a bare table painting the page.
template <class Prepare, class Step>
void timed(benchmark::State& state, BookList& l, const QString& name, const QString& target, double targetMs, Prepare prepare,
           Step step) {
    benchkit::Figure& f = benchkit::figure(name);
    f.target = target;
    f.targetValue = targetMs;
    f.floorIs = QStringLiteral("the same SQL alone + a bare table painting the page");
    benchkit::paintedStep(state, f, db(), engine(), &l.grid, prepare, step);
    state.counters["rows"] = l.ds.recordCount();
    state.counters["page"] = l.q.currentPage();
    state.counters["pages"] = l.q.pageCount();
}

enum class Move { First, Last, JumpMiddle, NextInMiddle, PriorInMiddle };

void BM_Page(benchmark::State& state, Move move, bool withCondition) {
    // The class filter of the category tree, written so that the index on 中图分类 serves it.
    BookList l(withCondition ? QStringLiteral("where [中图分类]>=? and [中图分类]<?") : QString(),
               withCondition ? Params{QStringLiteral("TP"), QStringLiteral("TQ")} : Params{});
    // Computed once, before any step. For example, with 1,000,000 books at 100 rows a page, a page
    // count of 10,000 gives a middle of 5,000.
    const int middle = l.q.pageCount() / 2;
    const QString list = withCondition ? QStringLiteral("list grid (class TP)") : QStringLiteral("list grid (all books)");
    // Only the unfiltered list has a target; the class TP runs pass an empty target and 0.
    const QString target = withCondition ? QString() : QStringLiteral("≤ 15 ms");
    const double ms = withCondition ? 0 : 15;
    switch (move) {
    // Each `prepare` puts the query somewhere else, untimed, so the step is a real move: first and
    // last start from the middle page, and the jump starts from the first page.
    case Move::First: timed(state, l, list + QStringLiteral(": first page painted"), target, ms, [&] { l.q.setPage(middle); }, [&] { l.q.first(); }); break;
    case Move::Last: timed(state, l, list + QStringLiteral(": last page painted"), target, ms, [&] { l.q.setPage(middle); }, [&] { l.q.last(); }); break;
    case Move::JumpMiddle:
        timed(state, l, list + QStringLiteral(": jump to the middle page, painted"), target, ms, [&] { l.q.first(); }, [&] { l.q.setPage(middle); });
        break;
    case Move::NextInMiddle:
        timed(state, l, list + QStringLiteral(": next page in the middle, painted"), target, ms, [&] { l.q.setPage(middle); }, [&] { l.q.next(); });
        break;
    case Move::PriorInMiddle:
        timed(state, l, list + QStringLiteral(": previous page in the middle, painted"), target, ms, [&] { l.q.setPage(middle); }, [&] { l.q.prior(); });
        break;
    }
}

// Each repetition is one manually timed step; only min, max and the library's own aggregates over
// the 9 repetitions are reported.
#define PAGE_BENCH(name, move, cond)                                                                              \
    BENCHMARK_CAPTURE(BM_Page, name, move, cond)                                                                  \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(9)                          \
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true)
PAGE_BENCH(first, Move::First, false);
PAGE_BENCH(jump_to_middle, Move::JumpMiddle, false);
PAGE_BENCH(next_in_middle, Move::NextInMiddle, false);
PAGE_BENCH(prior_in_middle, Move::PriorInMiddle, false);
PAGE_BENCH(last, Move::Last, false);
PAGE_BENCH(class_TP_first, Move::First, true);
PAGE_BENCH(class_TP_jump_to_middle, Move::JumpMiddle, true);
PAGE_BENCH(class_TP_next_in_middle, Move::NextInMiddle, true);
PAGE_BENCH(class_TP_last, Move::Last, true);

// A new condition: the rows are counted and the first page shown.
void BM_ListOpen(benchmark::State& state, bool withCondition) {
    BookList l(withCondition ? QStringLiteral("where [中图分类]>=? and [中图分类]<?") : QString(),
               withCondition ? Params{QStringLiteral("TP"), QStringLiteral("TQ")} : Params{});
    // No prepare is needed, since open() itself recounts the rows and returns to the first page.
    timed(state, l, withCondition ? QStringLiteral("list grid (class TP): counted and first page painted")
                                  : QStringLiteral("list grid (all books): counted and first page painted"),
          {}, 0, [] {}, [&] { l.q.open(); });
}
BENCHMARK_CAPTURE(BM_ListOpen, all_books, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(9)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ListOpen, class_TP, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(9)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

// A title click on a middle page, toggling ascending and descending.
void BM_TitleClick(benchmark::State& state, const char* field) {
    BookList l;
    // Set once before timing, so every repetition clicks the same title on the same middle page.
    l.q.setPage(l.q.pageCount() / 2);
    timed(state, l, QStringLiteral("list grid: title click (%1) on a middle page, painted").arg(QString::fromUtf8(field)),
          QStringLiteral("≤ 10 ms"), 10, [] {}, [&] { l.grid.titleClick(QString::fromUtf8(field)); });
}
#define CLICK_BENCH(name, field)                                                                                  \
    BENCHMARK_CAPTURE(BM_TitleClick, name, field)                                                                 \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(9)                          \
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true)
CLICK_BENCH(title_书籍名称, "书籍名称");
CLICK_BENCH(price_书籍价格, "书籍价格");
CLICK_BENCH(date_入库时间, "入库时间");

// A page of 100,000 rows in the grid: the memory it holds once shown (resident growth) and
// the peak while it loads; then its export to a workbook.
void BM_BigPage(benchmark::State& state, bool everyColumn, bool exportIt) {
    QTemporaryDir tmp;
    for (auto _ : state) {
        // Returns freed heap to the system before the base reading, so memory left over from an
        // earlier repetition does not hide this one's growth.
        malloc_trim(0);
        const long base = biglibrary::residentKb();
        biglibrary::resetPeak();
        // Started before the scope, so the time set below covers building, loading, painting and
        // destroying the grid; in the export case it is restarted and covers the export plus the
        // teardown.
        QElapsedTimer t;
        t.start();
        {
            DataSet ds(&db());
            ListQuery q(&db(), &ds);
            ListGrid grid;
            grid.setDataSet(&ds);
            grid.setListQuery(&q);
            grid.resize(1280, 800);
            grid.show();
            // An empty column list is the every-column case; otherwise the list grid's usual
            // columns are used.
            q.setSource("书籍资料", everyColumn ? QStringList() : biglibrary::bookListColumns());
            q.setPageSize(100000);
            q.open();
            q.setPage(q.pageCount() / 2);
            grid.viewport()->repaint();
            // A second trim, so held_MB counts the memory the shown page keeps rather than heap
            // already freed while loading.
            malloc_trim(0);
            state.counters["held_MB"] = double(biglibrary::residentKb() - base) / 1024.0;
            benchkit::Figure& held = benchkit::figure(QStringLiteral("memory held by a 100,000-row page (%1)")
                                                          .arg(everyColumn ? QStringLiteral("every column") : QStringLiteral("list columns")));
            held.unit = QStringLiteral("MB");
            // The export runs keep held_MB as a counter but add nothing to the memory figure, so
            // it gets values only from runs that load a page.
            if (!exportIt) held.values.push_back(state.counters["held_MB"]);
            state.counters["load_peak_MB"] = double(biglibrary::peakKb() - base) / 1024.0;
            state.counters["rows"] = ds.recordCount();
            if (exportIt) {
                const long before = biglibrary::residentKb();
                // The peak is reset, and the resident size taken, right before writing, so
                // export_peak_growth_MB counts only what the export adds on top of the loaded
                // page.
                biglibrary::resetPeak();
                t.restart();
                const QString err = gridexport::write(tmp.filePath("export.xlsx"), gridexport::Format::Excel, gridexport::fromGrid(&grid));
                if (!err.isEmpty()) state.SkipWithError(err.toUtf8().constData());
                state.counters["export_peak_growth_MB"] = double(biglibrary::peakKb() - before) / 1024.0;
            }
        }
        // Read after the scope closes, so the destruction of the 100,000-row page is part of each
        // repetition's time.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK_CAPTURE(BM_BigPage, list_columns_100000_rows, false, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BigPage, every_column_100000_rows, true, false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BigPage, export_xlsx_100000_row_grid, false, true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

void BM_LabelSheetPdf(benchmark::State& state) {
    // Static, so one directory serves every repetition, and each iteration overwrites the same
    // labels.pdf.
    static QTemporaryDir tmp;
    report::Layout l;
    l.columns = 4;
    l.columnGap = 2;
    l.rowGap = 1;
    l.detailHeight = 10.5;
    report::Object bar;
    bar.kind = report::ObjectKind::Barcode;
    bar.symbology = report::Symbology::Code128;
    bar.field = "书籍编号";
    // The barcode spans y 0.5 to 7.5 and the name spans 7.5 to 10.5, exactly the detail height of
    // 10.5, so the two objects stack without overlap.
    bar.x = 2;
    bar.y = 0.5;
    bar.w = 40;
    bar.h = 7;
    bar.fontSize = 6;
    report::Object name;
    name.kind = report::ObjectKind::Field;
    name.field = "书籍名称";
    name.x = 2;
    name.y = 7.5;
    name.w = 40;
    name.h = 3;
    name.fontSize = 6;
    l.objects = {bar, name};
    QVector<QVector<QVariant>> data;
    // Codes are zero-padded to seven digits: i = 42 gives "B0000042" and the name "红楼梦42".
    for (int i = 0; i < 100; ++i) data.push_back({QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("红楼梦%1").arg(i)});
    report::TableRows rows({"书籍编号", "书籍名称"}, data);
    report::Report r(l, &rows);
    const QString path = tmp.filePath("labels.pdf");
    // This benchmark is not manually timed, so the library picks the number of iterations in each
    // of the 5 repetitions.
    for (auto _ : state) {
        const QString err = printing::toPdf(r, path);
        if (!err.isEmpty()) state.SkipWithError(err.toUtf8().constData());
    }
    // Read after the loop, from the last report that was written.
    state.counters["pages"] = r.pageCount();
}
BENCHMARK(BM_LabelSheetPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

}  // namespace

// Uses benchkit's default options; the library is opened on demand by db() instead.
int main(int argc, char** argv) { return benchkit::runMain(argc, argv); }
