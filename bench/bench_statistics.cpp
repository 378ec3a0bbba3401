// What a librarian waits for in the statistics windows over 1,000,000 books with about
// 2,000,000 returns in 书籍归还清单: the book groups of one column (开始统计 of 书籍资料分类统计),
// the lending ranking of the top 100 titles over a year, the reader ranking, the circulation
// rates of 流通率、借阅率统计 (totals, the rows of the top-level classes and the work table), and
// the rent and fine sums of a year. The returns are written by the loan-record generator, whose
// speed (rows per second) is measured too.
//
// The returns go into a copy of the large library (the shared one stays as the other
// benchmarks expect it), kept under /tmp like it, so a second run starts at once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>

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

// Change whenever the returns added to the copy change.
constexpr int kStatsVersion = 1;
constexpr int kReturns = 2000000;
constexpr int kTop = 100;
const QDate kFirstLoan(2022, 1, 1);
const QDate kLastLoan(2026, 12, 4);
// The period of the ranking, the rates and the sums: one year of the five.
const DateRange kYear{QDate(2025, 1, 1), QDate(2025, 12, 31)};

QString folder() { return QStringLiteral("/tmp/library-bench-stats-v%1").arg(kStatsVersion); }
QString speedFile() { return folder() + QStringLiteral("/generator-rows-per-second"); }

double rowsPerSecond = 0;  // of the set-up's generation (read back from the folder when cached)

loanrecordstore::Settings generatorSettings(int count) {
    loanrecordstore::Settings s;
    s.maxPerReader = 1;
    s.count = count;
    s.days = 20;
    s.from = Day(kFirstLoan);
    s.to = Day(kLastLoan);
    s.noWeekends = true;
    s.operatorName = QStringLiteral("admin");
    return s;
}

// Writes the returns into the freshly copied library, with a rent on every fifth and a fine on
// every tenth so the sums add real amounts.
void addReturns(const Connection& c) {
    std::fprintf(stderr, "bench data: writing %d returns into %s\n", kReturns, qPrintable(folder()));
    std::mt19937 rng(20261214);
    Transaction tx(c);  // the returns and their charges together: a failed set-up leaves none
    QElapsedTimer t;
    t.start();
    const loanrecordstore::Outcome out = loanrecordstore::generate(c, generatorSettings(kReturns), rng);
    rowsPerSecond = out.written / (t.nsecsElapsed() / 1e9);
    std::fprintf(stderr, "bench data: %d rows in %.1f s (%.0f rows/s)\n", out.written, t.nsecsElapsed() / 1e9, rowsPerSecond);
    c.exec(QStringLiteral("update [书籍归还清单] set [租金金额]=? where [序号]%5=0"), {Money::parse(QStringLiteral("1.50"))->toDb(c.dialect())});
    c.exec(QStringLiteral("update [书籍归还清单] set [罚款金额]=? where [序号]%10=0"), {Money::parse(QStringLiteral("0.80"))->toDb(c.dialect())});
    tx.commit();
    QFile f(speedFile());
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::number(rowsPerSecond, 'f', 0));
}

const Connection& db() {
    if (!dm) {
        const QString dir = folder();
        const bool cached = QFile::exists(dir + QStringLiteral("/complete"));
        if (!cached) {
            // A copy finished earlier (the generation failed after it) is used again.
            const QString copied = dir + QStringLiteral("/copied");
            if (!QFile::exists(copied)) {
                const QString source = biglibrary::programFolder(QStringLiteral(LIBRARY_STAGE));
                QDir(dir).removeRecursively();
                std::fprintf(stderr, "bench data: copying %s to %s\n", qPrintable(source), qPrintable(dir));
                if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source, dir}) != 0) {
                    std::fprintf(stderr, "bench data: copy failed\n");
                    std::exit(1);
                }
                QFile::remove(dir + QStringLiteral("/complete"));
                QFile f(copied);
                f.open(QIODevice::WriteOnly);
            }
        }
        qputenv("LIBRARY_HOME", dir.toUtf8());
        dm = new Tdm();
        app::settings().readLoginValues(&dm->ADOConnection1);
        if (!cached) {
            addReturns(dm->ADOConnection1);
            QFile f(dir + QStringLiteral("/complete"));
            f.open(QIODevice::WriteOnly);
        } else {
            QFile f(speedFile());
            if (f.open(QIODevice::ReadOnly)) rowsPerSecond = f.readAll().toDouble();
        }
    }
    return dm->ADOConnection1;
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

template <class Step>
void timed(benchmark::State& state, Step step) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        step();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

#define REPEATED(b)                                                                                            \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)              \
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true)

bool oneToOne() { return app::settings()->OneToOne == 1; }

