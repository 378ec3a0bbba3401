// The write-ahead log of the embedded database is copied back into the file by a thread of its
// own when the program is idle after a write, never at a commit; the log stays bounded at any
// rate of commits.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/Db.h"
#include "core/LogCheckpoints.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The disk's write-back failing: while set, every flush made off the main thread (the long
// step's helper) fails as Linux reports a lost write-back, once. The program's own flushes, and
// SQLite's, call this definition in place of the C library's.
std::atomic<bool> failFlushesBeside{false};
const std::thread::id mainThread = std::this_thread::get_id();
// While set, the main thread's flushes of this file (not of its log) are counted: a checkpoint's.
std::atomic<bool> watchMain{false};
QByteArray watchedFile;
std::atomic<int> fileFlushesOnMain{0};

}  // namespace

extern "C" int fdatasync(int fd) {
    if (failFlushesBeside && std::this_thread::get_id() != mainThread) {
        errno = EIO;
        return -1;
    }
    if (watchMain && std::this_thread::get_id() == mainThread) {
        char target[4096];
        const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, int(n)) == watchedFile) ++fileFlushesOnMain;
    }
    return int(::syscall(SYS_fdatasync, fd));
}

namespace {

// `n` commits of one row of `bytes` each.
void commits(const Connection& c, int n, int bytes) {
    for (int i = 0; i < n; ++i) {
        Transaction tx(c);
        c.exec("insert into [t] ([v]) values (zeroblob(?))", {bytes});
        tx.commit();
    }
}

qint64 logSize(const QString& db) { return QFileInfo(db + "-wal").size(); }
// The length of a log of `pages` pages.
qint64 logOf(qint64 pages) { return pages * (4096 + 24) + 32; }
// The file as SQLite names it to the log's thread.
QByteArray fileOf(const Connection& c) { return QByteArray(sqlite3_db_filename(c.sqliteHandle(), "main")); }

}  // namespace

class TestWalCheckpoint : public QObject {
    Q_OBJECT
private slots:
    // Bursts of commits with an idle moment between them: a burst that filled the log to its
    // idle mark is checkpointed in that moment, so the next burst writes the log from its start
    // and the log does not grow.
    void idleMomentCheckpoints() {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.db");
        Connection c("wal");
        c.openSqlite(file);
        c.exec("create table [t] ([id] integer primary key, [v] blob)");
        const int burst = Connection::kIdleCheckpointPages / 10 + 1;  // commits of about ten pages
        commits(c, burst, 40000);
        QVERIFY(logcheckpoints::waiting(fileOf(c)));
        QTRY_VERIFY_WITH_TIMEOUT(!logcheckpoints::waiting(fileOf(c)), 30000);
        commits(c, burst, 40000);
        const qint64 size = logSize(file);
        for (int i = 0; i < 5; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(!logcheckpoints::waiting(fileOf(c)), 30000);
            commits(c, burst, 40000);
        }
        QCOMPARE(logSize(file), size);
        QCOMPARE(c.scalar("select count(*) from [t]").toInt(), 7 * burst);
    }

