// The upkeep of the substring indexes on a library of 1,000,000 books (LIBRARY_BENCH_BOOKS names
// another size), as the librarian waits for it, on a copy of the benchmarks' library (under
// /tmp/library-bench-upkeep-<size>, or in `upkeep` inside the folder LIBRARY_BENCH_FOLDER names,
// or in the folder LIBRARY_BENCH_UPKEEP names; the copy is made once and left as it was after
// each run):
// - the start's checks of the indexes and the kept figures (a new connection brought up to date
//   with nothing to do), with the file's pages in the system's cache and with that cache dropped
//   (`echo 3 > /proc/sys/vm/drop_caches`; a machine that refuses it prints so), beside the bare
//   open of the same file and its first read in the same state;
// - a start that finds every key of the titles' index noted by another tool, with the
//   longest time between two ticks of its progress, beside the index built anew alone, with the
//   file's pages in the system's cache and with that cache dropped before the start (the old
//   index's pages are then read to be freed);
// - a start that finds the kept figures of the books set wrong by another tool, which counts them
//   anew, with the longest time between two ticks of its progress, beside the figures counted
//   anew alone;
// - the window after another tool wrote 50,000 books: the indexes' upkeep before the first
//   模糊 search, that search with its keys kept, and a one-book save, beside the same with
//   nothing noted;
// - the indexes' upkeep of books the program saves, in the commit of their transaction (the
//   three book indexes and their copies of the text), for one book a transaction and for
//   20,000 in one (as an import commits them), beside the inserts themselves; then, while the
//   indexes' segments are merged until none is left, the longest time the window's thread
//   was held (between two turns of its event loop), and, after 20,000 books deleted in one
//   transaction, one-book saves made while the merging runs;
// - one-book saves every 20 ms while the indexes merge what 20,000 books saved and deleted twice
//   over left (the log grows past its limit meanwhile): the longest save, the 99th percentile,
//   the longest COMMIT and the longest wait for the log's start anew, beside the same saves with
//   nothing merging; then the program's processor time over two idle seconds.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "catalogue/storage/BookListStore.h"
#include "core/LogCheckpoints.h"
#include "core/Schema.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/SystemTableStore.h"
#include "core/storage/TextSearchStore.h"

namespace {

constexpr int kOutsideBooks = 50000;

QString folder() {
    const QString own = qEnvironmentVariable("LIBRARY_BENCH_UPKEEP");
    if (!own.isEmpty()) return own;
    const QString named = qEnvironmentVariable("LIBRARY_BENCH_FOLDER");
    return named.isEmpty() ? QStringLiteral("/tmp/library-bench-upkeep-") + biglibrary::size().tag : named + QStringLiteral("/upkeep");
}
// LIBRARY_BENCH_UPKEEP=books: a file of the library's books alone (biglibrary::makeBooksFile), a
// tenth of the copy's size, where the disk has no room for the whole copy. The indexes and their
// upkeep are the same; the start's checks then read a smaller file.
bool booksOnly() { return qEnvironmentVariable("LIBRARY_BENCH_UPKEEP") == QStringLiteral("books"); }
QString copyPath() { return folder() + (booksOnly() ? QStringLiteral("/books.cab") : QStringLiteral("/excel.cab")); }
QString booksText() { return QLocale(QLocale::English).toString(biglibrary::size().books); }

// The copy, made once from the benchmarks' library and brought up to date (untimed).
void prepareCopy() {
    static bool done = false;
    if (done) return;
    done = true;
    QDir().mkpath(folder());
    biglibrary::programFolder(QStringLiteral(LIBRARY_STAGE));
    if (booksOnly()) {
        biglibrary::makeBooksFile(copyPath(), biglibrary::size().books, false);
        return;
    }
    const QString source = biglibrary::databaseFile();
    if (QFileInfo(copyPath()).size() != QFileInfo(source).size() || !QFile::exists(folder() + QStringLiteral("/complete"))) {
        QFile::remove(folder() + QStringLiteral("/complete"));
        std::fprintf(stderr, "bench data: copying %s to %s\n", qPrintable(source), qPrintable(copyPath()));
        biglibrary::copyFile(source, copyPath());
        QFile(folder() + QStringLiteral("/complete")).open(QIODevice::WriteOnly);
    }
    Connection c(QStringLiteral("prepare"));
    c.openSqlite(copyPath());
    schemastore::ensureSchema(c);
}

// Another tool: a plain SQLite handle, none of the program's functions or connection settings.
void tool(const QString& sql) {
    sqlite3* h = nullptr;
    sqlite3_open(copyPath().toUtf8().constData(), &h);
    sqlite3_busy_timeout(h, 60000);
    char* error = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) qFatal("tool: %s", error);
    sqlite3_close(h);
}

