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
};

QTEST_GUILESS_MAIN(TestWalCheckpoint)
#include "test_walcheckpoint.moc"
