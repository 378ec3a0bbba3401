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

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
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
constexpr int kReaders = 5000;
constexpr int kLoans = 12000;
constexpr int kReturns = 60000;
constexpr int kPageSize = 100;
const char* const kFolder = "/tmp/library-bench-periodicals-v1";

// ---- The data ----------------------------------------------------------------------------

const QStringList kHeads = QStringLiteral(
    "中国 当代 现代 大众 青年 少年 儿童 家庭 文化 科学 计算机 电子 软件 网络 经济 金融 管理 教育 语文 数学 物理 化学 "
    "生物 地理 历史 文学 艺术 音乐 美术 摄影 电影 体育 健康 医学 农业 环境 法律 新闻 读书 旅游 汽车 航空 建筑")
                                .split(QLatin1Char(' '));
const QStringList kTails = QStringLiteral(
    "学报 杂志 月刊 周刊 文摘 画报 研究 天地 世界 导刊 评论 参考 之友 时代 前沿 技术 与应用 教学 通讯 博览 报道 选刊")
                                .split(QLatin1Char(' '));
const QStringList kPublishers = QStringLiteral(
    "人民出版社 科学出版社 中国青年出版社 知识出版社 读者出版集团 中国科学院 教育部主管 清华大学 北京大学 "
    "中国计算机学会 中国电子学会 经济日报社 光明日报社 新华通讯社 人民日报社 中华书局 商务印书馆 上海文艺出版社")
                                     .split(QLatin1Char(' '));
const QStringList kPlaces = QStringLiteral("北京 北京 北京 上海 南京 杭州 兰州 长沙 武汉 广州 成都 西安").split(QLatin1Char(' '));
const QStringList kFrequencies = QStringLiteral("月刊 月刊 月刊 半月刊 周刊 双月刊 季刊").split(QLatin1Char(' '));
const QStringList kShelves = QStringLiteral("期刊阅览室 过刊库 一楼 二楼 三楼").split(QLatin1Char(' '));
const char* const kClasses[][2] = {
    {"TP3", "计算技术"}, {"TP31", "程序设计"}, {"TP393", "计算机网络"}, {"G2", "信息与知识传播"}, {"G4", "教育"},
    {"G8", "体育"},     {"F8", "财政金融"},   {"F2", "经济管理"},     {"I2", "中国文学"},       {"J4", "摄影艺术"},
    {"K9", "地理"},     {"R1", "预防医学"},   {"S", "农业科学"},      {"O1", "数学"},           {"O4", "物理学"},
    {"D9", "法律"},     {"H1", "汉语"},       {"X", "环境科学"},      {"V", "航空航天"},        {"TU", "建筑科学"},
};

