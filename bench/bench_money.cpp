// Money on a large database: the one-time conversion of a file that kept money as REAL yuan
// (the first start after the update, before the login window), and a sum over every price.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Db.h"
#include "shell/dmdal.h"
#include "support/OldFiles.h"

namespace {

QTemporaryDir* home = nullptr;
QString templateFile;

// A version-1 file: money columns REAL, 1,000,000 books with prices and 100,000 deposit records.
void buildOldFile() {
    home = new QTemporaryDir;
    qputenv("LIBRARY_HOME", home->path().toUtf8());
    for (const char* f : {"set_ini", "excel"}) QDir(home->path()).mkpath(QString::fromLatin1(f));
    templateFile = home->filePath("old.cab");
    Connection c("template");
    c.openSqlite(templateFile);
    oldfiles::createVersion1Tables(c);
    Transaction tx(c);
    c.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
           "insert into [书籍资料] ([书籍编号],[书籍名称],[拼音],[标准ISBN],[作者信息],[出版社名],[书籍价格],"
           "[中图分类],[入库时间],[内容简介]) "
           "select printf('B%07d', i), '书名' || i, 'SM' || i, '978-7-5600-' || (i % 10000), '作者' || (i % 997), "
           "'出版社' || (i % 300), (i % 9000) / 100.0 + 0.05, 'TP' || (i % 400), '2020-01-01', "
           "'这是一本关于图书馆管理与信息检索的书，内容简介足够长以占据一行的空间。' || i from n");
    c.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
           "insert into [读者充押金] ([读者编号],[充押金额],[充值日期]) select 'R' || (i % 5000), (i % 200) - 99.9, '2020-01-01' from n");
    tx.commit();
    c.exec("PRAGMA user_version = 1");
    c.close();
}

// The start on the old file (conversion included), and for comparison on the same file once
// converted.
void BM_StartOnLargeFile(benchmark::State& state, bool oldFile) {
    if (!home) buildOldFile();
    const QString db = home->filePath("excel/excel.cab");
    auto place = [&db](const QString& from) {
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(db + QString::fromLatin1(suffix));
        QFile::copy(from, db);
    };
    const QString converted = home->filePath("converted.cab");
    if (!QFile::exists(converted)) {
        place(templateFile);
        { Tdm d; }
        QFile::copy(db, converted);
    }
    for (auto _ : state) {
        state.PauseTiming();
        place(oldFile ? templateFile : converted);
        state.ResumeTiming();
        Tdm d;
        if (!d.ADOConnection1.isOpen()) state.SkipWithError("the database did not open");
    }
}
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
BENCHMARK_CAPTURE(BM_StartOnLargeFile, converting_old_file, true)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_StartOnLargeFile, current_file, false)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

void BM_SumOfEveryPrice(benchmark::State& state) {
    if (!home) buildOldFile();
    Tdm d;  // the converted file of the last start
    for (auto _ : state) benchmark::DoNotOptimize(sumMoney(d.ADOConnection1, "select sum([书籍价格]) from [书籍资料]"));
}
BENCHMARK(BM_SumOfEveryPrice)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete home;
    return 0;
}