bool dropPageCache() {
    ::sync();
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    return f.open(QIODevice::WriteOnly) && f.write("3\n") == 2;
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void BM_StartChecks(benchmark::State& state, bool cold) {
    prepareCopy();
    benchkit::Figure& f = benchkit::figure(QStringLiteral("%1 books: the start's checks, %2").arg(booksText(), cold ? QStringLiteral("page cache dropped") : QStringLiteral("warm")));
    f.target = QStringLiteral("≤ 100 ms");
    f.targetValue = 100;
    f.floorIs = QStringLiteral("the bare open and first read, same cache");
    for (auto _ : state) {
        for (bool floor : {true, false}) {
            if (cold && !dropPageCache()) {
                state.SkipWithError("the page cache cannot be dropped here");
                return;
            }
            Connection c(QStringLiteral("start"));
            QElapsedTimer t;
            t.start();
            if (floor) {
                sqlite3* h = nullptr;
                sqlite3_open_v2(copyPath().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
                sqlite3_exec(h, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
                sqlite3_close(h);
                f.floors.push_back(msSince(t));
            } else {
                c.openSqlite(copyPath());
                schemastore::ensureSchema(c);
                const double ms = msSince(t);
                f.values.push_back(ms);
                state.SetIterationTime(ms / 1000);
            }
        }
    }
}

const schema::Table& books() { return *schema::findTable(QStringLiteral("书籍资料")); }

// A start on the copy (`c` opened and brought up to date): its time, and the longest time between
// two ticks of its progress (from the opening, to the end).
std::pair<double, double> timedStart(Connection& c) {
    QElapsedTimer t, tick;
    double longest = 0;
    t.start();
    tick.start();
    c.openSqlite(copyPath());
    schemastore::ensureSchema(c, {}, [&](const QString&) { longest = std::max(longest, msSince(tick)), tick.restart(); });
    return {msSince(t), std::max(longest, msSince(tick))};
}

void BM_StartWithEveryTitleNoted(benchmark::State& state, bool cold) {
    prepareCopy();
    const QString cache = cold ? QStringLiteral("page cache dropped") : QStringLiteral("warm");
    benchkit::Figure& f = benchkit::figure(QStringLiteral("%1 books: a start with every title noted by a tool, %2").arg(booksText(), cache));
    f.floorIs = QStringLiteral("the titles' index built anew alone");
    benchkit::Figure& gap = benchkit::figure(QStringLiteral("its longest time between progress ticks, %1").arg(cache));
    gap.target = QStringLiteral("≤ 300 ms");
    gap.targetValue = 300;
    const schema::TextSearch& titles = *books().textSearchOf(QStringLiteral("书籍名称"));
    for (auto _ : state) {
        tool(QStringLiteral("insert into [ft_书籍资料_待索引] ([ID]) select [ID] from [书籍资料] where [ID] not in (select [ID] from [ft_书籍资料_待索引])"));
        if (cold && !dropPageCache()) {
            state.SkipWithError("the page cache cannot be dropped here");
            return;
        }
        Connection c(QStringLiteral("start"));
        const auto [ms, longest] = timedStart(c);
        f.values.push_back(ms);
        gap.values.push_back(longest);
        state.SetIterationTime(ms / 1000);
        QElapsedTimer floor;
        floor.start();
        Transaction tx(c);
        textsearchstore::drop(c, titles);
        for (const QString& s : textsearchstore::createSql(books(), titles)) c.exec(s);
        textsearchstore::fill(c, books(), titles);
        tx.commit();
        f.floors.push_back(msSince(floor));
    }
}

void BM_StartWithFiguresSetWrong(benchmark::State& state) {
    prepareCopy();
    benchkit::Figure& f = benchkit::figure(QStringLiteral("%1 books: a start with the kept number of books set wrong by a tool").arg(booksText()));
    f.floorIs = QStringLiteral("the figures counted anew alone");
    benchkit::Figure& gap = benchkit::figure(QStringLiteral("its longest time between progress ticks"));
    gap.target = QStringLiteral("≤ 300 ms");
    gap.targetValue = 300;
    for (auto _ : state) {
        tool(QStringLiteral("update [书籍统计] set [书籍数]=[书籍数]+1"));
        Connection c(QStringLiteral("start"));
        const auto [ms, longest] = timedStart(c);
        f.values.push_back(ms);
        gap.values.push_back(longest);
        state.SetIterationTime(ms / 1000);
        if (c.scalar(QStringLiteral("select [书籍数]=(select count(*) from [书籍资料]) from [书籍统计]")).toInt() != 1) {
            state.SkipWithError("the start left the kept number of books wrong");
            return;
        }
        QElapsedTimer floor;
        floor.start();
        bookfiguresstore::build(c, systemtablestore::readParameters(c).kindColumns);
        f.floors.push_back(msSince(floor));
    }
}

void BM_WindowAfterOutsideWrites(benchmark::State& state) {
    prepareCopy();
    const QString after = QStringLiteral("%1 books, 50,000 more a tool wrote: ").arg(booksText());
    benchkit::Figure& upkeep = benchkit::figure(after + QStringLiteral("the indexes' upkeep before the first 模糊 search"));
    upkeep.target = QStringLiteral("≤ 100 ms");
    upkeep.targetValue = 100;
    upkeep.floorIs = QStringLiteral("the same with nothing noted");
    benchkit::Figure& search = benchkit::figure(after + QStringLiteral("the first 模糊 title search, keys kept"));
    search.floorIs = QStringLiteral("the same search with nothing noted (through the index)");
    benchkit::Figure& save = benchkit::figure(after + QStringLiteral("one book saved"));
    save.floorIs = QStringLiteral("the same save with nothing noted");
    const QString part = QStringLiteral("中国");
    for (auto _ : state) {
        for (bool floor : {false, true}) {
            if (!floor)
                tool(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音],[藏书总量],[馆内剩余]) "
                                    "select 'OUT'||[ID],[书籍名称],[拼音],1,1 from [书籍资料] where [ID]<=%1")
                         .arg(kOutsideBooks));
            // The window's connection, as a program started before the tool wrote would have it.
            Connection c(QStringLiteral("window"));
            c.openSqlite(copyPath());
            textsearchstore::attach(c);
            QElapsedTimer t;
            t.start();
            textsearchstore::catchUp(c, books(), QStringLiteral("书籍名称"));
            (floor ? upkeep.floors : upkeep.values).push_back(msSince(t));
            t.start();
            bookliststore::keepKeys(c, bookliststore::quickSearch(c, bookliststore::SearchBy::Title, part, true));
            (floor ? search.floors : search.values).push_back(msSince(t));
            t.start();
            {
                Transaction tx(c);
                c.exec(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[藏书总量],[馆内剩余]) values ('SAVED','窗口保存的书',1,1)"));
                tx.commit();
            }
            const double saved = msSince(t);
            (floor ? save.floors : save.values).push_back(saved);
            if (!floor) state.SetIterationTime(saved / 1000);
            // The file as it was: the books gone, and the notes of rows that never reached an index.
            {
                Transaction tx(c);
                c.exec(QStringLiteral("delete from [书籍资料] where [书籍编号]='SAVED'"));
                tx.commit();
            }
            c.close();
            tool(QStringLiteral("delete from [书籍资料] where [书籍编号] like 'OUT%';"
                                "delete from [ft_书籍资料_待索引] where [ID] not in (select [ID] from [书籍资料]);"
                                "delete from [ft_书籍资料_书籍编号_待索引] where [ID] not in (select [ID] from [书籍资料]);"
                                "delete from [ft_书籍资料_拼音_待索引] where [ID] not in (select [ID] from [书籍资料]);"));
            Connection mend(QStringLiteral("mend"));
            mend.openSqlite(copyPath());
            schemastore::ensureSchema(mend);
        }
    }
}