class Gen {
public:
    int num(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    const QString& pick(const QStringList& l) { return l[num(0, int(l.size()) - 1)]; }

private:
    std::mt19937 rng_{20261214};
};

void check(bool ok, const QSqlQuery& q) {
    if (ok) return;
    std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
    std::abort();
}

void fill(const QString& dbPath) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchgen"));
        db.setDatabaseName(dbPath);
        if (!db.open()) std::abort();
        QSqlQuery q(db);
        for (const char* p : {"pragma journal_mode=off", "pragma synchronous=off", "pragma cache_size=-500000"})
            q.exec(QString::fromLatin1(p));
        db.transaction();
        Gen g;
        check(q.prepare("insert into [期刊资料] ([期刊编号],[期刊名称],[拼音],[标准ISSN],[主编信息],[期刊价格],[中图分类],[分类名称],"
                        "[出版社名],[出版地点],[期刊刊次],[总刊次数],[期刊刊期],[所属语种],[期刊开本],[配送物品],[期刊页数],"
                        "[存放位置],[统一刊号],[订购号],[馆藏总量],[馆内剩余],[在馆状态],[借出次数],[入库时间],[备注信息],[图片]) "
                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              q);
        const QDate start(2010, 1, 1);
        int n = 0;
        for (int title = 1; n < kIssues; ++title) {
            const QString name = g.pick(kHeads) + (g.num(0, 3) == 0 ? g.pick(kHeads) : QString()) + g.pick(kTails);
            const auto& cls = kClasses[g.num(0, int(std::size(kClasses)) - 1)];
            const QString issn = QStringLiteral("%1-%2").arg(g.num(1000, 2999)).arg(g.num(1000, 9999));
            const QString publisher = g.pick(kPublishers), place = g.pick(kPlaces), frequency = g.pick(kFrequencies);
            const int price = g.num(3, 60) * 50;
            const int issues = g.num(30, 200);
            const int firstYear = g.num(2010, 2020);
            for (int k = 0; k < issues && n < kIssues; ++k) {
                ++n;
                const int copies = g.num(1, 3);
                const int out = g.num(0, 9) == 0 ? g.num(1, copies) : 0;
                const QVariantList values = {
                    QStringLiteral("QK%1").arg(n, 7, 10, QLatin1Char('0')), name, PinyinInitials(name), issn,
                    g.pick(kHeads) + QStringLiteral("编辑部"), price, QString::fromUtf8(cls[0]), QString::fromUtf8(cls[1]), publisher,
                    place, QStringLiteral("%1年第%2期").arg(firstYear + k / 12).arg(k % 12 + 1), QStringLiteral("总第%1期").arg(100 + k),
                    frequency, QStringLiteral("中文"), QStringLiteral("16开"), g.num(0, 4) == 0 ? QStringLiteral("光盘") : QString(),
                    QString::number(g.num(48, 160)), g.pick(kShelves), QStringLiteral("CN11-%1/%2").arg(g.num(1000, 9999)).arg(cls[0]),
                    QStringLiteral("%1-%2").arg(g.num(1, 90)).arg(g.num(10, 999)), copies, copies - out,
                    out > 0 ? QStringLiteral("借出") : QStringLiteral("在馆"), g.num(0, 40),
                    start.addDays(g.num(0, 5400)).toString(QStringLiteral("yyyy-MM-dd")),
                    g.num(0, 6) == 0 ? QStringLiteral("合订本") : QString(), QString()};
                for (int c = 0; c < values.size(); ++c) q.bindValue(c, values[c]);
                check(q.exec(), q);
            }
        }
        check(q.prepare("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[读者状态],[无限制]) values (?,?,'普通读者','正常','是')"), q);
        for (int i = 1; i <= kReaders; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')));
            q.bindValue(1, g.pick(kHeads) + g.pick(kTails));
            check(q.exec(), q);
        }
        check(q.prepare("insert into [期刊借阅清单] ([读者索引],[期刊索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                        "values (?,?,'2026-11-01','2026-12-01','admin',1,0)"),
              q);
        for (int i = 0; i < kLoans; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(g.num(1, kReaders), 6, 10, QLatin1Char('0')));
            q.bindValue(1, g.num(1, kIssues));
            check(q.exec(), q);
        }
        check(q.prepare("insert into [期刊归还清单] ([读者索引],[期刊索引],[借阅日期],[归还日期],[借出天数],[操作员]) "
                        "values (?,?,'2025-03-01','2025-03-20',19,'admin')"),
              q);
        for (int i = 0; i < kReturns; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(g.num(1, kReaders), 6, 10, QLatin1Char('0')));
            q.bindValue(1, g.num(1, kIssues));
            check(q.exec(), q);
        }
        q.exec(QStringLiteral("update [系统信息] set [期刊前置字符]='QK',[期刊编号宽度]=9,[期刊编号值]=%1").arg(kIssues + 1));
        q.exec(QStringLiteral("update [参数设置] set [分页记录]=%1,[一对一]=0").arg(kPageSize));
        db.commit();
        q.exec(QStringLiteral("pragma journal_mode=wal"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchgen"));
}

const Connection& db() {
    if (!dm) {
        const QString dir = QString::fromLatin1(kFolder);
        qputenv("LIBRARY_HOME", dir.toUtf8());
        if (!QFile::exists(dir + QStringLiteral("/complete"))) {
            QDir(dir).removeRecursively();
            for (const char* f : {"set_ini", "excel", "database", "report", "photo", "bookpic", "skin", "backup"})
                QDir(dir).mkpath(QString::fromLatin1(f));
            std::fprintf(stderr, "bench data: making %s (kept for later runs)\n", kFolder);
            {
                Tdm d;  // the schema of the program, with its seed rows
            }
            fill(dir + QStringLiteral("/excel/excel.cab"));
            QFile f(dir + QStringLiteral("/complete"));
            f.open(QIODevice::WriteOnly);
        }
        dm = new Tdm();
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

// Times `step` until the window has painted its result (the pending paints done).
template <class Step>
double painted(TfrmqiKan&, Step step) {
    QElapsedTimer t;
    t.start();
    step();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e9;
}

// When the list's grid last finished painting, on the clock of a timer started elsewhere.
class PaintClock : public QObject {
public:
    PaintClock(QWidget* viewport, const QElapsedTimer& t) : t_(t) { viewport->installEventFilter(this); }
    qint64 lastPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const bool done = watched->event(e);  // the paint itself, then the time
            lastPaint = t_.nsecsElapsed();
            return done;
        }
        return false;
    }

private:
    const QElapsedTimer& t_;
};

// The list opened (tree, page size, count and first page, the current issue's tabs) until its
// page is painted; and until its statistics bar is complete.
void BM_ListOpened(benchmark::State& state) {
    TfrmqiKan& w = window();
    QElapsedTimer t;
    PaintClock clock(w.findChild<ListGrid*>(QStringLiteral("DBGridEh1"))->viewport(), t);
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
        state.SetIterationTime(painted(w, [&] { w.Button2Click(); }));
    }
}
REPEATED(BM_PageFirst);

void BM_PageLast(benchmark::State& state) {
    TfrmqiKan& w = window();
    for (auto _ : state) {
        w.Button2Click();
        state.SetIterationTime(painted(w, [&] { w.Button5Click(); }));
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
        state.SetIterationTime(painted(w, [&] { q->setPage(q->pageCount() / 2); }));
    }
    state.counters["page"] = q->currentPage();
}
REPEATED(BM_PageMiddle);

void BM_PageMiddleNext(benchmark::State& state) {
    TfrmqiKan& w = window();
    ListQuery* q = w.findChild<ListGrid*>(QStringLiteral("DBGridEh1"))->listQuery();
    q->setPage(q->pageCount() / 2);
    for (auto _ : state) {
        state.SetIterationTime(painted(w, [&] { w.Button4Click(); }));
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
    for (auto _ : state) state.SetIterationTime(painted(w, [&] { grid->titleClick(QStringLiteral("期刊名称")); }));
}
REPEATED(BM_TitleClick);

// The floor of the painted steps: the same window painted again, nothing changed.
void BM_FloorWindowPaint(benchmark::State& state) {
    TfrmqiKan& w = window();
    QApplication::processEvents();
    timed(state, [&] { w.repaint(); });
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
