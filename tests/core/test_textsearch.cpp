// The substring indexes filled over the rows a table already holds (as an upgrade fills them):
// every row indexed once, whatever its key, each statement of the fill indexing at most its
// slice of rows; the window of the start that builds one anew is ticked while the old one is
// dropped and while the new one is committed. Their segments merged beside the window's thread,
// every save going on meanwhile; the index or the scan chosen whatever the keys' spread.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <limits>

#include "core/Db.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/TextSearchStore.h"

namespace {

// The rows each finished statement of the connection wrote into an FTS5 table, in order.
struct IndexWrites {
    sqlite3* db = nullptr;
    QList<int> rows;
    explicit IndexWrites(const Connection& c) {
        const QVariant h = c.db().driver()->handle();
        db = *static_cast<sqlite3* const*>(h.constData());
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &IndexWrites::onEnd, this);
    }
    ~IndexWrites() { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
    static int onEnd(unsigned, void* self, void* stmt, void*) {
        auto* w = static_cast<IndexWrites*>(self);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        if (sql.startsWith(QStringLiteral("INSERT INTO [ft_")) && sql.contains(QStringLiteral("(rowid,")))
            w->rows << sqlite3_changes(w->db);
        return 0;
    }
};

// Holds each DROP TABLE and COMMIT the connection runs until the long step's window has been
// ticked once more (at most two seconds): a statement run on the window's own thread holds the
// ticks, one run beside lets them come. Notes the statements that saw no tick.
struct HeldUntilTicked {
    sqlite3* db = nullptr;
    std::atomic<int> ticks{0};
    QStringList unticked;
    explicit HeldUntilTicked(const Connection& c) : db(c.sqliteHandle()) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &HeldUntilTicked::onStart, this); }
    ~HeldUntilTicked() { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
    static int onStart(unsigned, void* self, void* stmt, void*) {
        auto* h = static_cast<HeldUntilTicked*>(self);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        if (!sql.startsWith(QStringLiteral("DROP TABLE")) && sql != QStringLiteral("COMMIT")) return 0;
        const int before = h->ticks;
        QElapsedTimer waited;
        waited.start();
        while (h->ticks == before && waited.elapsed() < 2000) QThread::msleep(5);
        if (h->ticks == before) h->unticked << sql;
        return 0;
    }
};

// Whether a step of FTS5's own merge on the index finds nothing left to merge (fewer than two
// rows written, as FTS5 tells it).
bool merged(const Connection& c, const schema::TextSearch& ts) {
    sqlite3* h = c.sqliteHandle();
    const sqlite3_int64 before = sqlite3_total_changes64(h);
    c.exec(QStringLiteral("insert into %1(%1, rank) values ('merge', 64)").arg(Dialect::ident(ts.name)));
    return sqlite3_total_changes64(h) - before < 2;
}

// The books whose `column` holds `part`, by key: through the index (or the scan it chose) and
// by the plain test.
QStringList keysOf(const Connection& c, const query::SqlCondition& where) {
    QStringList out;
    for (const Row& r : c.rows(QStringLiteral("select [ID] from [书籍资料] where %1 order by [ID]").arg(where.sql), where.params))
        out << r[0].toString();
    return out;
}

const schema::Table& bookTable() { return *schema::findTable(QStringLiteral("书籍资料")); }

}  // namespace