// One book saved on the window's connection, as the book entry window saves it: the milliseconds
// of its COMMIT (the indexes' upkeep before it, which the commit would do first, left out) and of
// its wait for the log's start anew (LogCheckpoints.h: before its begin, which then waits no
// more). A save of more than 100 ms is told with its parts: that wait, the begin (the write lock,
// the indexes' merging giving way), the insert, the indexes' upkeep and the COMMIT.
struct Saved {
    double commitMs = 0, logWaitMs = 0;
};
Saved saveOneBook(const Connection& c, int n) {
    QElapsedTimer t;
    t.start();
    logcheckpoints::beforeWrite(QByteArray(sqlite3_db_filename(c.sqliteHandle(), "main")));
    const double logWait = msSince(t);
    Transaction tx(c);
    const double begun = msSince(t) - logWait;
    c.exec(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音],[藏书总量],[馆内剩余]) values (?,'窗口保存的书','CKBCDS',1,1)"),
           {QStringLiteral("SAVED-ONE-%1").arg(n)});
    const double inserted = msSince(t);
    textsearchstore::catchUpBeforeCommit(c);
    const double caught = msSince(t);
    t.start();
    tx.commit();
    const double ms = msSince(t);
    if (caught + ms > 100)
        std::fprintf(stderr, "  a save of %.1f ms: the log's start anew %.1f, begin %.1f, insert %.1f, the indexes' upkeep %.1f, COMMIT %.1f\n",
                     caught + ms, logWait, begun, inserted - begun - logWait, caught - inserted, ms);
    return {ms, logWait};
}

