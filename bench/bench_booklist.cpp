// What a librarian waits for in 书籍资料管理 over 1,000,000 realistic books: the window
// opened (tree, statistics, count and first page, the current book's tabs), the count and
// first page alone, the first, a middle and the last page, the statistics bar, a class of the
// tree, and the quick search by number and by a part of the title; the peak memory with the
// list open.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "BigLibrary.h"
#include "catalogue/storage/BookListStore.h"
#include "catalogue/windows/bookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Settings.h"
#include "shell/dmdal.h"

namespace {

constexpr int kPageSize = 100;

const Connection& db() {
    if (!dm) {
        biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE));
        dm->ADOConnection1.exec("update [参数设置] set [分页记录]=?", {kPageSize});
        app::settings().readLoginValues(&dm->ADOConnection1);
    }
    return dm->ADOConnection1;
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

Tfrmbook& window() {
    static Tfrmbook* w = nullptr;
    if (!w) {
        db();
        w = new Tfrmbook;
        w->resize(1280, 800);
        w->show();  // the first showing
    }
    return *w;
}

template <class Step>
void timed(benchmark::State& state, Step step) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        step();
        QApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

#define REPEATED(b)                                                                                            \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)              \
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true)

// Each showing: tree, page size, statistics, count and first page, current book's tabs.
void BM_BookListOpened(benchmark::State& state) {
    Tfrmbook& w = window();
    timed(state, [&] { w.FormShow(); });
    state.counters["rows"] = w.TotalRows();
}
REPEATED(BM_BookListOpened);

// The statistics bar of all books.
void BM_StatisticsBar(benchmark::State& state) {
    const Connection& c = db();
    bookliststore::Stats s;
    timed(state, [&] { s = bookliststore::readStats(c, bookliststore::Filter{}, app::settings()->OneToOne == 1, app::settings()->KindColumns); });
    state.counters["titles"] = double(s.titles.value_or(-1));
}
REPEATED(BM_StatisticsBar);

// The list without its statistics: count and first page, as the full mode's list reads them.
void BM_ListCountAndFirstPage(benchmark::State& state) {
    const Connection& c = db();
    DataSet ds(&c);
    ListQuery q(&c, &ds);
    q.setPageSize(kPageSize);
    q.setSource("书籍资料");
    timed(state, [&] { q.open(); });
    state.counters["rows"] = q.totalRows();
}
REPEATED(BM_ListCountAndFirstPage);

// A page of the window by its buttons: first and last (from the other end), the next page in
// the middle of the list; and a jump to the middle page of the same list.
void BM_PageFirst(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    w.lastPage();
    for (auto _ : state) {
        w.lastPage();
        QElapsedTimer t;
        t.start();
        w.firstPage();
        QApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
REPEATED(BM_PageFirst);

void BM_PageLast(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    for (auto _ : state) {
        w.firstPage();
        QElapsedTimer t;
        t.start();
        w.lastPage();
        QApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
REPEATED(BM_PageLast);

void BM_PageMiddleJump(benchmark::State& state) {
    const Connection& c = db();
    DataSet ds(&c);
    ListQuery q(&c, &ds);
    q.setPageSize(kPageSize);
    q.setSource("书籍资料");
    q.open();
    for (auto _ : state) {
        q.first();
        QElapsedTimer t;
        t.start();
        q.setPage(q.pageCount() / 2);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["page"] = q.currentPage();
}
REPEATED(BM_PageMiddleJump);

void BM_PageNext(benchmark::State& state) {
    Tfrmbook& w = window();
    w.showAll();
    for (int i = 0; i < 5; ++i) w.nextPage();
    timed(state, [&] { w.nextPage(); });
    state.counters["page"] = w.CurrentPage();
}
REPEATED(BM_PageNext);

// A class of the tree (one of the twenty classes of the generated library: 1/20 of the books).
void BM_TreeClass(benchmark::State& state) {
    Tfrmbook& w = window();
    QTreeWidgetItem* node = nullptr;
    const auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    for (int i = 0; i < tree->topLevelItemCount() && !node; ++i)
        if (tree->topLevelItem(i)->text(0).startsWith(QStringLiteral("TP*"))) node = tree->topLevelItem(i);
    timed(state, [&] {
        if (node) w.TreeView1Click(node);
        else w.elseFind(bookliststore::classCondition(QStringLiteral("TP"), db().dialect()));
    });
    state.counters["rows"] = w.TotalRows();
}
REPEATED(BM_TreeClass);

void quick(Tfrmbook& w, const char* by, bool fuzzy, const QString& text) {
    w.findChild<QRadioButton*>(QLatin1String(by))->setChecked(true);
    w.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(fuzzy);
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(text);
    w.quickSearch();
}

// The quick search by a whole book number ("模糊查询" off): marks, statistics, count, page.
void BM_QuickSearchNumber(benchmark::State& state) {
    Tfrmbook& w = window();
    int n = 123457;
    timed(state, [&] { quick(w, "RadioButton1", false, QStringLiteral("%1").arg(n += 7919, 8, 10, QLatin1Char('0'))); });
    state.counters["rows"] = w.TotalRows();
}
REPEATED(BM_QuickSearchNumber);

// The quick search by a part of the title ("模糊查询" on, the default), a text that begins
// few titles.
void BM_QuickSearchTitle(benchmark::State& state) {
    Tfrmbook& w = window();
    timed(state, [&] { quick(w, "RadioButton3", true, QStringLiteral("红楼梦研究人工智能")); });
    state.counters["rows"] = w.TotalRows();
}
REPEATED(BM_QuickSearchTitle);

// Peak memory of the process with the list open (statistics, first page with covers).
void BM_PeakMemoryListOpen(benchmark::State& state) {
    for (auto _ : state) {
        biglibrary::resetPeak();
        Tfrmbook& w = window();
        w.FormShow();
        w.lastPage();
        w.firstPage();
        QApplication::processEvents();
        state.SetIterationTime(0.001);
    }
    state.counters["peak_MB"] = biglibrary::peakKb() / 1024.0;
    state.counters["resident_MB"] = biglibrary::residentKb() / 1024.0;
}
BENCHMARK(BM_PeakMemoryListOpen)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete dm;
    dm = nullptr;
    return 0;
}
