// What a librarian waits for in the statistics windows of the large library (1,000,000 books,
// 2,000,000 returns over five years, 500,000 open loans): the book groups of one column (开始统计
// of 书籍资料分类统计), the lending ranking of the top 100 titles of a year, the reader and
// department rankings, the circulation rates of 流通率、借阅率统计 (totals, the rows of the
// top-level classes, the work table refilled and opened), the rent and fine sums of a year; and
// the loan-record generator's speed. Each figure stands beside its floor measured in the same
// repetition: the statements the step ran, replayed alone in the engine on a connection of
// their own (for the generator: the same inserts through SQLite's C interface).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <random>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "catalogue/storage/BookRankStore.h"
#include "circulation/rules/CirculationRates.h"
#include "circulation/storage/CirculationStatisticsStore.h"
#include "circulation/storage/LoanRecordStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Money.h"
#include "core/Settings.h"
#include "shell/dmdal.h"

namespace {

constexpr int kTop = 100;
constexpr int kGeneratedRows = 50000;
// The period of the rankings, the rates and the sums: the last whole year of the returns.
const DateRange kYear{QDate(QDate::currentDate().year() - 1, 1, 1), QDate(QDate::currentDate().year() - 1, 12, 31)};

const Connection& db() {
    if (!dm) {
        biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE));
        app::settings().readLoginValues(&dm->ADOConnection1);
    }
    return dm->ADOConnection1;
}

benchkit::Engine& engine() {
    static benchkit::Engine e(biglibrary::databaseFile());
    return e;
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

#define REPEATED(b)                                                                                            \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)              \
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true)

// Each repetition: the step timed, then its statements (captured once, untimed) replayed.
template <class Step>
void timed(benchmark::State& state, const QString& name, const QString& target, double targetMs, Step step) {
    benchkit::Figure& f = benchkit::figure(name);
    f.target = target;
    f.targetValue = targetMs;
    f.floorIs = QStringLiteral("the same SQL alone");
    QStringList sql;
    {
        benchkit::Capture capture(db());
        step();
        sql = capture.statements();
    }
    for (auto _ : state) {
        const double c0 = benchkit::cpuMs();
        QElapsedTimer t;
        t.start();
        step();
        const double ms = t.nsecsElapsed() / 1e6;
        f.cpu.push_back(benchkit::cpuMs() - c0);
        state.SetIterationTime(ms / 1000.0);
        f.values.push_back(ms);
        const double f0 = benchkit::cpuMs();
        f.floors.push_back(engine().run(sql));
        f.floorCpu.push_back(benchkit::cpuMs() - f0);
    }
}

bool oneToOne() { return app::settings()->OneToOne == 1; }

loanrecordstore::Settings generatorSettings(int count) {
    loanrecordstore::Settings s;
    s.maxPerReader = 1;
    s.count = count;
    s.days = 20;
    s.from = Day(kYear.from);
    s.to = Day(kYear.to);
    s.noWeekends = true;
    s.operatorName = QStringLiteral("admin");
    return s;
}

// The generator's floor: the same reads and inserts through SQLite's C interface, one
// prepared statement, in one transaction that is undone.
double engineGenerator(int rows, std::mt19937& rng) {
    sqlite3* h = nullptr;
    sqlite3_open(biglibrary::databaseFile().toUtf8().constData(), &h);
    sqlite3_busy_timeout(h, 15000);
    sqlite3_exec(h, "pragma cache_size=-262144", nullptr, nullptr, nullptr);  // the generator's own cache
    QElapsedTimer t;
    t.start();
    sqlite3_exec(h, "begin immediate", nullptr, nullptr, nullptr);
    std::vector<QByteArray> readers;
    std::vector<qint64> books;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(h, "select [读者编号] from [读者资料] order by [读者编号]", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) readers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    sqlite3_prepare_v2(h, "select [ID] from [书籍资料]", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) books.push_back(sqlite3_column_int64(q, 0));
    sqlite3_finalize(q);
    sqlite3_prepare_v2(h,
                       "insert into [书籍归还清单] ([书籍索引],[读者索引],[借阅日期],[归还日期],[借出天数],[操作员]) values (?,?,?,?,?,?)",
                       -1, &q, nullptr);
    std::uniform_int_distribution<size_t> pickReader(0, readers.size() - 1), pickBook(0, books.size() - 1);
    std::uniform_int_distribution<int> pickDay(0, 360);
    for (int i = 0; i < rows; ++i) {
        const QDate lent = kYear.from.addDays(pickDay(rng));
        const QByteArray from = lent.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        const QByteArray to = lent.addDays(20).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        const QByteArray& reader = readers[pickReader(rng)];
        sqlite3_bind_int64(q, 1, books[pickBook(rng)]);
        sqlite3_bind_text(q, 2, reader.constData(), int(reader.size()), SQLITE_STATIC);
        sqlite3_bind_text(q, 3, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 4, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(q, 5, 20);
        sqlite3_bind_text(q, 6, "admin", 5, SQLITE_STATIC);
        sqlite3_step(q);
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    const double seconds = t.nsecsElapsed() / 1e9;
    sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rows / seconds;
}

// The generator: 50,000 returns written and then undone, so the data stays as it is.
void BM_LoanRecordGenerator(benchmark::State& state) {
    const Connection& c = db();
    benchkit::Figure& f = benchkit::figure(QStringLiteral("record generator (50,000 returns into 2,000,000; processor time per run)"));
    f.unit = QStringLiteral("rows/s");
    f.target = QStringLiteral("≥ 25,000 rows/s");
    f.targetValue = 25000;
    f.higherIsBetter = true;
    f.floorIs = QStringLiteral("the same reads and inserts alone (C interface)");
    std::mt19937 rng(7);
    for (auto _ : state) {
        double rowsPerSecond = 0;
        {
            Transaction outer(c);  // never committed: the generation's rows are undone
            const double c0 = benchkit::cpuMs();
            QElapsedTimer t;
            t.start();
            const int written = loanrecordstore::generate(c, generatorSettings(kGeneratedRows), rng).written;
            state.SetIterationTime(t.nsecsElapsed() / 1e9);
            rowsPerSecond = written / (t.nsecsElapsed() / 1e9);
            f.cpu.push_back(benchkit::cpuMs() - c0);
        }
        f.values.push_back(rowsPerSecond);
        const double f0 = benchkit::cpuMs();
        f.floors.push_back(engineGenerator(kGeneratedRows, rng));
        f.floorCpu.push_back(benchkit::cpuMs() - f0);
        state.counters["rows_per_s"] = rowsPerSecond;
    }
}
REPEATED(BM_LoanRecordGenerator);

// 开始统计 of the book groups by a column (every book counted, with its loans).
void BM_BookGroupsByPublisher(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("book groups by 出版社名 (开始统计)"), QStringLiteral("≤ 2 s"), 2000,
          [&] { bookrankstore::openGroups(ds, QStringLiteral("出版社名")); });
}
REPEATED(BM_BookGroupsByPublisher);

void BM_BookGroupsByTitle(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("book groups by 书籍名称 (开始统计)"), QStringLiteral("≤ 2 s"), 2000,
          [&] { bookrankstore::openGroups(ds, QStringLiteral("书籍名称")); });
}
REPEATED(BM_BookGroupsByTitle);

