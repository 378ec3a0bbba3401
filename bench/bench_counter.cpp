// The counter on a large library, with the program's own connection and settings, for books or
// periodical issues:
//   bench_counter [--kind=books|periodicals] [Google Benchmark options]
// Books (the default) run on the benchmarks' large library (1,000,000 books, 100,000 readers,
// 500,000 open loans, 2,000,000 returns): one loan from the scanned number to the commit
// (random books on the shelf, readers in turn, five books each, the repeat-loan question on),
// one one-key return (random open loans), one reader look-up. Periodicals run on a library of
// 200,000 issues, 100,000 readers and 200,000 open loans, as their windows work: one issue
// scanned and lent on 借阅 (list lending), and one issue of the reader looked up scanned and
// returned on 归还 (the reader first, then the issue; the look-up is the third figure). Books also
// time the search by a part of an ISBN, a rare part and a common one, each until the result
// picker has painted its first page (then left without a choice), beside the part's keys read
// alone.
// Each repetition times 2,000 of them one by one and reports their 99th percentile (wall and
// processor time), beside the floor measured in the same repetition: a bare committed one-row
// update on the same file, run after each scan. Between two scans the program is idle, as at a
// real desk where seconds pass between scans: its idle work runs there, untimed, and is
// reported apart. The loans and returns balance, so the library stays as it was.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <random>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "PeriodicalLibrary.h"
#include "circulation/rules/Lending.h"
#include "circulation/rules/Returns.h"
#include "circulation/windows/CounterPickers.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Registry.h"
#include "core/rules/QueryCondition.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"

namespace {

constexpr int kScans = 2000;

// What differs between the kinds: the library, its readers, what is on the shelf, the desks'
// way of lending and returning, and the targets.
struct Kind {
    const counter::ItemKind& items;
    void (*open)();
    int readers;
    QString (*readerNumber)(int);
    QString lendingReadersSql;  // readers who may borrow five items more (a date may be bound)
    QString onShelf;            // the condition on the item row b
    int oneToOne;               // the library's 一对一
    bool oneKey;                // lends and returns at the scan (books), or from a list on 借阅 / 归还
    QString loanTarget, returnTarget;
    double targetMs;            // 0: the target is against the floor
};

periodicallibrary::Size periodicalSize() {
    periodicallibrary::Size s;
    s.issues = 200000;
    s.readers = 100000;
    s.loans = 200000;
    s.returns = 200000;
    s.stockFollowsLoans = true;
    return s;
}

const Kind& books() {
    static const Kind k{counter::books(),
                        [] { biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE)); },
                        biglibrary::size().readers,
                        [](int i) { return QStringLiteral("R%1").arg(i, 7, 10, QLatin1Char('0')); },
                        QStringLiteral("select r.[读者编号] from [读者资料] r join [读者类型] t on t.[类型名称]=r.[读者类型] "
                                       "where r.[读者状态]='正常' and r.[截止日期]>? and t.[书籍借出册数]-5 >= "
                                       "(select count(*) from [书籍借阅清单] l where l.[读者索引]=r.[读者编号])"),
                        QStringLiteral("b.[在馆状态]='在馆' and not exists (select 1 from [读者预定] r where r.[书籍索引]=b.[ID])"),
                        1,
                        true,
                        QStringLiteral("≤ 2 ms"),
                        QStringLiteral("≤ 2 ms"),
                        2};
    return k;
}

