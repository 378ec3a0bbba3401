// The counter on a busy library's database (1,000,000 books, 100,000 readers, 500,000 open
// loans, 200,000 returned loans): one loan from the scanned number to the commit, one reader
// look-up and one one-key return, each timed one by one; every repetition reports its 99th
// percentile.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <random>
#include <time.h>

#include "circulation/rules/Lending.h"
#include "circulation/rules/Returns.h"
#include "core/Db.h"
#include "core/storage/SchemaStore.h"

namespace {

constexpr int kBooks = 1000000, kReaders = 100000, kLoans = 500000, kReturns = 200000;

QTemporaryDir* folder = nullptr;
Connection* conn = nullptr;

QString bookNumber(int i) { return QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0')); }
QString readerNumber(int i) { return QStringLiteral("R%1").arg(i, 7, 10, QLatin1Char('0')); }

// Inserts `n` rows with one prepared statement.
template <typename F>
void fill(const QString& sql, int n, F values) {
    QSqlQuery q(conn->db());
    q.prepare(sql);
    for (int i = 1; i <= n; ++i) {
        const QVariantList v = values(i);
        for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
        if (!q.exec()) throw DbError(q.lastError().text());
    }
}

void buildDatabase() {
    folder = new QTemporaryDir;
    conn = new Connection(QStringLiteral("bench-counter"));
    conn->openSqlite(folder->filePath(QStringLiteral("excel.cab")));
    schemastore::ensureSchema(*conn);
    const QString old = QDate::currentDate().addDays(-20).toString(QStringLiteral("yyyy-MM-dd"));
    const QString due = QDate::currentDate().addDays(10).toString(QStringLiteral("yyyy-MM-dd"));
    Transaction tx(*conn);
    conn->exec(QStringLiteral("insert into [读者类型] ([类型名称],[书籍借出册数],[书籍借出天数],[书籍续借次数],[无限制]) "
                              "values ('学生',10,30,1,'否'),('教师',0,0,0,'是')"));
    fill(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[标准ISBN],[中图分类],[分类名称],[出版社名],[书籍价格],"
                        "[在馆状态],[馆内剩余],[入库时间]) values (?,?,?,'TP3','计算机','科学出版社',2580,?,1,?)"),
         kBooks, [&](int i) {
             return QVariantList{bookNumber(i), QStringLiteral("书名%1").arg(i), QStringLiteral("978-7-%1").arg(i),
                                 i <= kLoans ? QStringLiteral("借出") : QStringLiteral("在馆"), old};
         });
    fill(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[读者状态],[无限制],[办证日期]) "
                        "values (?,?,?,'正常','是',?)"),
         kReaders, [&](int i) {
             return QVariantList{readerNumber(i), QStringLiteral("读者%1").arg(i % 5000),
                                 i % 10 ? QStringLiteral("教师") : QStringLiteral("学生"), old};
         });
    fill(QStringLiteral("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                        "values (?,?,?,?,'admin',1,0)"),
         kLoans, [&](int i) { return QVariantList{readerNumber(i % kReaders + 1), i, old, due}; });
    fill(QStringLiteral("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期],[借出天数],[超期天数],[操作员]) "
                        "values (?,?,?,?,10,'未超期','admin')"),
         kReturns, [&](int i) { return QVariantList{readerNumber(i % kReaders + 1), kBooks - i, old, old}; });
    tx.commit();
    conn->exec(QStringLiteral("analyze"));
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

using Clock = std::chrono::steady_clock;

// The time this thread spent on the processor, in ms: what the program itself costs, apart
// from waiting for the disk or for a processor on a busy machine.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Times one call: wall time into `wall`, processor time into `cpu`; returns the wall time.
template <typename F>
double timed(std::vector<double>& wall, std::vector<double>& cpu, F f) {
    const double c0 = cpuMs();
    const auto t0 = Clock::now();
    f();
    const double t = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    cpu.push_back(cpuMs() - c0);
    wall.push_back(t);
    return t;
}

void report(benchmark::State& state, const std::vector<double>& wall, const std::vector<double>& cpu) {
    state.counters["p50_ms"] = percentile(wall, 0.50);
    state.counters["p99_ms"] = percentile(wall, 0.99);
    state.counters["cpu_p99_ms"] = percentile(cpu, 0.99);
}

int nextBook = kLoans + 1;  // books on the shelf, lent in order across repetitions
int nextReader = 1;         // readers served in turn, each once, so no limit is reached

// A counter lending to readers in turn, five books each, as at a busy desk; the repeat-loan
// question is on, so each scan also reads the return history.
void BM_OneLoan(benchmark::State& state) {
    if (!conn) buildDatabase();
    counter::LendingDesk desk(*conn, counter::books());
    desk.oneKey = [] { return true; };
    desk.chongfu = [] { return 1; };
    desk.operatorName = [] { return QStringLiteral("admin"); };
    std::vector<double> wall, cpu;
    int n = 0;
    for (auto _ : state) {
        if (n++ % 5 == 0) {
            desk.clear();
            desk.lookUp(readerNumber(nextReader++ % kReaders + 1));
        }
        const QString number = bookNumber(nextBook++);
        counter::ScanStatus status{};
        const double t = timed(wall, cpu, [&] {
            status = desk.scan(desk.reader().number, number, counter::ScanBy::Number, {}).status;
        });
        if (status != counter::ScanStatus::Lent) state.SkipWithError("a loan was refused");
        state.SetIterationTime(t / 1000.0);
    }
    report(state, wall, cpu);
}

// The floor under every loan: a transaction of one conditional update, committed (the disk's
// flush of the write-ahead log).
void BM_OneUpdateCommitted(benchmark::State& state) {
    if (!conn) buildDatabase();
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const double t = timed(wall, cpu, [&] {
            Transaction tx(*conn);
            conn->exec(QStringLiteral("update [读者资料] set [借阅次数]=[借阅次数]+1 where [读者编号]=?"), {readerNumber(1)});
            tx.commit();
        });
        state.SetIterationTime(t / 1000.0);
    }
    report(state, wall, cpu);
}

