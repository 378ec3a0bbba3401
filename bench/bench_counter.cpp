// The counter on the large library (1,000,000 books, 100,000 readers, 500,000 open loans,
// 2,000,000 returns), with the program's own connection and settings: one loan from the scanned
// number to the commit (random books on the shelf, readers in turn, five books each, the
// repeat-loan question on), one one-key return (random open loans), one reader look-up. Each
// repetition times 2,000 of them one by one and reports their 99th percentile (wall and
// processor time), beside the floor measured in the same repetition: a bare committed one-row
// update on the same file, run after each scan. Between two scans the program is idle, as at a
// real desk where seconds pass between scans: its idle work runs there, untimed, and is
// reported apart. The loans and returns balance, so the library stays as it was.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <random>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "circulation/rules/Lending.h"
#include "circulation/rules/Returns.h"
#include "core/Db.h"
#include "shell/dmdal.h"

namespace {

constexpr int kScans = 2000;

const Connection& db() {
    if (!dm) biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE));
    return dm->ADOConnection1;
}

std::mt19937& rng() {
    static std::mt19937 r(20261214);
    return r;
}

QString bookNumber(qint64 id) { return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0')); }

// Readers whose card is valid and who may borrow five books more, in random order.
QStringList lendingReaders() {
    QStringList out;
    for (const Row& r : db().rows(QStringLiteral(
             "select r.[读者编号] from [读者资料] r join [读者类型] t on t.[类型名称]=r.[读者类型] "
             "where r.[读者状态]='正常' and r.[截止日期]>? and t.[书籍借出册数]-5 >= "
             "(select count(*) from [书籍借阅清单] l where l.[读者索引]=r.[读者编号])"),
         {QDate::currentDate().addDays(30).toString(QStringLiteral("yyyy-MM-dd"))}))
        out << asText(r[0]);
    std::shuffle(out.begin(), out.end(), rng());
    return out;
}

// `n` random books on the shelf, none reserved.
QVector<qint64> booksOnShelf(int n) {
    QVector<qint64> out;
    std::uniform_int_distribution<qint64> pick(1, biglibrary::kBooks);
    while (out.size() < n) {
        const qint64 id = pick(rng());
        if (out.contains(id)) continue;
        if (db().scalar(QStringLiteral("select count(*) from [书籍资料] b where b.[ID]=? and b.[在馆状态]='在馆' and not exists "
                                       "(select 1 from [读者预定] r where r.[书籍索引]=b.[ID])"),
                        {id})
                .toInt())
            out << id;
    }
    return out;
}

// The books of `n` random open loans, each book once.
QVector<qint64> lentBooks(int n) {
    const qint64 last = db().scalar(QStringLiteral("select max([序号]) from [书籍借阅清单]")).toLongLong();
    std::uniform_int_distribution<qint64> pick(1, last);
    QVector<qint64> out;
    while (out.size() < n) {
        const QVariant id = db().scalar(QStringLiteral("select [书籍索引] from [书籍借阅清单] where [序号]>=? order by [序号] limit 1"), {pick(rng())});
        if (id.isValid() && !out.contains(id.toLongLong())) out << id.toLongLong();
    }
    return out;
}

// The floor: a transaction of one update of one row, committed. The row changes each time
// (SQLite writes nothing for an update that leaves a row as it was), in a table of the
// benchmark's own in the same file.
void bareUpdate() {
    static const bool made = [] {
        db().exec(QStringLiteral("create table if not exists [bench_floor] ([n] integer)"));
        if (db().scalar(QStringLiteral("select count(*) from [bench_floor]")).toInt() == 0)
            db().exec(QStringLiteral("insert into [bench_floor] ([n]) values (0)"));
        return true;
    }();
    (void)made;
    Transaction tx(db());
    db().exec(QStringLiteral("update [bench_floor] set [n]=[n]+1"));
    tx.commit();
}

// What the program does while the librarian takes the next book: its pending events, and the
// checkpoint the last commit left for its idle moment (run now instead of after its delay).
double idle() {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    db().runPendingCheckpoint();
    return t.nsecsElapsed() / 1e6;
}

struct Timings {
    std::vector<double> wall, cpu, floor, idle;
};

template <class F>
double timed(Timings& t, F f) {
    const double c0 = benchkit::cpuMs();
    QElapsedTimer w;
    w.start();
    f();
    const double ms = w.nsecsElapsed() / 1e6;
    t.cpu.push_back(benchkit::cpuMs() - c0);
    t.wall.push_back(ms);
    return ms;
}

void floorAndIdle(Timings& t) {
    t.idle.push_back(idle());
    QElapsedTimer w;
    w.start();
    bareUpdate();
    t.floor.push_back(w.nsecsElapsed() / 1e6);
    t.idle.push_back(idle());
}

void report(benchmark::State& state, const QString& what, const QString& target, double targetMs, const Timings& t) {
    benchkit::Figure& p99 = benchkit::figure(what + QStringLiteral(", p99 (wall)"));
    p99.target = target;
    p99.targetValue = targetMs;
    p99.floorIs = QStringLiteral("p99 of a bare committed one-row update, after each scan");
    p99.values.push_back(benchkit::percentile(t.wall, 0.99));
    p99.floors.push_back(benchkit::percentile(t.floor, 0.99));
    benchkit::Figure& p50 = benchkit::figure(what + QStringLiteral(", p50 (wall)"));
    p50.floorIs = QStringLiteral("p50 of the bare committed update");
    p50.values.push_back(benchkit::percentile(t.wall, 0.5));
    p50.floors.push_back(benchkit::percentile(t.floor, 0.5));
    benchkit::Figure& cpu = benchkit::figure(what + QStringLiteral(", p99 processor time"));
    cpu.values.push_back(benchkit::percentile(t.cpu, 0.99));
    benchkit::Figure& idleFig = benchkit::figure(what + QStringLiteral(": idle work between scans, p99 (untimed above)"));
    idleFig.values.push_back(benchkit::percentile(t.idle, 0.99));
    state.counters["p50_ms"] = benchkit::percentile(t.wall, 0.5);
    state.counters["p99_ms"] = benchkit::percentile(t.wall, 0.99);
    state.counters["floor_p99_ms"] = benchkit::percentile(t.floor, 0.99);
}

// A counter lending to readers in turn, five books each, as at a busy desk; the repeat-loan
// question is on, so each scan also reads the return history.
void BM_OneLoan(benchmark::State& state) {
    db();
    static QStringList readers = lendingReaders();
    static int nextReader = 0;
    counter::LendingDesk desk(db(), counter::books());
    desk.oneKey = [] { return true; };
    desk.chongfu = [] { return 1; };
    desk.operatorName = [] { return QStringLiteral("admin"); };
    counter::DeskPrompts yes;
    yes.confirmRepeatLoan = [] { return true; };
    for (auto _ : state) {
        const QVector<qint64> books = booksOnShelf(kScans);
        Timings t;
        for (int i = 0; i < kScans; ++i) {
            if (i % 5 == 0) {
                desk.clear();
                desk.lookUp(readers[nextReader++ % readers.size()]);
            }
            counter::ScanStatus status{};
            timed(t, [&] { status = desk.scan(desk.reader().number, bookNumber(books[i]), counter::ScanBy::Number, yes).status; });
            if (status != counter::ScanStatus::Lent) {
                state.SkipWithError("a loan was refused");
                return;
            }
            floorAndIdle(t);
        }
        state.SetIterationTime(benchkit::percentile(t.wall, 0.99) / 1000.0);
        report(state, QStringLiteral("one loan, scan to commit"), QStringLiteral("≤ 2 ms"), 2, t);
    }
}

// A counter returning books one-key: from the scanned number to the commit of the loan's
// delete, its history row and the copy back on the shelf.
void BM_OneReturn(benchmark::State& state) {
    db();
    counter::ReturnDesk desk(db(), counter::books());
    desk.mode = [] { return counter::ReturnMode::OneKey; };
    desk.operatorName = [] { return QStringLiteral("admin"); };
    for (auto _ : state) {
        const QVector<qint64> books = lentBooks(kScans);
        Timings t;
        for (int i = 0; i < kScans; ++i) {
            counter::ReturnStatus status{};
            timed(t, [&] { status = desk.scanNumber({}, bookNumber(books[i]), {}).status; });
            if (status != counter::ReturnStatus::Done) {
                state.SkipWithError("a return was refused");
                return;
            }
            floorAndIdle(t);
        }
        state.SetIterationTime(benchkit::percentile(t.wall, 0.99) / 1000.0);
        report(state, QStringLiteral("one return, scan to commit"), QStringLiteral("≤ 2 ms"), 2, t);
    }
}

void BM_ReaderLookUp(benchmark::State& state) {
    db();
    counter::LendingDesk desk(db(), counter::books());
    std::uniform_int_distribution<int> pick(1, biglibrary::kReaders);
    for (auto _ : state) {
        Timings t;
        for (int i = 0; i < kScans; ++i) {
            const QString number = QStringLiteral("R%1").arg(pick(rng()), 7, 10, QLatin1Char('0'));
            timed(t, [&] { desk.lookUp(number); });
        }
        state.SetIterationTime(benchkit::percentile(t.wall, 0.99) / 1000.0);
        benchkit::Figure& f = benchkit::figure(QStringLiteral("reader look-up at the counter, p99 (wall)"));
        f.values.push_back(benchkit::percentile(t.wall, 0.99));
        state.counters["p99_ms"] = benchkit::percentile(t.wall, 0.99);
    }
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void timedRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", minOf)
        ->ComputeStatistics("max", maxOf);
}

BENCHMARK(BM_OneLoan)->Apply(timedRuns);
BENCHMARK(BM_OneReturn)->Apply(timedRuns);
BENCHMARK(BM_ReaderLookUp)->Apply(timedRuns);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the data module may show a message
    benchmark::Initialize(&argc, argv);
    db();  // the data made or upgraded before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchkit::printTable();
    delete dm;
    return 0;
}