const Kind& periodicals() {
    // The readers' cards have no end (无限制 "是"), their type lends 5 issues; the library
    // counts copies (一对一 = 0).
    static const Kind k{counter::periodicals(),
                        [] { periodicallibrary::openDataModule(QStringLiteral("/tmp/library-bench-periodical-counter-v1"), periodicalSize()); },
                        periodicalSize().readers,
                        [](int i) { return QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')); },
                        QStringLiteral("select r.[读者编号] from [读者资料] r join [读者类型] t on t.[类型名称]=r.[读者类型] "
                                       "where r.[读者状态]='正常' and t.[杂志借出册数]-5 >= "
                                       "(select count(*) from [期刊借阅清单] l where l.[读者索引]=r.[读者编号])"),
                        QStringLiteral("b.[馆内剩余]>0"),
                        0,
                        false,
                        QStringLiteral("processor time < 5 ms, wall ≤ 1.5 × floor"),
                        QStringLiteral("processor time < 5 ms, wall ≤ 1.5 × floor"),
                        0};
    return k;
}

const Kind* kind = &books();

const Connection& db() {
    if (!dm) kind->open();
    return dm->ADOConnection1;
}

std::mt19937& rng() {
    static std::mt19937 r(20261214);
    return r;
}

QStringList lendingReaders() {
    QStringList out;
    QVariantList params;
    if (kind->lendingReadersSql.contains(QLatin1Char('?'))) params << QDate::currentDate().addDays(30).toString(QStringLiteral("yyyy-MM-dd"));
    for (const Row& r : db().rows(kind->lendingReadersSql, params))
        out << asText(r[0]);
    std::shuffle(out.begin(), out.end(), rng());
    return out;
}

// The numbers of `n` random items on the shelf, each once.
QStringList itemsOnShelf(int n) {
    const counter::ItemKind& k = kind->items;
    const qint64 last = db().scalar(QStringLiteral("select max([ID]) from [%1]").arg(k.itemTable)).toLongLong();
    const QString sql = QStringLiteral("select b.[%1] from [%2] b where b.[ID]=? and %3").arg(k.numberColumn, k.itemTable, kind->onShelf);
    std::uniform_int_distribution<qint64> pick(1, last);
    QVector<qint64> ids;
    QStringList out;
    while (out.size() < n) {
        const qint64 id = pick(rng());
        if (ids.contains(id)) continue;
        const QVariant number = db().scalar(sql, {id});
        if (!number.isValid() || number.isNull()) continue;
        ids << id;
        out << number.toString();
    }
    return out;
}

// `n` random open loans, each item once: its number and its borrower.
struct Lent {
    QString number, reader;
};
QVector<Lent> lentItems(int n) {
    const counter::ItemKind& k = kind->items;
    const qint64 last = db().scalar(QStringLiteral("select max([序号]) from [%1]").arg(k.loanTable)).toLongLong();
    const QString sql = QStringLiteral("select b.[%1], l.[读者索引], b.[ID] from [%2] l join [%3] b on b.[ID]=l.[%4] "
                                       "where l.[序号]>=? order by l.[序号] limit 1")
                            .arg(k.numberColumn, k.loanTable, k.itemTable, k.itemIndex);
    std::uniform_int_distribution<qint64> pick(1, last);
    QVector<qint64> ids;
    QVector<Lent> out;
    while (out.size() < n) {
        const QVector<Row> rows = db().rows(sql, {pick(rng())});
        if (rows.isEmpty() || ids.contains(rows[0][2].toLongLong())) continue;
        ids << rows[0][2].toLongLong();
        out.push_back({asText(rows[0][0]), asText(rows[0][1])});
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

// What the program does while the librarian takes the next item: its pending events (the log's
// checkpoints run on a thread of their own).
double idle() {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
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
    if (targetMs == 0) {
        benchkit::Figure& ratio = benchkit::figure(what + QStringLiteral(", p99 (wall) / p99 of the floor"));
        ratio.unit = QStringLiteral("×");
        ratio.target = QStringLiteral("≤ 1.5");
        ratio.targetValue = 1.5;
        ratio.values.push_back(benchkit::percentile(t.wall, 0.99) / benchkit::percentile(t.floor, 0.99));
    }
    benchkit::Figure& p50 = benchkit::figure(what + QStringLiteral(", p50 (wall)"));
    p50.floorIs = QStringLiteral("p50 of the bare committed update");
    p50.values.push_back(benchkit::percentile(t.wall, 0.5));
    p50.floors.push_back(benchkit::percentile(t.floor, 0.5));
    benchkit::Figure& cpu = benchkit::figure(what + QStringLiteral(", p99 processor time"));
    if (targetMs == 0) {
        cpu.target = QStringLiteral("< 5 ms");
        cpu.targetValue = 5;
    }
    cpu.values.push_back(benchkit::percentile(t.cpu, 0.99));
    benchkit::Figure& idleFig = benchkit::figure(what + QStringLiteral(": idle work between scans, p99 (untimed above)"));
    idleFig.values.push_back(benchkit::percentile(t.idle, 0.99));
    state.counters["p50_ms"] = benchkit::percentile(t.wall, 0.5);
    state.counters["p99_ms"] = benchkit::percentile(t.wall, 0.99);
    state.counters["floor_p99_ms"] = benchkit::percentile(t.floor, 0.99);
}

// A counter lending to readers in turn, five items each, as at a busy desk. Books are lent at
// the scan with the repeat-loan question on (each scan also reads the return history);
// periodical issues are listed at the scan and lent on 借阅.
void BM_OneLoan(benchmark::State& state) {
    db();
    static QStringList readers = lendingReaders();
    static int nextReader = 0;
    counter::LendingDesk desk(db(), kind->items);
    const bool oneKey = kind->oneKey;
    desk.oneKey = [oneKey] { return oneKey; };
    if (oneKey) desk.chongfu = [] { return 1; };
    desk.oneToOne = [oneToOne = kind->oneToOne] { return oneToOne; };
    desk.operatorName = [] { return QStringLiteral("admin"); };
    counter::DeskPrompts yes;
    yes.confirmRepeatLoan = [] { return true; };
    for (auto _ : state) {
        const QStringList items = itemsOnShelf(kScans);
        Timings t;
        for (int i = 0; i < kScans; ++i) {
            if (i % 5 == 0) {
                desk.clear();
                desk.lookUp(readers[nextReader++ % readers.size()]);
            }
            counter::ScanStatus status{};
            bool lent = false;
            timed(t, [&] {
                status = desk.scan(desk.reader().number, items[i], counter::ScanBy::Number, yes).status;
                lent = status == counter::ScanStatus::Lent || (status == counter::ScanStatus::Listed && desk.commit().lent);
            });
            if (!lent) {
                const std::string why = QStringLiteral("a loan of %1 was refused (scan status %2)").arg(items[i]).arg(int(status)).toStdString();
                state.SkipWithError(why.c_str());
                return;
            }
            floorAndIdle(t);
        }
        state.SetIterationTime(benchkit::percentile(t.wall, 0.99) / 1000.0);
        report(state, QStringLiteral("one loan, scan to commit"), kind->loanTarget, kind->targetMs, t);
    }
}

// A counter taking items back: books one-key, from the scanned number to the commit of the
// loan's delete, its history row and the copy back on the shelf; periodical issues after the
// reader's look-up (untimed), from the issue's scan to the commit of 归还.
void BM_OneReturn(benchmark::State& state) {
    db();
    counter::ReturnDesk desk(db(), kind->items);
    const bool oneKey = kind->oneKey;
    desk.mode = [oneKey] { return oneKey ? counter::ReturnMode::OneKey : counter::ReturnMode::ReaderThenScans; };
    desk.oneToOne = [oneToOne = kind->oneToOne] { return oneToOne; };
    desk.operatorName = [] { return QStringLiteral("admin"); };
    for (auto _ : state) {
        const QVector<Lent> items = lentItems(kScans);
        Timings t;
        for (int i = 0; i < kScans; ++i) {
            if (!oneKey) {
                desk.clear();
                desk.lookUp(items[i].reader);
            }
            bool returned = false;
            timed(t, [&] {
                const counter::ReturnOutcome o = desk.scanNumber(items[i].reader, items[i].number, {});
                returned = o.status == counter::ReturnStatus::Done &&
                           (oneKey || (o.added > 0 && desk.commit(items[i].reader).status == counter::CommitStatus::Returned));
            });
            if (!returned) {
                state.SkipWithError("a return was refused");
                return;
            }
            floorAndIdle(t);
        }
        state.SetIterationTime(benchkit::percentile(t.wall, 0.99) / 1000.0);
        report(state, QStringLiteral("one return, scan to commit"), kind->returnTarget, kind->targetMs, t);
    }
}

void BM_ReaderLookUp(benchmark::State& state) {
    db();
    counter::LendingDesk desk(db(), kind->items);
    std::uniform_int_distribution<int> pick(1, kind->readers);
    for (auto _ : state) {
        Timings t;
        for (int i = 0; i < kScans; ++i) {
            const QString number = kind->readerNumber(pick(rng()));
            timed(t, [&] { desk.lookUp(number); });
        }
        state.SetIterationTime(benchkit::percentile(t.wall, 0.99) / 1000.0);
        benchkit::Figure& f = benchkit::figure(QStringLiteral("reader look-up at the counter, p99 (wall)"));
        f.values.push_back(benchkit::percentile(t.wall, 0.99));
        state.counters["p99_ms"] = benchkit::percentile(t.wall, 0.99);
    }
}

// The counter's search by a part of an ISBN (书籍借阅's ISBN box), for a rare part and a common
// one, timed as the librarian waits for it: from the scan of the typed part until the result
// picker shows its first page (the picker's rows opened on their read connection and its first
// rows read, the window shown and its grid painted). The picker is then left without a choice,
// untimed, so nothing is lent. Its floor is the part's keys read alone in the engine, as the
// book list's 模糊 search of the ISBN finds them (every key of the part, through the narrow index
// of the column); beside it, timed once, the substring test over every book row that this
// search ran before.
void isbnPart(benchmark::State& state, const QString& part) {
    if (kind != &books()) {
        state.SkipWithError("the ISBN part is searched for books");
        return;
    }
    db();
    static const QString reader = lendingReaders().value(0);
    counter::LendingDesk desk(db(), kind->items);
    desk.oneKey = [] { return false; };
    desk.oneToOne = [oneToOne = kind->oneToOne] { return oneToOne; };
    desk.operatorName = [] { return QStringLiteral("admin"); };
    desk.lookUp(reader);
    QLineEdit box;  // the picker is placed below it
    counter::DeskPrompts prompts;
    prompts.choosePartItem = [&box](const QString& typed) { return counterpickers::chooseBookOfIsbnPart(typed, &box); };
    prompts.chooseItem = [&box](const QVector<counter::Item>& items) { return counterpickers::chooseBook(items, &box); };
    // The picker shown until its grid has painted its first page, then left.
    QElapsedTimer clock;
    double shownMs = -1, shownCpu = 0, c0 = 0;
    int firstRows = 0;
    registry::Scoped<windows::ModalRunner> modal(windows::modalRunner([&](QDialog* d) {
        auto* grid = d->findChild<ListGrid*>(QStringLiteral("DBGridEh1"));
        benchkit::PaintWatch watch(grid->viewport());
        d->show();
        QApplication::processEvents();
        if (!watch.painted()) grid->viewport()->repaint();
        watch.drawnMs();
        shownMs = clock.nsecsElapsed() / 1e6;
        shownCpu = benchkit::cpuMs() - c0;
        firstRows = grid->dataSet()->recordCount();
        d->reject();
    }));
    const query::SqlCondition like = query::contains(QStringLiteral("[标准ISBN]"), part);
    const qint64 held = db().scalar(QStringLiteral("select count(*) from [书籍资料] where ") + like.sql, like.params).toLongLong();
    const QString literal = QStringLiteral("'%1'").arg(like.params.value(0).toString());
    QString keys = QStringLiteral("select [ID] from [书籍资料] where ") + like.sql;
    keys.replace(QLatin1Char('?'), literal);
    static benchkit::Engine engine(biglibrary::databaseFile());
    benchkit::Figure& f =
        benchkit::figure(QStringLiteral("the counter's ISBN part (%1), %2 books: scan to the picker's first page painted").arg(part).arg(held));
    f.target = QStringLiteral("≤ 300 ms");
    f.targetValue = 300;
    f.floorIs = QStringLiteral("the part's keys alone (the book list's 模糊 search of the ISBN), SQL alone");
    f.painted = true;
    for (auto _ : state) {
        desk.scan(reader, part, counter::ScanBy::IsbnFragment, prompts);  // warm, untimed
        shownMs = -1;
        c0 = benchkit::cpuMs();
        clock.start();
        const counter::ScanStatus status = desk.scan(reader, part, counter::ScanBy::IsbnFragment, prompts).status;
        if (shownMs < 0 || status != counter::ScanStatus::NotChosen || firstRows == 0) {
            state.SkipWithError("the picker did not show the part's books");
            return;
        }
        f.values.push_back(shownMs);
        f.cpu.push_back(shownCpu);
        const double f0 = benchkit::cpuMs();
        f.floors.push_back(engine.run({keys}));
        f.floorCpu.push_back(benchkit::cpuMs() - f0);
        state.SetIterationTime(shownMs / 1000.0);
        state.counters["first_rows"] = firstRows;
    }
    static QSet<QString> before;
    if (!before.contains(part)) {
        before.insert(part);
        QString sql = QStringLiteral("select [ID],[书籍编号],[书籍名称],[当前本数],[分类名称],[书籍价格],[出版社名],[密级],[在馆状态],[馆内剩余],[标准ISBN] "
                                     "from [书籍资料] where ") + like.sql;
        sql.replace(QLatin1Char('?'), literal);
        benchkit::figure(QStringLiteral("the same part (%1) by the substring test over every book row (the search before), SQL alone, once").arg(part))
            .values.push_back(engine.run({sql}));
    }
}

void BM_IsbnPartRare(benchmark::State& state) { isbnPart(state, QStringLiteral("49885")); }
void BM_IsbnPartCommon(benchmark::State& state) { isbnPart(state, QStringLiteral("978-7-1")); }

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
BENCHMARK(BM_IsbnPartRare)->Apply(timedRuns);
BENCHMARK(BM_IsbnPartCommon)->Apply(timedRuns);

}  // namespace

int main(int argc, char** argv) {
    // --kind=… is ours; the rest goes to Google Benchmark.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kind=periodicals") == 0) kind = &periodicals();
        else if (std::strcmp(argv[i], "--kind=books") == 0) kind = &books();
        else argv[kept++] = argv[i];
    }
    return benchkit::runMain(kept, argv, {.open = [] { db(); }, .onBigLibrary = kind == &books()});
}