// The books saved in the n-th transaction of `books` each (copies of the library's), and all of
// them taken out again (a commit).
void insertSaved(const Connection& c, int n, int books) {
    c.exec(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音],[藏书总量],[馆内剩余]) "
                          "select 'SAVED'||[ID],[书籍名称],[拼音],1,1 from [书籍资料] where [ID]>? and [ID]<=?"),
           {n * books, (n + 1) * books});
}
void deleteSaved(const Connection& c) {
    Transaction tx(c);
    c.exec(QStringLiteral("delete from [书籍资料] where [书籍编号] like 'SAVED%'"));
    tx.commit();
}
// Segments of four commits left to merge: `books` books saved and deleted again, twice.
void savedAndDeletedTwice(const Connection& c, int books) {
    for (int round = 0; round < 2; ++round) {
        {
            Transaction tx(c);
            insertSaved(c, 0, books);
            tx.commit();
        }
        deleteSaved(c);
    }
}

// The window's thread while what its connection wrote is merged: its event loop turned by a
// timer of 1 ms until nothing waits to be merged (or, with `idleMs`, for that long, nothing
// merging: the floor), noting the longest time between two turns; with `savesEveryMs`, a
// one-book save due that long after the last one ended, each timed from when it was due to the
// end of its commit (what the librarian waits for after the click).
struct Turns {
    double longestMs = 0;
    double mergedMs = 0;
    std::vector<double> saves, commits, logWaits;
};
Turns turnWhileMerging(const Connection& c, int savesEveryMs = 0, int idleMs = 0) {
    static int saved = 0;
    Turns out;
    QElapsedTimer clock;
    clock.start();
    double last = 0, due = savesEveryMs;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = msSince(clock);
        out.longestMs = std::max(out.longestMs, now - last);
        const bool merging = textsearchstore::mergeWaiting(c);
        if (savesEveryMs > 0 && now >= due && (merging || idleMs > 0)) {
            const Saved one = saveOneBook(c, ++saved);
            out.commits.push_back(one.commitMs);
            out.logWaits.push_back(one.logWaitMs);
            out.saves.push_back(msSince(clock) - due);
            due = msSince(clock) + savesEveryMs;
        }
        last = msSince(clock);
        if (idleMs > 0 ? now >= idleMs : !merging) loop.quit();
    });
    tick.start(1);
    loop.exec();
    out.mergedMs = msSince(clock);
    return out;
}

