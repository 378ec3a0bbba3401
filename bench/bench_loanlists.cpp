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
// steps, so its statement is replayed to the rows read before the paint. Beside each, the
// same search read to its end (every row, the footer's count and sums), unpainted, with the
// whole statement as its floor. Once per figure, the search as it ran before (the plain LIKE
// over the joined rows) is timed too, its statement read whole by a data set, unpainted.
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
#include "circulation/rules/LoanQueries.h"
#include "circulation/storage/LoanQueryStore.h"
#include "circulation/windows/booklendFindDlg.h"
#include "circulation/windows/bookreturnfindDlg.h"
#include "core/DataSet.h"
#include "shell/ListGrid.h"
#include "shell/dmdal.h"

namespace {

using loanquerystore::History;

// Parts of the generated titles (hits at 1,000,000 books): a rare word of five characters (a few
// dozen books) and a word of three in about 3% of the books.
const QString kRareWord = QStringLiteral("景德镇陶瓷");
const QString kCommonWord = QStringLiteral("计算机");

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
    benchkit::paintedStep(
        state, fig, db(), engine(), child<ListGrid>(w, "DBGridEh1"), [&] { type(w, box.name, text); },
        [&] {
            w.search();
            firstRows = ds->recordCount();
        },
        [&] { return firstRows; });
    // The whole result as the window holds it once read to its end: every row in the data set,
    // the footer's count and sums over them (what the print and the export wait for).
    benchkit::Figure& whole = benchkit::figure(QStringLiteral("%1 %2 模糊, %3 (%4): every row read, counted and summed, unpainted")
                                                   .arg(caption(h), box.caption, what, text));
    whole.floorIs = QStringLiteral("the same SQL alone, every row");
    type(w, box.name, text);
    QStringList sql;
    QElapsedTimer t;
    {
        benchkit::Capture capture(db());
        t.start();
        w.search();
        ds->readAll();
        whole.values.push_back(t.nsecsElapsed() / 1e6);
        sql = capture.statements();
    }
    whole.floors.push_back(engine().run(sql));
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

#define BOTH(fn, ...)                                                                    \
    void BM_Loans##fn(benchmark::State& state) { search(state, History::Loans, __VA_ARGS__); }     \
    REPEATED(BM_Loans##fn);                                                               \
    void BM_Returns##fn(benchmark::State& state) { search(state, History::Returns, __VA_ARGS__); } \
    REPEATED(BM_Returns##fn);

BOTH(RareTitlePart, kTitle, kRareWord, QStringLiteral("a rare part of a title"), kTarget, 300)
BOTH(CommonTitlePart, kTitle, kCommonWord, QStringLiteral("a common part of a title"), {}, 0)
BOTH(ReaderName, kReaderName, readerName(), QStringLiteral("a reader's whole name"), kTarget, 300)
BOTH(Surname, kReaderName, readerName().left(1), QStringLiteral("a surname"), {}, 0)
BOTH(BookNumber, kBookNumber, lentBookNumber(), QStringLiteral("a lent book's whole number"), kTarget, 300)

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    db();  // the data made or upgraded before any timing
    std::printf("library: %d books, %d readers, %d open loans, %d returns (%s)\n", biglibrary::size().books, biglibrary::size().readers,
                biglibrary::size().loans, biglibrary::size().returns, qPrintable(biglibrary::databaseFile()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchkit::printTable();
    delete loanWindow;
    delete returnWindow;
    loanWindow = returnWindow = nullptr;
    delete dm;
    dm = nullptr;
    return 0;
}