void BM_ReaderLookUp(benchmark::State& state) {
    if (!conn) buildDatabase();
    counter::LendingDesk desk(*conn, counter::books());
    std::mt19937 rng(7);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const QString number = readerNumber(int(rng() % kReaders) + 1);
        counter::ReaderRefusal r{};
        const double t = timed(wall, cpu, [&] { r = desk.lookUp(number); });
        if (r != counter::ReaderRefusal::None) state.SkipWithError("a reader was refused");
        state.SetIterationTime(t / 1000.0);
    }
    report(state, wall, cpu);
}

int nextReturn = 1;  // lent books, returned in order across repetitions

// A counter returning books one-key: from the scanned number to the commit of the loan's
// delete, its history row and the copy back on the shelf.
void BM_OneReturn(benchmark::State& state) {
    if (!conn) buildDatabase();
    counter::ReturnDesk desk(*conn, counter::books());
    desk.mode = [] { return counter::ReturnMode::OneKey; };
    desk.operatorName = [] { return QStringLiteral("admin"); };
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const QString number = bookNumber(nextReturn++);
        counter::ReturnStatus status{};
        const double t = timed(wall, cpu, [&] { status = desk.scanNumber({}, number, {}).status; });
        if (status != counter::ReturnStatus::Done) state.SkipWithError("a return was refused");
        state.SetIterationTime(t / 1000.0);
    }
    report(state, wall, cpu);
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Each call timed by itself, five repetitions, with their minimum and maximum.
void timedRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ComputeStatistics("min", minOf)
        ->ComputeStatistics("max", maxOf);
}

BENCHMARK(BM_OneLoan)->Apply(timedRuns)->Iterations(2000);
BENCHMARK(BM_OneUpdateCommitted)->Apply(timedRuns)->Iterations(2000);
BENCHMARK(BM_ReaderLookUp)->Apply(timedRuns)->Iterations(5000);
BENCHMARK(BM_OneReturn)->Apply(timedRuns)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete conn;
    delete folder;
    return 0;
}
