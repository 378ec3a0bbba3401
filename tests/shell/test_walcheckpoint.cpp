// The write-ahead log of the embedded database is copied back into the file when the program is
// idle after a write, never at the commit itself; the log stays bounded either way.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/Db.h"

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
};

QTEST_GUILESS_MAIN(TestWalCheckpoint)
#include "test_walcheckpoint.moc"
