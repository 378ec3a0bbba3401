// What a librarian waits for in 期刊资料管理 over 200,000 periodical issues (about 2,000 titles
// of 30 to 200 issues each, Chinese titles, publishers and classes, prices, copies, states and
// loans like a real library's): the list opened until painted, the first, a middle and the last
// page, a title click, the statistics bar, and one issue saved (number drawn, row and counter
// stored). Each figure is printed beside its floor measured in the same run: the page's and
// the statistics' statements alone, and one bare committed one-row update.
//
// The data is made on the first run (about half a minute) into /tmp/library-bench-periodicals-v1
// and kept for later runs.
#include <benchmark/benchmark.h>

#include "BenchKit.h"
#include "PeriodicalLibrary.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <cstdio>
#include <random>

#include "catalogue/storage/ItemListStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "serials/rules/PeriodicalEntry.h"
#include "serials/rules/PeriodicalNumbering.h"
#include "serials/windows/qikandlg.h"
#include "shell/ListGrid.h"
#include "shell/dmdal.h"

namespace {

constexpr int kIssues = 200000;
constexpr int kPageSize = 100;
const char* const kFolder = "/tmp/library-bench-periodicals-v1";

const Connection& db() {
    if (!dm) {
        periodicallibrary::Size size;
        size.issues = kIssues;
        size.pageSize = kPageSize;
        periodicallibrary::openDataModule(QString::fromLatin1(kFolder), size);
        app::settings().readLoginValues(&dm->ADOConnection1);
    }
    return dm->ADOConnection1;
}

// ---- Timing --------------------------------------------------------------------------------

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

#define REPEATED(b)                                                                                            \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)              \
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true)

TfrmqiKan& window() {
    static TfrmqiKan* w = nullptr;
    if (!w) {
        db();
        w = new TfrmqiKan;
        w->resize(1024, 740);
        w->show();
        QApplication::processEvents();
    }
    return *w;
}

// Times `step` alone, once per iteration.
template <class Step>
void timed(benchmark::State& state, Step step) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        step();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

// Times `step` until the window has painted its result (the pending paints done) and the frame
// is drawn (benchkit::frameDrawn); the run's label names that end.
template <class Step>
double painted(benchmark::State& state, Step step) {
    state.SetLabel(benchkit::paintEnd().toStdString());
    QElapsedTimer t;
    t.start();
    step();
    QApplication::processEvents();
    benchkit::frameDrawn();
    return t.nsecsElapsed() / 1e9;
}

// When the frame of the list grid's last paint was drawn, on the clock of a timer started
// elsewhere.
class PaintClock : public QObject {
public:
    PaintClock(QWidget* viewport, const QElapsedTimer& t) : viewport_(viewport), t_(t) { qApp->installEventFilter(this); }
    ~PaintClock() override { qApp->removeEventFilter(this); }
    qint64 lastPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == viewport_ && e->type() == QEvent::Paint) {
            gridPainted_ = true;
            return false;
        }
        if (!benchkit::handlePaintRequest(watched, e)) return false;
        if (gridPainted_) {
            benchkit::frameDrawn();
            lastPaint = t_.nsecsElapsed();
            gridPainted_ = false;
        }
        return true;
    }

private:
    QWidget* viewport_;
    const QElapsedTimer& t_;
    bool gridPainted_ = false;
};