void BM_SavedBooksIndexed(benchmark::State& state, int books) {
    prepareCopy();
    const QString what = books == 1 ? QStringLiteral("one book a transaction") : QStringLiteral("%1 books in one transaction").arg(books);
    benchkit::Figure& f = benchkit::figure(QStringLiteral("%1 books: the indexes' upkeep at the commit of books saved, %2").arg(booksText(), what));
    f.floorIs = QStringLiteral("the inserts themselves");
    benchkit::Figure& held = benchkit::figure(
        QStringLiteral("the window's longest time between two turns of its event loop while the indexes merge after the commit, %1, and after the books deleted again in one").arg(what));
    held.target = QStringLiteral("≤ 100 ms");
    held.targetValue = 100;
    held.floorIs = QStringLiteral("the same loop as long, nothing merging");
    benchkit::Figure* saves = nullptr;
    if (books > 1) {
        saves = &benchkit::figure(QStringLiteral("a one-book save while the indexes merge after %1 books saved and deleted twice over, from when it "
                                                 "was due to its commit's end (one due 100 ms after the last)")
                                      .arg(books));
        saves->target = QStringLiteral("≤ 100 ms");
        saves->targetValue = 100;
        saves->floorIs = QStringLiteral("the same save, nothing merging");
    }
    const int transactions = books == 1 ? 200 : 1;
    for (auto _ : state) {
        Connection c(QStringLiteral("window"));
        c.openSqlite(copyPath());
        // What earlier runs or the library's making left to merge, first (untimed).
        textsearchstore::mergeLater(c);
        const Turns left = turnWhileMerging(c);
        std::fprintf(stderr, "left to merge before the saves: %.0f ms\n", left.mergedMs);
        double upkeep = 0, longest = 0, merged = 0;
        for (int n = 0; n < transactions; ++n) {
            {
                Transaction tx(c);
                QElapsedTimer t;
                t.start();
                insertSaved(c, n, books);
                f.floors.push_back(msSince(t));
                t.start();
                textsearchstore::catchUpBeforeCommit(c);
                const double ms = msSince(t);
                f.values.push_back(ms);
                upkeep += ms;
                tx.commit();
            }
            const Turns turns = turnWhileMerging(c);
            longest = std::max(longest, turns.longestMs);
            merged += turns.mergedMs;
        }
        // The books taken out again in one commit, and what that leaves to merge.
        deleteSaved(c);
        const Turns deleted = turnWhileMerging(c);
        longest = std::max(longest, deleted.longestMs);
        merged += deleted.mergedMs;
        held.values.push_back(longest);
        held.floors.push_back(turnWhileMerging(c, 0, int(std::clamp(merged, 200.0, 3000.0))).longestMs);
        std::fprintf(stderr, "merged after the commits: %.0f ms, the window held %.1f ms at most\n", merged, longest);
        state.SetIterationTime(upkeep / 1000);
        if (!saves) continue;
        // Segments of four commits left to merge, one-book saves made meanwhile.
        savedAndDeletedTwice(c, books);
        const Turns during = turnWhileMerging(c, 100);
        saves->values.insert(saves->values.end(), during.saves.begin(), during.saves.end());
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            saveOneBook(c, -i);
            saves->floors.push_back(msSince(t));
        }
        QStringList each;
        for (double ms : during.saves) each << QString::number(ms, 'f', 1);
        std::fprintf(stderr, "merged after four commits: %.0f ms, %zu saves meanwhile (%s ms)\n", during.mergedMs, during.saves.size(), qPrintable(each.join(QLatin1Char(' '))));
        deleteSaved(c);
        turnWhileMerging(c);
    }
}

