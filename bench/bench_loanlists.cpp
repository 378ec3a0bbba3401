// What a librarian waits for in 书籍借阅查询 and 书籍归还查询 over a large realistic library
// (1,000,000 books, 500,000 open loans, 2,000,000 returns, or the size LIBRARY_BENCH_BOOKS
// chooses: BigLibrary.h): a search typed into the filter panel (模糊查询 on, the default), timed
// from the search until the grid has painted its first page. The parts searched: a rare and a
// common part of a title, a reader's whole name and a common surname, and a whole book number
// (the book list's 查询借阅者 and 查询历史借阅记录 search so); the rows each finds are counted
// and named beside its figures.
// Each figure stands beside its floor measured in the same repetition: the statements the
// search ran, replayed alone in the engine on a connection of their own, plus a bare Qt table
// painting the same page; the window reads the first screenful of a result and the rest in
// steps (on a read connection of its own), so its statement is replayed to the rows read
// before the paint. Beside each, the same search read to its end as the window reads it
// (between events, the rows and the footer's count and sums shown as they come) until the last
// rows are painted, with the whole statement as its floor; and a title click (借阅日期) right
// after the first page, until the sorted page is painted, beside the whole statement and a bare
// paint. Once per figure, the search as it ran before (the plain LIKE over the joined rows) is
// timed too, its statement read whole by a data set, unpainted.
//
// Painting is timed on the platform QT_QPA_PLATFORM names (offscreen when unset; the offscreen
// platform paints less than an X server: `scripts/bench.sh --xvfb` runs the benchmarks on a
// virtual X server), and the table names it beside every painted figure.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "circulation/rules/Lending.h"
#include "circulation/rules/LoanQueries.h"
#include "circulation/rules/Returns.h"
#include "circulation/storage/LoanQueryStore.h"
#include "circulation/windows/booklendFindDlg.h"
#include "circulation/windows/bookreturnfindDlg.h"
#include "core/DataSet.h"
#include "shell/ListGrid.h"
#include "shell/dmdal.h"

namespace {

using loanquerystore::History;

// Parts of the generated titles (hits at 1,000,000 books): a rare word of five characters (a few
// dozen books), a word of three in about 3% of the books and one of two in about a tenth.
const QString kRareWord = QStringLiteral("景德镇陶瓷");
const QString kCommonWord = QStringLiteral("计算机");
// The head of the ranking of title words, in about a tenth of the books: a long result.
const QString kHeadWord = QStringLiteral("中国");

const Connection& db() { return biglibrary::connection(QStringLiteral(LIBRARY_STAGE)); }

benchkit::Engine& engine() {
    static benchkit::Engine e(biglibrary::databaseFile());
    return e;
}

LoanFindWindow* loanWindow = nullptr;    // 书籍借阅查询
LoanFindWindow* returnWindow = nullptr;  // 书籍归还查询

LoanFindWindow& window(History h) {
    LoanFindWindow*& w = h == History::Loans ? loanWindow : returnWindow;
    if (!w) {
        db();
        if (h == History::Loans) w = new TfrmbooklendFind;
        else w = new Tfrmbookreturnfind;
        w->resize(1280, 800);
        w->show();
        QApplication::processEvents();
    }
    return *w;
}

template <class T>
T* child(LoanFindWindow& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) {
        std::fprintf(stderr, "bench: no %s in the loan query\n", name);
        std::abort();
    }
    return c;
}

// Empties the filter panel, with 模糊查询 on, and types `text` into the box `box`.
void type(LoanFindWindow& w, const char* box, const QString& text) {
    for (const char* b : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) child<QLineEdit>(w, b)->clear();
    child<QCheckBox>(w, "CheckBox1")->setChecked(false);
    child<QCheckBox>(w, "CheckBox2")->setChecked(true);
    child<QLineEdit>(w, box)->setText(text);
}

#define REPEATED(b) BENCHKIT_REPEATED(b, 7)

const QString kSqlAndPaint = QStringLiteral("the same SQL alone + a bare table painting the page");

QString caption(History h) { return h == History::Loans ? QStringLiteral("书籍借阅查询") : QStringLiteral("书籍归还查询"); }