void BM_BookGroupsByShelf(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("book groups by 存放位置 (开始统计)"), QStringLiteral("≤ 2 s"), 2000,
          [&] { bookrankstore::openGroups(ds, QStringLiteral("存放位置")); });
}
REPEATED(BM_BookGroupsByShelf);

void BM_LendingRankingYear(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("lending ranking, top 100 titles of a year"), QStringLiteral("≤ 1 s"), 1000,
          [&] { bookrankstore::openLendingRanking(ds, kYear, kTop); });
}
REPEATED(BM_LendingRankingYear);

void BM_LendingRankingAllTime(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("lending ranking, top 100 titles of all time"), QStringLiteral("≤ 2 s"), 2000,
          [&] { bookrankstore::openLendingRanking(ds, std::nullopt, kTop); });
}
REPEATED(BM_LendingRankingAllTime);

void BM_ReaderRankingYear(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("reader ranking, top 100 of a year"), QStringLiteral("≤ 2 s"), 2000,
          [&] { circulationstatisticsstore::openReaderRanking(ds, circulationstatisticsstore::ReaderRanking::Readers, kYear, kTop); });
}
REPEATED(BM_ReaderRankingYear);

void BM_DepartmentRankingYear(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("department ranking of a year"), QStringLiteral("≤ 2 s"), 2000,
          [&] { circulationstatisticsstore::openReaderRanking(ds, circulationstatisticsstore::ReaderRanking::Departments, kYear, kTop); });
}
REPEATED(BM_DepartmentRankingYear);

void BM_ReaderGroupsByType(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, QStringLiteral("reader groups by 读者类型 (开始统计)"), QStringLiteral("≤ 2 s"), 2000,
          [&] { circulationstatisticsstore::openReaderGroups(ds, QStringLiteral("读者类型")); });
}
REPEATED(BM_ReaderGroupsByType);

// 流通率、借阅率统计 as the window computes it: the totals, the rows of the top-level classes,
// the work table refilled and opened.
void rates(benchmark::State& state, const QString& name, const QString& target, double targetMs, const std::optional<DateRange>& period) {
    const Connection& c = db();
    DataSet ds(&c);
    timed(state, name, target, targetMs, [&] {
        const circrates::Totals t = circrates::totals(c, oneToOne(), period);
        const auto rows = circrates::classRows(c, oneToOne(), period, t);
        circulationstatisticsstore::refillCirculationTable(c, rows);
        circulationstatisticsstore::openCirculationTable(ds);
    });
}

void BM_CirculationRatesYear(benchmark::State& state) {
    rates(state, QStringLiteral("circulation rates of a year"), QStringLiteral("≤ 1.5 s"), 1500, kYear);
}
REPEATED(BM_CirculationRatesYear);

void BM_CirculationRatesAllTime(benchmark::State& state) {
    rates(state, QStringLiteral("circulation rates, all loans"), QStringLiteral("≤ 3 s"), 3000, std::nullopt);
}
REPEATED(BM_CirculationRatesAllTime);

void BM_RentAndFineSumsYear(benchmark::State& state) {
    timed(state, QStringLiteral("rent and fine sums of a year"), QStringLiteral("≤ 2 s"), 2000, [&] { circulationstatisticsstore::fineSums(db(), kYear); });
}
REPEATED(BM_RentAndFineSumsYear);

}  // namespace

int main(int argc, char** argv) { return benchkit::runMain(argc, argv, {.open = [] { db(); }, .onBigLibrary = true}); }