// One-book saves every 20 ms while the indexes merge what 20,000 books saved and deleted twice
// over left, as long as the merging lasts, four times a repetition: the longest save (from when
// it was due to its commit's end), the 99th percentile, the longest COMMIT and the longest wait
// for the log's start anew, beside the same saves as long with nothing merging.
void BM_SavesWhileMerging(benchmark::State& state) {
    prepareCopy();
    const QString what = QStringLiteral("%1 books, one-book saves every 20 ms while the indexes merge after 20,000 books saved and deleted twice over: ").arg(booksText());
    benchkit::Figure& longest = benchkit::figure(what + QStringLiteral("the longest save"));
    longest.target = QStringLiteral("≤ 100 ms");
    longest.targetValue = 100;
    longest.floorIs = QStringLiteral("the same saves as long, nothing merging");
    benchkit::Figure& p99 = benchkit::figure(what + QStringLiteral("the 99th percentile of the saves"));
    p99.floorIs = longest.floorIs;
    benchkit::Figure& commit = benchkit::figure(what + QStringLiteral("the longest COMMIT"));
    commit.floorIs = longest.floorIs;
    benchkit::Figure& logWait = benchkit::figure(what + QStringLiteral("the longest wait for the log's start anew, before the begin"));
    logWait.target = QStringLiteral("≤ 50 ms");
    logWait.targetValue = 50;
    logWait.floorIs = longest.floorIs;
    benchkit::Figure& count = benchkit::figure(what + QStringLiteral("saves made"));
    count.unit = QString();
    benchkit::Figure& idleCpu = benchkit::figure(QStringLiteral("the same: processor time of the whole program over the 2 s after the merging and the log's copy, idle"));
    const auto processMs = [] {
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    for (auto _ : state) {
        Connection c(QStringLiteral("window"));
        c.openSqlite(copyPath());
        textsearchstore::mergeLater(c);
        turnWhileMerging(c);
        // Four times over, the saves of each pooled.
        Turns during, idle;
        for (int cycle = 0; cycle < 4; ++cycle) {
            savedAndDeletedTwice(c, 20000);
            const Turns merging = turnWhileMerging(c, 20);
            const Turns resting = turnWhileMerging(c, 20, int(std::clamp(merging.mergedMs, 1000.0, 20000.0)));
            during.mergedMs += merging.mergedMs;
            for (const auto& [to, from] : {std::pair{&during, &merging}, std::pair{&idle, &resting}}) {
                to->saves.insert(to->saves.end(), from->saves.begin(), from->saves.end());
                to->commits.insert(to->commits.end(), from->commits.begin(), from->commits.end());
                to->logWaits.insert(to->logWaits.end(), from->logWaits.begin(), from->logWaits.end());
            }
            deleteSaved(c);
            turnWhileMerging(c);
        }
        if (during.saves.empty()) {
            state.SkipWithError("the merging ended before the first save");
            return;
        }
        longest.values.push_back(benchkit::maxOf(during.saves));
        longest.floors.push_back(benchkit::maxOf(idle.saves));
        p99.values.push_back(benchkit::percentile(during.saves, 0.99));
        p99.floors.push_back(benchkit::percentile(idle.saves, 0.99));
        commit.values.push_back(benchkit::maxOf(during.commits));
        commit.floors.push_back(benchkit::maxOf(idle.commits));
        logWait.values.push_back(benchkit::maxOf(during.logWaits));
        logWait.floors.push_back(benchkit::maxOf(idle.logWaits));
        count.values.push_back(double(during.saves.size()));
        state.SetIterationTime(benchkit::maxOf(during.saves) / 1000);
        std::fprintf(stderr, "merged in %.0f ms with %zu saves: longest %.1f ms, p99 %.1f ms, longest COMMIT %.1f ms\n", during.mergedMs,
                     during.saves.size(), benchkit::maxOf(during.saves), benchkit::percentile(during.saves, 0.99), benchkit::maxOf(during.commits));
        while (logcheckpoints::waiting(QByteArray(sqlite3_db_filename(c.sqliteHandle(), "main")))) QThread::msleep(50);
        const double before = processMs();
        QThread::msleep(2000);
        idleCpu.values.push_back(processMs() - before);
    }
}

}  // namespace

BENCHMARK(BM_SavesWhileMerging)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_StartChecks, warm, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);
BENCHMARK_CAPTURE(BM_StartChecks, cold, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_StartWithFiguresSetWrong)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_WindowAfterOutsideWrites)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_SavedBooksIndexed, one, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_SavedBooksIndexed, many, 20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_StartWithEveryTitleNoted, warm, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_StartWithEveryTitleNoted, cold, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchkit::printTable();
    return 0;
}