class TestTextSearch : public QObject {
    Q_OBJECT
private slots:
    // Keys below zero, sparse, far apart and the largest there is, in slices of three rows;
    // empty tables first.
    void fillIndexesEveryRowOnceInSlices() {
        QTemporaryDir dir;
        Connection c(QStringLiteral("textsearch-test"));
        c.openSqlite(dir.filePath(QStringLiteral("t.db")));
        schemastore::ensureSchema(c);
        const qint64 keys[] = {-9, -1, 0, 1, 2, 5, 6, 7, 100, 101, qint64(1) << 40, std::numeric_limits<qint64>::max()};
        const char* titles[] = {"中国历史", "中国", "abc中国", "历史", "中", "国历史研究", "ABC", "中国中国", "", "史", "红楼梦", "中国古代史"};
        const schema::Table& books = *schema::findTable(QStringLiteral("书籍资料"));
        const schema::Table& issues = *schema::findTable(QStringLiteral("期刊资料"));
        // Each index dropped, made and filled again: the rows each statement of the fill wrote.
        const auto refill = [&] {
            QList<QList<int>> written;
            Transaction tx(c);
            for (const schema::Table* t : {&books, &issues})
                for (const schema::TextSearch& ts : t->textSearches) {
                    textsearchstore::drop(c, ts);
                    for (const QString& s : textsearchstore::createSql(*t, ts)) c.exec(s);
                    const IndexWrites writes(c);
                    textsearchstore::fill(c, *t, ts, 3);
                    written << writes.rows;
                    // The index holds exactly the table's rows.
                    c.exec(QStringLiteral("INSERT INTO %1(%1, rank) VALUES('integrity-check', 1)").arg(Dialect::ident(ts.name)));
                }
            tx.commit();
            return written;
        };
        for (const QList<int>& rows : refill()) QCOMPARE(rows, QList<int>{});  // empty tables
        for (int i = 0; i < 12; ++i) {
            const QString title = QString::fromUtf8(titles[i]);
            c.exec(QStringLiteral("insert into [书籍资料] ([ID],[书籍编号],[书籍名称],[拼音]) values (?,?,?,?)"),
                   {keys[i], QStringLiteral("B%1").arg(11 - i), title, QStringLiteral("ZG%1").arg(i % 4)});
            c.exec(QStringLiteral("insert into [期刊资料] ([ID],[期刊编号],[期刊名称]) values (?,?,?)"), {keys[i], QStringLiteral("Q%1").arg(i), title});
        }
        for (const QList<int>& rows : refill()) QCOMPARE(rows, (QList<int>{3, 3, 3, 3}));
        const auto ids = [&](const schema::Table& t, const query::SqlCondition& where) {
            QStringList out;
            for (const Row& r : c.rows(QStringLiteral("select [ID] from %1 where %2 order by [ID]").arg(Dialect::ident(t.name), where.sql), where.params))
                out << r[0].toString();
            return out;
        };
        const struct {
            const schema::Table& table;
            const char* column;
            const char* part;
        } searches[] = {
            {books, "书籍名称", "中"}, {books, "书籍名称", "中国"}, {books, "书籍名称", "国历史"}, {books, "书籍名称", "abc"},
            {books, "书籍编号", "B1"}, {books, "拼音", "zg1"},    {issues, "期刊名称", "史"},  {issues, "期刊名称", "中国中"},
        };
        for (const auto& s : searches) {
            const QString column = QString::fromUtf8(s.column), part = QString::fromUtf8(s.part);
            const query::SqlCondition plain = query::contains(Dialect::ident(column), part);
            const query::SqlCondition indexed = textsearchstore::contains(c, s.table, column, part);
            // (A part half the rows hold is found by the scan: the index left out.)
            const QStringList found = ids(s.table, indexed.isEmpty() ? plain : indexed);
            QVERIFY2(!found.isEmpty(), s.part);
            QCOMPARE(found, ids(s.table, plain));
        }
    }

    // A start that finds an index not as the program makes it builds it anew behind its window:
    // the drops of the old index's tables and the commit, each a single step of the engine that
    // reads or writes many pages, run while the window keeps being ticked.
    void rebuildTicksWhileDroppingAndCommitting() {
        QTemporaryDir dir;
        Connection c(QStringLiteral("textsearch-ticks"));
        c.openSqlite(dir.filePath(QStringLiteral("t.db")));
        schemastore::ensureSchema(c);
        {
            Transaction tx(c);
            for (int i = 0; i < 200; ++i)
                c.exec(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,?)"), {QStringLiteral("B%1").arg(i), QStringLiteral("红楼梦%1").arg(i)});
            tx.commit();
        }
        c.exec(QStringLiteral("drop trigger [ft_书籍资料_qi]"));
        HeldUntilTicked held(c);
        schemastore::ensureSchema(c, {}, [&](const QString&) { ++held.ticks; });
        const schema::Table& books = *schema::findTable(QStringLiteral("书籍资料"));
        QVERIFY(textsearchstore::isCurrent(c, books, *books.textSearchOf(QStringLiteral("书籍名称"))));
        QCOMPARE(held.unticked, QStringList{});
    }

