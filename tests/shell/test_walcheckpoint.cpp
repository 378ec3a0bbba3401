// The write-ahead log of the embedded database is copied back into the file when the program is
// idle after a write, never at the commit itself; the log stays bounded either way.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/Db.h"

#include <atomic>
#include <cerrno>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The disk's write-back failing: while set, every flush made off the main thread (the long
// step's helper) fails as Linux reports a lost write-back, once. The program's own flushes call
// this definition in place of the C library's.
std::atomic<bool> failFlushesBeside{false};
const std::thread::id mainThread = std::this_thread::get_id();

}  // namespace

extern "C" int fdatasync(int fd) {
    if (failFlushesBeside && std::this_thread::get_id() != mainThread) {
        errno = EIO;
        return -1;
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
        QVERIFY(c.checkpointPending());
        QTRY_VERIFY(!c.checkpointPending());
        commits(c, burst, 40000);
        const qint64 size = logSize(file);
        for (int i = 0; i < 5; ++i) {
            QTRY_VERIFY(!c.checkpointPending());
            commits(c, burst, 40000);
        }
        QCOMPARE(logSize(file), size);
        QCOMPARE(c.scalar("select count(*) from [t]").toInt(), 7 * burst);
    }

    // Commits that never leave an idle moment: the log is checkpointed when it reaches its
    // limit, so it never holds much more than that.
    void logBoundedWithoutIdleMoment() {
        QTemporaryDir dir;
        const QString file = dir.filePath("x.db");
        Connection c("wal");
        c.openSqlite(file);
        c.exec("create table [t] ([id] integer primary key, [v] blob)");
        const int pages = 50;  // each commit writes a row of about 50 pages
        commits(c, 3 * Connection::kWalLimitPages / pages, pages * 4000);
        QVERIFY(logSize(file) <= qint64(Connection::kWalLimitPages + 2 * pages) * (4096 + 24) + 32);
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
        QVERIFY(!c.checkpointPending());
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
