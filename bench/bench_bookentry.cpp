// What a cataloguer waits for at the book entry window, on a catalogue of 1,000,000 books
// (Chinese titles, 2,000 classes, 100,000 open loans): one book saved with 保存信息 (checks,
// the row stored with its counter step, the next row prepared with an automatic number), and a
// 复本 of 100 copies (question answered, progress window, 100 rows and counter steps stored);
// and each of the two stores without the window. Each is repeated 5 times; min, median and
// max are reported. Every save is one transaction, so each waits once for the disk's sync.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "BenchKit.h"
#include "catalogue/rules/BookNumbering.h"
#include "catalogue/rules/BookSave.h"
#include "catalogue/storage/BookEntryStore.h"
#include "catalogue/windows/addbookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/dmdal.h"

namespace {

QTemporaryDir& home() {
    static QTemporaryDir d;
    return d;
}

const Connection& bigCatalogue() {
    if (dm) return dm->ADOConnection1;
    qputenv("LIBRARY_HOME", home().path().toUtf8());
    for (const char* f : {"set_ini", "excel", "database", "report", "bookpic"}) QDir(home().path()).mkpath(QString::fromLatin1(f));
    dm = new Tdm();
    const Connection& c = dm->ADOConnection1;
    Transaction tx(c);
    c.exec("create temp table w(i integer primary key, t text)");
    const char* words[] = {"中国", "历史", "文学", "平凡", "世界", "科学", "技术", "教育", "心理", "经济",
                           "管理", "哲学", "艺术", "音乐", "数学", "物理", "化学", "生物", "地理", "故事"};
    for (int i = 0; i < 20; ++i) c.exec("insert into w values (?,?)", {i, QString::fromUtf8(words[i])});
    c.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
           "insert into [书籍资料] ([书籍编号],[书籍名称],[拼音],[标准ISBN],[作者信息],[出版社名],[书籍价格],[中图分类],"
           "[种次号],[索书号],[藏书总量],[馆内剩余],[在馆状态],[入库时间]) "
           "select printf('B%07d', i), (select t from w where w.i = n.i % 20) || (select t from w where w.i = (n.i / 20) % 20) "
           "|| '第' || (i % 50) || '卷', 'ZGLS', printf('97875%08d', i), '作者' || (i % 997), '出版社' || (i % 300), "
           "i % 8000, 'I' || (200 + i % 2000), i % 500, 'I' || (200 + i % 2000) || '/' || (i % 500), 1, 1, '在馆', '2025-06-01' from n");
    c.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
           "insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
           "select printf('R%06d', i % 20000), i * 7, '2026-12-01', '2027-01-01', 'admin', 1, 0 from n");
    c.exec("update [系统信息] set [编号宽度]=8,[前置字符]='B',[编号值]=2000000");
    tx.commit();
    // The program commits with the database's default sync (each commit waits for the disk);
    // BENCH_SYNC_NORMAL=1 measures the same work without that wait.
    if (qEnvironmentVariableIsSet("BENCH_SYNC_NORMAL")) c.exec("PRAGMA synchronous=NORMAL");
    return c;
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The window on a new book of its own, as its openers open it.
struct Window {
    Window() : ds(*w.dataSet()) {
        bigCatalogue();
        app::settings().valuesForTest().Auto = 1;
        w.startNew();
        w.show();
    }
    void typeBook(int i) {
        // What the cataloguer typed: not part of the wait.
        ds.setValue("书籍名称", QStringLiteral("平凡的世界第%1部").arg(i));
        ds.setValue("作者信息", QStringLiteral("路遥"));
        ds.setValue("中图分类", QStringLiteral("I247.5"));
        ds.setValue("种次号", QStringLiteral("7"));
        ds.setValue("书籍价格", QStringLiteral("64.80"));
    }
    TfrmAddBook w;
    DataSet& ds;  // the window's record
};

void BM_SaveOneBook(benchmark::State& state) {
    Window win;
    int i = 0;
    for (auto _ : state) {
        win.typeBook(++i);
        const auto t0 = std::chrono::steady_clock::now();
        win.w.BitBtn1Click();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (!win.w.Saved || win.ds.state() != DataSet::State::Insert) state.SkipWithError("not stored");
    }
}
BENCHMARK(BM_SaveOneBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

// The store alone, as the issue words it: the number drawn and the row stored (one
// transaction with its counter step), without the window's refresh of its fields.
void BM_StoreOneRow(benchmark::State& state) {
    const Connection& c = bigCatalogue();
    DataSet ds(&c);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bookentrystore::openNew(ds, Day::today());
        ds.setValue("书籍名称", QStringLiteral("平凡的世界第%1部").arg(++i));
        ds.setValue("中图分类", QStringLiteral("I247.5"));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ds.setValue("书籍编号", booknumbering::getNum(c));
        const auto out = booksave::BookSaver(ds).storeNew({});
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (!out.ok()) state.SkipWithError("not stored");
    }
}
BENCHMARK(BM_StoreOneRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

void BM_Copies100Store(benchmark::State& state) {
    const Connection& c = bigCatalogue();
    DataSet ds(&c);
    static int i = 0;
    for (auto _ : state) {
        bookentrystore::openNew(ds, Day::today());
        ds.setValue("书籍名称", QStringLiteral("平凡的世界第%1部").arg(++i));
        ds.setValue("中图分类", QStringLiteral("I247.5"));
        ds.setValue("种次号", QStringLiteral("7"));
        ds.setValue("书籍编号", QStringLiteral("X%1").arg(i));
        const auto t0 = std::chrono::steady_clock::now();
        booksave::Options o;
        o.mode = booksave::Mode::Copies;
        o.count = 100;
        const auto out = booksave::BookSaver(ds).storeNew(o);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (!out.ok()) state.SkipWithError("not stored");
    }
}
BENCHMARK(BM_Copies100Store)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

void BM_Copies100(benchmark::State& state) {
    Window win;
    const msg::Handler old = msg::setHandler([](const msg::Shown&) { return true; });  // Yes to every question
    auto* copies = win.w.findChild<QCheckBox*>("CheckBox4");
    auto* count = win.w.findChild<QLineEdit*>("Edit1");
    const int before = bigCatalogue().scalar("select count(*) from [书籍资料]").toInt();
    int i = 0;
    for (auto _ : state) {
        copies->setChecked(true);
        count->setText("100");
        win.typeBook(++i);
        const auto t0 = std::chrono::steady_clock::now();
        win.w.BitBtn1Click();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const int stored = bigCatalogue().scalar("select count(*) from [书籍资料]").toInt() - before;
    if (stored != 100 * int(state.iterations())) state.SkipWithError("copies missing");
    msg::setHandler(old);
}
BENCHMARK(BM_Copies100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return benchkit::runMain(argc, argv); }
