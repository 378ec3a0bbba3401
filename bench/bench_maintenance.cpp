// What the librarian waits for in the maintenance windows: 立即产生 of 100,000 free barcode
// labels (the rows written and the list opened again), and 今日数据 on a large database
// (1,000,000 books, 1,000,000 returns and 200,000 readers, a few of them today's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include "core/DataSet.h"
#include "core/rules/FreeBarcodes.h"
#include "core/storage/BarcodeStore.h"
#include "core/storage/TodayStore.h"
#include "shell/dmdal.h"

namespace {

// Both are created on the first call to db() and deleted at the end of main, so every benchmark in
// the run shares one database in one temporary directory.
QTemporaryDir* home = nullptr;
Tdm* data = nullptr;

// LIBRARY_HOME is set, and its set_ini and excel folders are made, before Tdm is constructed; the
// connection returned belongs to that single Tdm.
const Connection& db() {
    if (!data) {
        home = new QTemporaryDir;
        qputenv("LIBRARY_HOME", home->path().toUtf8());
        for (const char* f : {"set_ini", "excel"}) QDir(home->path()).mkpath(QString::fromLatin1(f));
        data = new Tdm;
    }
    return data->ADOConnection1;
}

// Extra statistics over the repetitions, reported beside the default aggregates.
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_MakeHundredThousandLabels(benchmark::State& state) {
    const Connection& c = db();
    FreeBarcodeRun run;
    run.width = 10;
    run.start = 1;
    run.count = 100000;
    run.prefix = QStringLiteral("T");
    run.above = QStringLiteral("市图书馆");
    run.below = QStringLiteral("期刊阅览室");
    for (auto _ : state) {
        // Emptying the table is left out of the time, so each repetition times only writing the
        // rows and opening the list again.
        state.PauseTiming();
        barcodestore::clear(c);
        state.ResumeTiming();
        barcodestore::append(c, run);
        DataSet list(&c);
        list.openTable(QStringLiteral("barcode"), {}, {}, QStringLiteral("[条形码]"));
        // The count can match only because clear emptied the table first, so the table holds
        // exactly this run's rows.
        if (list.recordCount() != run.count) state.SkipWithError("labels missing");
    }
}
BENCHMARK(BM_MakeHundredThousandLabels)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

void BM_TodaysFiguresOnLargeDatabase(benchmark::State& state) {
    const Connection& c = db();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The rows are inserted only when the book table is empty, which is on the first repetition,
    // and outside the timed loop.
    if (c.scalar(QStringLiteral("select count(*) from [书籍资料]")).toInt() == 0) {
        // All three inserts share one transaction, committed at the end.
        Transaction tx(c);
        // One day in a thousand is today.
        const QString day = QStringLiteral("case when i % 1000 = 0 then '") + today +
                            QStringLiteral("' else date('2020-01-01', '+' || (i % 2000) || ' days') end");
        // A counter from 1 to 1,000,000 that begins each insert.
        const QString rows = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) ");
        c.exec(rows + QStringLiteral("insert into [书籍资料] ([书籍编号],[藏书总量],[入库时间]) select printf('B%07d', i), 1, ") + day +
               QStringLiteral(" from n"));
        c.exec(rows + QStringLiteral("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期],[罚款金额]) "
                                     "select 'R' || (i % 200000), i, '2020-01-01', ") +
               day + QStringLiteral(", i % 500 from n"));
        c.exec(rows + QStringLiteral("insert into [读者资料] ([读者编号],[办证日期]) select 'R' || i, ") + day +
               QStringLiteral(" from n where i <= 200000"));
        tx.commit();
    }
    // DoNotOptimize keeps the figures from being discarded, so every pass really reads them.
    for (auto _ : state) benchmark::DoNotOptimize(todaystore::read(c, QDate::currentDate()));
}
BENCHMARK(BM_TodaysFiguresOnLargeDatabase)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The Tdm is deleted before the temporary directory that holds its files.
    delete data;
    delete home;
    return 0;
}