// The box of a part: its component name and its field in the filter.
struct Box {
    const char* name;
    QString loanquery::Filter::*field;
    QString caption;
};
const Box kTitle{"Edit2", &loanquery::Filter::title, QStringLiteral("书籍名称")};
const Box kReaderName{"Edit6", &loanquery::Filter::readerName, QStringLiteral("读者姓名")};
const Box kBookNumber{"Edit1", &loanquery::Filter::bookNumber, QStringLiteral("书籍编号")};

// The search as it ran before: the plain clauses, the statement read whole by a data set.
double plainSearchMs(History h, const Box& box, const QString& text) {
    loanquery::Filter f;
    f.*box.field = text;
    const QStringList fields = h == History::Returns ? static_cast<Tfrmbookreturnfind&>(window(h)).selectList() : QStringList();
    DataSet ds;
    ds.setConnection(&db());
    QElapsedTimer t;
    t.start();
    loanquerystore::open(ds, h, fields, loanquery::filterClauses(f, loanquerystore::tableOf(h)));
    return t.nsecsElapsed() / 1e6;
}

std::set<QString> timedBefore;  // the figures whose plain search was timed already

// `what` names the part; the rows the search finds are counted and named beside it.
void search(benchmark::State& state, History h, const Box& box, const QString& text, const QString& what, const QString& target,
            double targetMs) {
    LoanFindWindow& w = window(h);
    DataSet* ds = child<DataSet>(w, "ADOQuery1");
    type(w, box.name, text);
    w.search();
    ds->readAll();
    const int rows = ds->recordCount();
    const QString name = QStringLiteral("%1 %2 模糊, %3 (%4), %5 rows, first page painted").arg(caption(h), box.caption, what, text).arg(rows);
    benchkit::Figure& fig = benchkit::figure(name);
    fig.target = target;
    fig.targetValue = targetMs;
    fig.floorIs = kSqlAndPaint;
    fig.painted = true;
    int firstRows = 0;  // the rows the search read before the page was painted
    ListGrid* grid = child<ListGrid>(w, "DBGridEh1");
    benchkit::paintedStep(
        state, fig, db(), engine(), grid, [&] { type(w, box.name, text); },
        [&] {
            w.search();
            firstRows = ds->recordCount();
        },
        [&] { return firstRows; }, ds->readConnection());
    // The whole result as the window reads it: between events, the rows and the footer's count
    // and sums shown as they come, until the last of them is painted (what the librarian
    // scrolling to the end, the print and the export wait for).
    benchkit::Figure& whole = benchkit::figure(QStringLiteral("%1 %2 模糊, %3 (%4): every row read between events and shown, painted")
                                                   .arg(caption(h), box.caption, what, text));
    whole.floorIs = QStringLiteral("the same SQL alone, every row");
    whole.target = QStringLiteral("≤ 1.5× its floor");
    whole.painted = true;
    type(w, box.name, text);
    QStringList sql;
    QElapsedTimer t;
    {
        benchkit::Capture capture(db(), ds->readConnection());
        t.start();
        benchkit::stepPainted(grid->viewport(), [&] {
            w.search();
            while (!ds->isComplete()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
        whole.values.push_back(t.nsecsElapsed() / 1e6);
        sql = capture.statements();
    }
    whole.floors.push_back(engine().run(sql));
    // A title click right after the first page: the rest of the result read, sorted, painted.
    benchkit::Figure& sorted = benchkit::figure(QStringLiteral("%1 %2 模糊, %3 (%4): sorted by 借阅日期 right after the first page, painted")
                                                    .arg(caption(h), box.caption, what, text));
    sorted.floorIs = QStringLiteral("the same SQL alone, every row + a bare table painting the page");
    sorted.painted = true;
    type(w, box.name, text);
    w.search();
    t.start();
    benchkit::stepPainted(grid->viewport(), [&] { grid->titleClick(QStringLiteral("借阅日期")); });
    sorted.values.push_back(t.nsecsElapsed() / 1e6);
    sorted.floors.push_back(engine().run(sql) + benchkit::barePaintOf(grid));
    if (timedBefore.insert(name).second)
        benchkit::figure(QStringLiteral("%1 %2 模糊, %3 (%4): the plain LIKE search of before, read whole, once").arg(caption(h), box.caption, what, text))
            .values.push_back(plainSearchMs(h, box, text));
}

// A reader of the library, by number: their whole name, and its first character (a surname).
QString readerName() {
    static const QString name = asText(db().scalar(QStringLiteral("select [读者姓名] from [读者资料] where [读者编号]=?"),
                                                   {QStringLiteral("R%1").arg(biglibrary::size().readers / 2, 7, 10, QLatin1Char('0'))}));
    return name;
}

// A lent book's number.
QString lentBookNumber() {
    static const QString number = asText(db().scalar(QStringLiteral(
        "select [书籍编号] from [书籍资料] where [ID]=(select [书籍索引] from [书籍借阅清单] where [序号]=(select max([序号])/2 from [书籍借阅清单]))")));
    return number;
}

const QString kTarget = QStringLiteral("≤ 300 ms");

// Saves at the counter while 书籍归还查询 reads the long result of the commonest part of a title
// (in steps) and another workstation has committed since the reading began: a one-key return of
// a lent book and its loan again, one pair about every 100 ms until the reading ends or 20 pairs
// are done. Counts the
// saves refused (a reading that held the session's connection made every one of them fail) and
// times each save beside a bare committed one-row update made right after it.
void savesWhileReturnsRead(benchmark::State& state, const QString& reading, const std::function<void(LoanFindWindow&)>& start) {
    LoanFindWindow& w = window(History::Returns);
    DataSet* ds = child<DataSet>(w, "ADOQuery1");
    // Open loans of readers who may borrow, of books nobody has reserved.
    const QVector<Row> lent = db().rows(QStringLiteral(
        "select b.[书籍编号], l.[读者索引] from [书籍借阅清单] l join [书籍资料] b on b.[ID]=l.[书籍索引] "
        "join [读者资料] r on r.[读者编号]=l.[读者索引] where r.[读者状态]='正常' and r.[截止日期]>? "
        "and not exists (select 1 from [读者预定] v where v.[书籍索引]=b.[ID]) limit 20"),
                                        {QVariant::fromValue(Day::today())});
    Connection other(QStringLiteral("bench-other-desk"));
    other.openSqlite(biglibrary::databaseFile());
    other.exec(QStringLiteral("create table if not exists [bench_other_desk] ([n] integer)"));
    counter::ReturnDesk back(db(), counter::books());
    back.mode = [] { return counter::ReturnMode::OneKey; };
    counter::LendingDesk out(db(), counter::books());
    counter::DeskPrompts yes;
    yes.confirmRepeatLoan = [] { return true; };
    benchkit::Figure& refused = benchkit::figure(
        QStringLiteral("书籍归还查询 %1 read between events, another workstation committed: saves at the counter refused").arg(reading));
    refused.unit = QStringLiteral("saves");
    refused.target = QStringLiteral("0");
    benchkit::Figure& made = benchkit::figure(QStringLiteral("the same (%1): saves made while it read").arg(reading));
    made.unit = QStringLiteral("saves");
    benchkit::Figure& each =
        benchkit::figure(QStringLiteral("the same (%1): one save at the counter (a return or a loan), p99").arg(reading));
    each.floorIs = QStringLiteral("a bare committed one-row update, p99");
    int serial = 0;
    for (auto _ : state) {
        start(w);
        other.exec(QStringLiteral("insert into [bench_other_desk] ([n]) values (?)"), {++serial});
        int failed = 0, done = 0;
        std::vector<double> saves, floors;
        QElapsedTimer since;
        since.start();
        auto save = [&](const std::function<bool()>& step) {
            QElapsedTimer t;
            t.start();
            bool ok = false;
            try {
                ok = step();
            } catch (const DbError&) {
            }
            saves.push_back(t.nsecsElapsed() / 1e6);
            failed += ok ? 0 : 1;
            t.start();
            try {
                Transaction tx(db());
                db().exec(QStringLiteral("create table if not exists [bench_floor] ([n] integer)"));
                db().exec(QStringLiteral("insert into [bench_floor] ([n]) values (?)"), {serial});
                tx.commit();
                floors.push_back(t.nsecsElapsed() / 1e6);
            } catch (const DbError&) {
                // refused as the save was: no floor
            }
        };
        while (!ds->isComplete() && done < lent.size()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (since.elapsed() < 100) continue;
            since.start();
            const QString number = asText(lent[done][0]), reader = asText(lent[done][1]);
            save([&] { return back.scanNumber(reader, number, {}).status == counter::ReturnStatus::Done; });
            save([&] {
                out.clear();
                out.lookUp(reader);
                return out.scan(reader, number, counter::ScanBy::Number, yes).status == counter::ScanStatus::Lent;
            });
            ++done;
        }
        const bool complete = ds->isComplete();
        type(w, kTitle.name, kRareWord);
        w.search();  // ends the reading
        if (!complete && done == 0) {
            state.SkipWithError("the reading ended before a save");
            return;
        }
        made.values.push_back(double(saves.size()));
        refused.values.push_back(failed);
        each.values.push_back(benchkit::percentile(saves, 0.99));
        if (!floors.empty()) each.floors.push_back(benchkit::percentile(floors, 0.99));
        state.SetIterationTime(benchkit::percentile(saves, 0.99) / 1000.0);
    }
}
void BM_SavesWhileReturnsRead(benchmark::State& state) {
    savesWhileReturnsRead(state, QStringLiteral("模糊 ") + kHeadWord, [](LoanFindWindow& w) {
        type(w, kTitle.name, kHeadWord);
        w.search();
    });
}
REPEATED(BM_SavesWhileReturnsRead);
void BM_SavesWhileAllReturnsRead(benchmark::State& state) {
    savesWhileReturnsRead(state, QStringLiteral("显示全部"), [](LoanFindWindow& w) { w.showAll(); });
}
REPEATED(BM_SavesWhileAllReturnsRead);

// 显示全部: the whole history by reader, until its first page is painted.
void showAll(benchmark::State& state, History h) {
    LoanFindWindow& w = window(h);
    DataSet* ds = child<DataSet>(w, "ADOQuery1");
    benchkit::Figure& fig = benchkit::figure(QStringLiteral("%1 显示全部 (%2 rows), first page painted")
                                                 .arg(caption(h))
                                                 .arg(h == History::Loans ? biglibrary::size().loans : biglibrary::size().returns));
    fig.target = kTarget;
    fig.targetValue = 300;
    fig.floorIs = kSqlAndPaint;
    fig.painted = true;
    int firstRows = 0;
    benchkit::paintedStep(
        state, fig, db(), engine(), child<ListGrid>(w, "DBGridEh1"), [] {},
        [&] {
            w.showAll();
            firstRows = ds->recordCount();
        },
        [&] { return firstRows; }, ds->readConnection());
    type(w, kTitle.name, kRareWord);
    w.search();  // ends the reading
}
void BM_LoansShowAll(benchmark::State& state) { showAll(state, History::Loans); }
REPEATED(BM_LoansShowAll);
void BM_ReturnsShowAll(benchmark::State& state) { showAll(state, History::Returns); }
REPEATED(BM_ReturnsShowAll);

#define BOTH(fn, ...)                                                                    \
    void BM_Loans##fn(benchmark::State& state) { search(state, History::Loans, __VA_ARGS__); }     \
    REPEATED(BM_Loans##fn);                                                               \
    void BM_Returns##fn(benchmark::State& state) { search(state, History::Returns, __VA_ARGS__); } \
    REPEATED(BM_Returns##fn);

BOTH(RareTitlePart, kTitle, kRareWord, QStringLiteral("a rare part of a title"), kTarget, 300)
BOTH(CommonTitlePart, kTitle, kCommonWord, QStringLiteral("a common part of a title"), {}, 0)
BOTH(HeadTitlePart, kTitle, kHeadWord, QStringLiteral("the commonest part of a title"), {}, 0)
BOTH(ReaderName, kReaderName, readerName(), QStringLiteral("a reader's whole name"), kTarget, 300)
BOTH(Surname, kReaderName, readerName().left(1), QStringLiteral("a surname"), {}, 0)
BOTH(BookNumber, kBookNumber, lentBookNumber(), QStringLiteral("a lent book's whole number"), kTarget, 300)

}  // namespace

int main(int argc, char** argv) {
    return benchkit::runMain(argc, argv, {.open = [] { db(); }, .onBigLibrary = true, .close = [] {
        delete loanWindow;
        delete returnWindow;
        loanWindow = returnWindow = nullptr;
    }});
}