// The list opened (tree, page size, count and first page, the current issue's tabs) until its
// page is painted; and until its statistics bar is complete.
void BM_ListOpened(benchmark::State& state) {
    TfrmqiKan& w = window();
    QElapsedTimer t;
    PaintClock clock(w.findChild<ListGrid*>(QStringLiteral("DBGridEh1"))->viewport(), t);
    state.SetLabel(benchkit::paintEnd().toStdString());
    double total = 0;
    for (auto _ : state) {
        clock.lastPaint = -1;
        t.start();
        w.FormShow();
        // The page paints at the event loop's next turn; the totals come from another
        // connection after it.
        QApplication::processEvents();
        if (clock.lastPaint < 0) state.SkipWithError("the page was not painted");
        state.SetIterationTime(clock.lastPaint / 1e9);
        while (w.statisticsPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        total += t.nsecsElapsed() / 1e9;
        QApplication::processEvents();
    }
    state.counters["rows"] = w.TotalRows();
    state.counters["with_statistics_ms"] = total * 1000 / double(state.iterations());
}
REPEATED(BM_ListOpened);

void BM_PageFirst(benchmark::State& state) {
    TfrmqiKan& w = window();
    for (auto _ : state) {
        w.Button5Click();
        state.SetIterationTime(painted(state, [&] { w.Button2Click(); }));
    }
}
REPEATED(BM_PageFirst);

void BM_PageLast(benchmark::State& state) {
    TfrmqiKan& w = window();
    for (auto _ : state) {
        w.Button2Click();
        state.SetIterationTime(painted(state, [&] { w.Button5Click(); }));
    }
    state.counters["page"] = w.CurrentPage();
}
REPEATED(BM_PageLast);

// The middle page: reached from the first page through the key index, and the next page in
// the middle of the list by its button.
void BM_PageMiddle(benchmark::State& state) {
    TfrmqiKan& w = window();
    ListQuery* q = w.findChild<ListGrid*>(QStringLiteral("DBGridEh1"))->listQuery();
    for (auto _ : state) {
        w.Button2Click();
        state.SetIterationTime(painted(state, [&] { q->setPage(q->pageCount() / 2); }));
    }
    state.counters["page"] = q->currentPage();
}
REPEATED(BM_PageMiddle);

void BM_PageMiddleNext(benchmark::State& state) {
    TfrmqiKan& w = window();
    ListQuery* q = w.findChild<ListGrid*>(QStringLiteral("DBGridEh1"))->listQuery();
    q->setPage(q->pageCount() / 2);
    for (auto _ : state) {
        state.SetIterationTime(painted(state, [&] { w.Button4Click(); }));
        w.Button3Click();
    }
    state.counters["page"] = q->currentPage() + 1;
}
REPEATED(BM_PageMiddleNext);

// A title click on 期刊名称: the page's rows sorted in the grid.
void BM_TitleClick(benchmark::State& state) {
    TfrmqiKan& w = window();
    w.Button2Click();
    auto* grid = w.findChild<ListGrid*>(QStringLiteral("DBGridEh1"));
    for (auto _ : state) state.SetIterationTime(painted(state, [&] { grid->titleClick(QStringLiteral("期刊名称")); }));
}
REPEATED(BM_TitleClick);

// The floor of the painted steps: the same window painted again, nothing changed.
void BM_FloorWindowPaint(benchmark::State& state) {
    TfrmqiKan& w = window();
    QApplication::processEvents();
    state.SetLabel(benchkit::paintEnd().toStdString());
    timed(state, [&] {
        w.repaint();
        benchkit::frameDrawn();
    });
}
REPEATED(BM_FloorWindowPaint);

// The statistics bar of all issues, and the same statement alone.
void BM_StatisticsBar(benchmark::State& state) {
    const Connection& c = db();
    timed(state, [&] { benchmark::DoNotOptimize(itemliststore::readStats(c, itemliststore::periodicals(), {}, app::settings()->OneToOne == 1)); });
}
REPEATED(BM_StatisticsBar);

void BM_FloorStatisticsSql(benchmark::State& state) {
    const Connection& c = db();
    timed(state, [&] {
        QSqlQuery q(c.db());
        q.exec(QStringLiteral("select count([ID]),sum([馆藏总量]),sum([期刊价格]*[馆藏总量]),sum([馆藏总量]-[馆内剩余]),sum([馆内剩余]) "
                              "from [期刊资料]"));
        q.next();
        benchmark::DoNotOptimize(q.value(0));
    });
}
REPEATED(BM_FloorStatisticsSql);

// The first page read without a window: the keys and rows statements alone.
void BM_FloorPageSql(benchmark::State& state) {
    const Connection& c = db();
    DataSet ds(&c);
    ListQuery q(&c, &ds);
    q.setPageSize(kPageSize);
    q.setSource(QStringLiteral("期刊资料"));
    q.open();
    timed(state, [&] { q.first(); });
}
REPEATED(BM_FloorPageSql);

// One issue saved in add mode: the number drawn, the row and the raised counter stored in one
// transaction, as the entry window's save does.
void BM_IssueSaved(benchmark::State& state) {
    const Connection& c = db();
    // The list is not showing (新增期刊), or it reads itself after the entry window (添加期刊).
    window().hide();
    DataSet issue(&c);
    for (auto _ : state) {
        issue.openEmpty(QStringLiteral("期刊资料"));
        issue.append();
        periodicalentry::preset(issue, Day::today());
        issue.setValue(QStringLiteral("期刊名称"), QStringLiteral("计算机学报"));
        issue.setValue(QStringLiteral("期刊价格"), QStringLiteral("25.00"));
        issue.setValue(QStringLiteral("期刊刊次"), QStringLiteral("2026年第12期"));
        QElapsedTimer t;
        t.start();
        issue.setValue(QStringLiteral("期刊编号"), periodicalnumbering::getNum(c));
        const periodicalentry::Outcome out = periodicalentry::storeNew(issue);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!out.ok()) state.SkipWithError("not stored");
    }
}
REPEATED(BM_IssueSaved);

// The floors: one bare committed update of one row, and one bare committed insert of an issue
// row with the same columns (its indexes written as the save writes them).
void BM_FloorCommittedWrite(benchmark::State& state) {
    const Connection& c = db();
    int n = 0;
    timed(state, [&] {
        Transaction tx(c);
        c.exec(QStringLiteral("update [期刊资料] set [借出次数]=? where [ID]=?"), {++n, 1000});
        tx.commit();
    });
}
REPEATED(BM_FloorCommittedWrite);

void BM_FloorCommittedInsert(benchmark::State& state) {
    const Connection& c = db();
    static int n = 0;  // over the repetitions
    for (auto _ : state) {
        const QString number = QStringLiteral("FLOOR%1").arg(++n);
        QElapsedTimer t;
        t.start();
        Transaction tx(c);
        c.exec(QStringLiteral("insert into [期刊资料] ([期刊编号],[期刊名称],[拼音],[期刊价格],[期刊刊次],[入库时间],[在馆状态],[馆藏总量],[馆内剩余]) "
                              "values (?,?,?,?,?,?,?,?,?)"),
               {number, QStringLiteral("计算机学报"), PinyinInitials(QStringLiteral("计算机学报")), 2500, QStringLiteral("2026年第12期"),
                Day::today().toString(), QStringLiteral("在馆"), 1, 1});
        tx.commit();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
REPEATED(BM_FloorCommittedInsert);

// The rows the save and the insert added go again, so that every run starts on the same data.
void BM_Tidy(benchmark::State& state) {
    for (auto _ : state) db().exec(QStringLiteral("delete from [期刊资料] where [ID]>?"), {kIssues});
}
BENCHMARK(BM_Tidy)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return benchkit::runMain(argc, argv); }