    // What a connection's saves left to merge is merged beside its thread: with the window's
    // thread held (its event loop not turning) once the merging was handed over, the indexes
    // are merged all the same. Saves made meanwhile by another desk of this program and by
    // another program on the file all go through, and the indexes stay sound.
    void mergingRunsBesideTheWindow() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.db"));
        Connection c(QStringLiteral("textsearch-window"));
        c.openSqlite(file);
        schemastore::ensureSchema(c);
        int n = 0;
        const auto save = [&](const Connection& on, int count) {
            Transaction tx(on);
            for (int i = 0; i < count; ++i, ++n)
                on.exec(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音]) values (?,?,?)"),
                        {QStringLiteral("B%1").arg(n), QStringLiteral("合并%1红楼梦%2研究").arg(n * 7919).arg(n % 97), QStringLiteral("HB%1").arg(n)});
            tx.commit();
        };
        // Fifteen segments of each index (one short of FTS5's crisis merge), many steps' work.
        for (int k = 0; k < 15; ++k) save(c, 400);
        QVERIFY(textsearchstore::mergeWaiting(c));
        QCoreApplication::processEvents();  // the hand-over, between the window's events
        Connection desk(QStringLiteral("textsearch-desk"));
        desk.openSqlite(file);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, Connection::kBusyTimeoutMs);
        QElapsedTimer held;
        held.start();
        for (int i = 0; i < 10; ++i) {
            save(desk, 1);
            const QByteArray sql = QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('T%1','外来的书')").arg(i).toUtf8();
            QCOMPARE(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            QThread::msleep(5);
        }
        sqlite3_close(other);
        while (textsearchstore::mergeWaiting(c) && held.elapsed() < 20000) QThread::msleep(10);
        QVERIFY2(!textsearchstore::mergeWaiting(c), "nothing merged while the window's thread was held");
        // What the desk's saves added, merged once its window turns.
        QTRY_VERIFY_WITH_TIMEOUT(!textsearchstore::mergeWaiting(c) && !textsearchstore::mergeWaiting(desk), 20000);
        for (const schema::TextSearch& ts : bookTable().textSearches) {
            QVERIFY2(merged(c, ts), qPrintable(ts.name));
            c.exec(QStringLiteral("INSERT INTO %1(%1, rank) VALUES('integrity-check', 1)").arg(Dialect::ident(ts.name)));
        }
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from [书籍资料]")).toInt(), 15 * 400 + 20);
        for (const char* part : {"红楼梦1", "外来", "合并7919"}) {
            const query::SqlCondition plain = query::contains(QStringLiteral("[书籍名称]"), QString::fromUtf8(part));
            const query::SqlCondition indexed = textsearchstore::contains(c, bookTable(), QStringLiteral("书籍名称"), QString::fromUtf8(part));
            QCOMPARE(keysOf(c, indexed.isEmpty() ? plain : indexed), keysOf(c, plain));
        }
    }

    // The index or the plain scan is chosen by how many rows hold the part, read from a sample
    // spread over the rows whatever their keys: a far key, a second run of keys far away, keys
    // below zero and the largest there is change nothing. (The first 32 keys all hold the
    // rare part: a sample of them alone would call it common.)
    void choiceIgnoresTheKeysSpread() {
        const struct {
            const char* name;
            QList<qint64> keys;  // beside 1 to 3,000
        } spreads[] = {
            {"keys 1 to 3,000", {}},
            {"one far key", {qint64(1000000000000)}},
            {"a second run far away", [] {
                 QList<qint64> far;
                 for (qint64 k = 1; k <= 1500; ++k) far << qint64(1000000000000000) + k;
                 return far;
             }()},
            {"keys below zero and the largest", {-9, std::numeric_limits<qint64>::max()}},
        };
        QTemporaryDir dir;
        Connection c(QStringLiteral("textsearch-spread"));
        c.openSqlite(dir.filePath(QStringLiteral("t.db")));
        schemastore::ensureSchema(c);
        const auto add = [&](const QList<qint64>& keys) {
            Transaction tx(c);
            for (qint64 k : keys) {
                const bool rare = (k >= 1 && k <= 32) || k % 100 == 0;
                c.exec(QStringLiteral("insert into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (?,?,?)"),
                       {k, QStringLiteral("B%1").arg(k), rare ? QStringLiteral("计算机原理%1").arg(k) : QStringLiteral("红楼红梦红书红史红画红诗红词红曲红学红色%1").arg(k)});
            }
            tx.commit();
        };
        QList<qint64> base;
        for (qint64 k = 1; k <= 3000; ++k) base << k;
        add(base);
        for (const auto& spread : spreads) {
            add(spread.keys);
            const struct {
                const char* part;
                bool viaIndex;
            } parts[] = {{"计算机", true}, {"红", false}};
            for (const auto& p : parts) {
                const QString part = QString::fromUtf8(p.part), what = QStringLiteral("%1: %2").arg(QString::fromUtf8(spread.name), part);
                const query::SqlCondition found = textsearchstore::contains(c, bookTable(), QStringLiteral("书籍名称"), part);
                QVERIFY2(found.isEmpty() != p.viaIndex, qPrintable(what));
                if (p.viaIndex) QCOMPARE(keysOf(c, found), keysOf(c, query::contains(QStringLiteral("[书籍名称]"), part)));
            }
            Transaction tx(c);
            c.exec(QStringLiteral("delete from [书籍资料] where [ID]<1 or [ID]>3000"));
            tx.commit();
        }
    }

    // Each way is costed as it goes on the file itself: a character that begins forty pairs in a
    // third of the rows costs the index a merge of forty pairs' lists for each of them, so the
    // scan finds it; a rare part still goes through the index.
    void choiceByCostOnTheFile() {
        QTemporaryDir dir;
        Connection c(QStringLiteral("textsearch-cost"));
        c.openSqlite(dir.filePath(QStringLiteral("t.db")));
        schemastore::ensureSchema(c);
        QString forty;
        for (QChar next : QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥东南西北春夏秋冬")) forty += QStringLiteral("红") + next;
        {
            Transaction tx(c);
            for (int k = 1; k <= 6000; ++k)
                c.exec(QStringLiteral("insert into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (?,?,?)"),
                       {k, QStringLiteral("%1").arg(k, 7, 10, QLatin1Char('0')),
                        k % 3 == 0 ? forty + QString::number(k) : k % 500 == 0 ? QStringLiteral("昆曲%1").arg(k) : QStringLiteral("三国演义%1").arg(k)});
            tx.commit();
        }
        const struct {
            const char* column;
            const char* part;
            bool viaIndex;
        } cases[] = {{"书籍名称", "红", false}, {"书籍名称", "昆曲", true}};
        for (const auto& k : cases) {
            const QString column = QString::fromUtf8(k.column), part = QString::fromUtf8(k.part);
            const query::SqlCondition found = textsearchstore::contains(c, bookTable(), column, part);
            QVERIFY2(found.isEmpty() != k.viaIndex, k.part);
        }
    }

    // A run's stop heard at its last moment, after the indexes were brought up to its rows and
    // before the COMMIT: nothing of it stays, neither the rows nor the index's parts. Not
    // stopped, the rows and their index stand.
    void commitUnlessStoppedAtTheLastMoment() {
        QTemporaryDir dir;
        Connection c(QStringLiteral("textsearch-stop"));
        c.openSqlite(dir.filePath(QStringLiteral("t.db")));
        schemastore::ensureSchema(c);
        const schema::TextSearch& ts = bookTable().textSearches.first();
        const QString queue = Dialect::ident(ts.name + QStringLiteral("_待索引")), index = Dialect::ident(ts.name);
        const auto count = [&](const QString& table) { return c.scalar(QStringLiteral("select count(*) from ") + table).toInt(); };
        for (const bool stop : {true, false}) {
            int waitingAtTheLook = -1;
            bool kept = false;
            {
                Transaction tx(c);
                c.exec(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('B1','红楼梦')"));
                kept = tx.commitUnless([&] {
                    waitingAtTheLook = count(queue);
                    return stop;
                });
            }
            QCOMPARE(kept, !stop);
            QCOMPARE(waitingAtTheLook, 0);
            QCOMPARE(count(QStringLiteral("[书籍资料]")), stop ? 0 : 1);
            QCOMPARE(count(queue), 0);
            QCOMPARE(count(index + QStringLiteral(" where ") + index + QStringLiteral(" match '\"红楼\"'")), stop ? 0 : 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "test_textsearch.moc"
