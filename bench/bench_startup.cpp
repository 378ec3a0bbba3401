// Start-up of the data module on a large database, and the speed of the pinyin routine.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include "shell/TextRoutines.h"
#include "shell/dmdal.h"

namespace {

QTemporaryDir* home = nullptr;

void buildDatabase() {
    home = new QTemporaryDir;
    qputenv("LIBRARY_HOME", home->path().toUtf8());
    Tdm d;
    const Connection& c = d.ADOConnection1;
    Transaction tx(c);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QString old = QDate::currentDate().addDays(-400).toString("yyyy-MM-dd");
    for (int i = 1; i <= 100000; ++i)
        c.exec("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音],[标准ISBN],[中图分类],[入库时间]) values (?,?,?,?,?,?)",
               {QString("B%1").arg(i, 8, 10, QChar('0')), QString("书名%1").arg(i), "SM", "978-7-5600-1234-5", "TP3", old});
    for (int i = 1; i <= 20000; ++i)
        c.exec("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[办证日期]) values (?,?,?,?)",
               {QString("R%1").arg(i, 8, 10, QChar('0')), QString("读者%1").arg(i), "普通读者", old});
    for (int i = 1; i <= 50000; ++i)
        c.exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员]) values (?,?,?,?,?)",
               {QString("R%1").arg(i % 20000 + 1, 8, 10, QChar('0')), i, old, today, "admin"});
    // A few reservations, some expired, so the purge has work.
    for (int i = 1; i <= 200; ++i)
        c.exec("insert into [读者预定] ([读者编号],[书籍索引],[终止日期]) values (?,?,?)",
               {"R00000001", i, i % 2 ? old : today});
    tx.commit();
}

void BM_DataModuleStartup(benchmark::State& state) {
    if (!home) buildDatabase();
    for (auto _ : state) {
        Tdm d;
        benchmark::DoNotOptimize(d.ADOConnection1.isOpen());
    }
}
BENCHMARK(BM_DataModuleStartup)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PinyinInitials(benchmark::State& state) {
    QString text;
    while (text.size() < 1 << 20) text += QStringLiteral("中华人民共和国图书馆管理系统 Library 2024（第3版）计算机网络");
    const qint64 bytes = toGbk(text).size();
    for (auto _ : state) benchmark::DoNotOptimize(PinyinInitials(text));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PinyinInitials)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete home;
    return 0;
}