// The generator alone: 50,000 returns written and then undone, so the data stays as it is.
// The set-up's own rows per second (2,000,000 rows in one run) is reported as a counter.
void BM_LoanRecordGenerator(benchmark::State& state) {
    const Connection& c = db();
    constexpr int kRows = 50000;
    std::mt19937 rng(7);
    int written = 0;
    for (auto _ : state) {
        Transaction outer(c);  // never committed: the generation's rows are undone
        QElapsedTimer t;
        t.start();
        written = loanrecordstore::generate(c, generatorSettings(kRows), rng).written;
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["rows"] = written;
    state.counters["rows_per_s"] = benchmark::Counter(written, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["setup_rows_per_s"] = rowsPerSecond;
}
REPEATED(BM_LoanRecordGenerator);

// 开始统计 of the book groups by 出版社名 (every book counted, with its loans).
void BM_BookGroupsByPublisher(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, [&] { bookrankstore::openGroups(ds, QStringLiteral("出版社名")); });
    state.counters["groups"] = ds.recordCount();
}
REPEATED(BM_BookGroupsByPublisher);

// The same by 书籍名称: the column with the most groups.
void BM_BookGroupsByTitle(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, [&] { bookrankstore::openGroups(ds, QStringLiteral("书籍名称")); });
    state.counters["groups"] = ds.recordCount();
}
REPEATED(BM_BookGroupsByTitle);

// The top 100 titles by the returns of one year.
void BM_LendingRankingYear(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, [&] { bookrankstore::openLendingRanking(ds, kYear, kTop); });
    state.counters["rows"] = ds.recordCount();
}
REPEATED(BM_LendingRankingYear);

// The top 100 titles over all time (the books' 借出次数).
void BM_LendingRankingAllTime(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, [&] { bookrankstore::openLendingRanking(ds, std::nullopt, kTop); });
    state.counters["rows"] = ds.recordCount();
}
REPEATED(BM_LendingRankingAllTime);

// The top 100 readers by the returns of one year.
void BM_ReaderRankingYear(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, [&] { circulationstatisticsstore::openReaderRanking(ds, circulationstatisticsstore::ReaderRanking::Readers, kYear, kTop); });
    state.counters["rows"] = ds.recordCount();
}
REPEATED(BM_ReaderRankingYear);

// The departments by the returns of one year.
void BM_DepartmentRankingYear(benchmark::State& state) {
    DataSet ds(&db());
    timed(state, [&] { circulationstatisticsstore::openReaderRanking(ds, circulationstatisticsstore::ReaderRanking::Departments, kYear, kTop); });
    state.counters["rows"] = ds.recordCount();
}
REPEATED(BM_DepartmentRankingYear);

// 流通率、借阅率统计 of one year as the window computes it: the totals, the rows of the
// top-level classes, the work table refilled and opened.
void BM_CirculationRatesYear(benchmark::State& state) {
    const Connection& c = db();
    DataSet ds(&c);
    qint64 events = 0;
    timed(state, [&] {
        const circrates::Totals t = circrates::totals(c, oneToOne(), kYear);
        const auto rows = circrates::classRows(c, oneToOne(), kYear, t);
        circulationstatisticsstore::refillCirculationTable(c, rows);
        circulationstatisticsstore::openCirculationTable(ds);
        events = t.all.events;
    });
    state.counters["classes"] = ds.recordCount();
    state.counters["loans"] = double(events);
}
REPEATED(BM_CirculationRatesYear);

// The same without a period (every loan).
void BM_CirculationRatesAllTime(benchmark::State& state) {
    const Connection& c = db();
    DataSet ds(&c);
    qint64 events = 0;
    timed(state, [&] {
        const circrates::Totals t = circrates::totals(c, oneToOne(), std::nullopt);
        const auto rows = circrates::classRows(c, oneToOne(), std::nullopt, t);
        circulationstatisticsstore::refillCirculationTable(c, rows);
        circulationstatisticsstore::openCirculationTable(ds);
        events = t.all.events;
    });
    state.counters["classes"] = ds.recordCount();
    state.counters["loans"] = double(events);
}
REPEATED(BM_CirculationRatesAllTime);

// 租金罚款统计 of one year.
void BM_RentAndFineSumsYear(benchmark::State& state) {
    const Connection& c = db();
    circulationstatisticsstore::FineSums s;
    timed(state, [&] { s = circulationstatisticsstore::fineSums(c, kYear); });
    state.counters["all_yuan"] = s.all().toString().toDouble();
}
REPEATED(BM_RentAndFineSumsYear);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    db();  // the data set-up, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete dm;
    dm = nullptr;
    return 0;
}