    // Commits that never leave an idle moment, while another desk (a plain SQLite handle on a
    // thread of its own) writes beside them: no commit of the program copies the log into the
    // file (which would flush the file on the committing thread), yet the log never grows far
    // past its limit; the other desk's writes all go through.
    void commitsNeverCheckpointAndLogStaysBounded() {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.db");
        Connection c("wal");
        c.openSqlite(file);
        c.exec("create table [t] ([id] integer primary key, [v] blob)");
        std::atomic<bool> done{false};
        std::atomic<int> otherWrites{0}, otherFailures{0};
        std::thread otherDesk([&] {
            sqlite3* h = nullptr;
            sqlite3_open(file.toUtf8().constData(), &h);
            sqlite3_busy_timeout(h, 15000);
            while (!done) {
                if (sqlite3_exec(h, "insert into [t] ([v]) values (zeroblob(100))", nullptr, nullptr, nullptr) == SQLITE_OK) ++otherWrites;
                else ++otherFailures;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            sqlite3_close(h);
        });
        watchedFile = QFileInfo(file).canonicalFilePath().toUtf8();
        fileFlushesOnMain = 0;
        watchMain = true;
        const int pages = 50;  // each commit writes a row of about 50 pages
        qint64 longest = 0;
        for (int i = 0; i < 5 * Connection::kWalLimitPages / pages; ++i) {
            commits(c, 1, pages * 4000);
            longest = std::max(longest, logSize(file));
        }
        watchMain = false;
        done = true;
        otherDesk.join();
        QCOMPARE(fileFlushesOnMain.load(), 0);
        QVERIFY2(longest <= logOf(3 * Connection::kWalLimitPages), qPrintable(QString::number(longest)));
        QCOMPARE(otherFailures.load(), 0);
        QCOMPARE(c.scalar("select count(*) from [t]").toInt(), 5 * Connection::kWalLimitPages / pages + otherWrites);
    }

    // A transaction far past the log's limit (an import): the log is copied and started anew by
    // the log's thread, so the commits after it write from the log's start; none of them cuts
    // the log's file (a truncation that takes long on a busy disk).
    void longLogStartedAnewNeverCutByACommit() {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.db");
        Connection c("wal");
        c.openSqlite(file);
        c.exec("create table [t] ([id] integer primary key, [v] blob)");
        const int rows = 5 * Connection::kWalLimitPages / 10;  // rows of about ten pages: past 64 MB
        {
            Transaction tx(c);
            for (int i = 0; i < rows; ++i) c.exec("insert into [t] ([v]) values (zeroblob(40000))");
            tx.commit();
        }
        const qint64 size = logSize(file);
        QVERIFY(size > 64 << 20);
        QTRY_VERIFY_WITH_TIMEOUT(!logcheckpoints::waiting(fileOf(c)), 30000);
        commits(c, 50, 40000);
        QCOMPARE(logSize(file), size);
        Connection other("wal2");
        other.openSqlite(file);
        QCOMPARE(other.scalar("select count(*) from [t]").toInt(), rows + 50);
    }

    // A long step (an upgrade, with its window ticking) commits a transaction far past the
    // log's limit: the window keeps being ticked while the log goes to the disk and while the
    // log is copied back into the file, which is done when the commit returns.
    void longStepCommitTicks() {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.db");
        Connection c("wal");
        c.openSqlite(file);
        c.exec("create table [t] ([id] integer primary key, [v] blob)");
        int ticks = 0;
        c.setTicker([&ticks] { ++ticks; });
        const int rows = 2 * Connection::kWalLimitPages / 10;  // rows of about ten pages
        Transaction tx(c);
        for (int i = 0; i < rows; ++i) c.exec("insert into [t] ([v]) values (zeroblob(?))", {40000});
        ticks = 0;
        tx.commit();
        c.setTicker({});
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY(QFileInfo(file).size() > qint64(rows) * 40000);
        Connection other("wal2");
        other.openSqlite(file);
        QCOMPARE(other.scalar("select count(*) from [t]").toInt(), rows);
    }

    // A long step's flush beside its commit fails (the disk lost a write-back, which Linux
    // reports to that flush alone): the commit fails with a message saying nothing was saved,
    // nothing of the transaction is in the file, and the next commit goes through.
    void failedFlushFailsTheCommit() {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.db");
        Connection c("wal");
        c.openSqlite(file);
        c.exec("create table [t] ([id] integer primary key, [v] blob)");
        c.setTicker([] {});
        {
            Transaction tx(c);
            c.exec("insert into [t] ([v]) values (zeroblob(100000))");
            failFlushesBeside = true;
            try {
                tx.commit();
                failFlushesBeside = false;
                QFAIL("the commit succeeded");
            } catch (const DbError& e) {
                failFlushesBeside = false;
                QVERIFY2(e.message().startsWith("把数据写到磁盘上时出错，数据没有保存！请检查磁盘后再试。"), qPrintable(e.message()));
            }
        }
        QCOMPARE(c.transactionDepth(), 0);
        Connection other("wal2");
        other.openSqlite(file);
        QCOMPARE(other.scalar("select count(*) from [t]").toInt(), 0);
        commits(c, 1, 100);
        c.setTicker({});
        QCOMPARE(other.scalar("select count(*) from [t]").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWalCheckpoint)
#include "test_walcheckpoint.moc"
