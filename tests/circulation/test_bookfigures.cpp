// The figures of the whole book collection kept by the database (书籍统计, 书籍种类): after
// every kind of change to the books, a loan and a return, they equal the figures counted over
// the rows, with both ways of counting copies; titles group empty values together and compare
// 标准ISBN without letter case; other title columns are counted anew; an older file gets them;
// a start that finds them wrong counts them anew behind its ticking window.
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <thread>

#include "catalogue/storage/ItemListStore.h"
#include "circulation/rules/CounterRules.h"
#include "circulation/storage/CounterStore.h"
#include "circulation/storage/ReturnStore.h"
#include "core/Db.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/TextSearchStore.h"
#include "support/OldFiles.h"
#include "support/OtherItems.h"

using itemliststore::Stats;

namespace {

const QString kDefaultTitles = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");

QString text(const Stats& s) {
    auto n = [](const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    return QStringLiteral("books %1, copies %2, lent %3, left %4, value %5, titles %6")
        .arg(n(s.rows), n(s.copies), n(s.lent), n(s.remaining), s.value.toString(), n(s.titles));
}

// Books whose titles only an exact count gets right: 'x'/'X' in 标准ISBN are one title, empty
// values one title, and a book with no figures at all.
void fillBooks(const Connection& c) {
    c.exec("insert into [书籍资料] ([ID],[书籍编号],[书籍名称],[出版社名],[作者信息],[标准ISBN],[书籍价格],[藏书总量],[馆内剩余],[在馆状态]) values "
           "(1,'B1','红楼梦','人民文学','曹雪芹','7-02-x',2580,3,2,'在馆'),"
           "(2,'B2','红楼梦','人民文学','曹雪芹','7-02-X',2580,1,1,'在馆'),"
           "(3,'B3','红楼梦',null,'曹雪芹',null,1990,2,0,'借出'),"
           "(4,'B4','红楼梦',null,'曹雪芹',null,1990,1,1,'已被预定'),"
           "(5,'B5','三国演义','中华书局','罗贯中','7-101',3600,1,1,'在馆'),"
           "(6,'B6',null,null,null,null,null,null,null,null)");
}

// The statements a connection runs on the calling thread that do much inside single steps of
// the engine, which no tick of a long step's window interrupts: a sort of more than a few
// hundred rows (a statement of more than a thousand steps that sorts), or more pages read or
// written than the engine's steps, and more than a few (a count of a whole table, a drop; a
// CREATE reads the schema anew, its pages are left out). Statements run beside the window's
// thread (Connection::execBeside) are left out: their ticks come all the same.
struct SingleSteps {
    sqlite3* db;
    std::thread::id window = std::this_thread::get_id();
    int pagesAtStart = 0;
    QStringList sorted, manyPages;
    explicit SingleSteps(const Connection& c) : db(c.sqliteHandle()) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SingleSteps::on, this);
    }
    ~SingleSteps() { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
    int pages() const {
        int touched = 0;
        for (int what : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS, SQLITE_DBSTATUS_CACHE_WRITE}) {
            int now = 0, highest = 0;
            sqlite3_db_status(db, what, &now, &highest, 0);
            touched += now;
        }
        return touched;
    }
    static int on(unsigned type, void* self, void* p, void* x) {
        auto* s = static_cast<SingleSteps*>(self);
        if (std::this_thread::get_id() != s->window) return 0;
        auto* stmt = static_cast<sqlite3_stmt*>(p);
        if (type == SQLITE_TRACE_STMT) {
            if (std::strncmp(static_cast<const char*>(x), "--", 2) == 0) return 0;  // a trigger of the statement running
            s->pagesAtStart = s->pages();
            return 0;
        }
        const QString sql = QString::fromUtf8(sqlite3_sql(stmt)).left(80);
        const int steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
        if (sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 0) > 0 && steps > 1000) s->sorted << sql;
        const int pages = s->pages() - s->pagesAtStart;
        if (!sql.startsWith(QStringLiteral("CREATE ")) && pages > steps && pages > 20) s->manyPages << sql;
        return 0;
    }
};

}  // namespace

class TestBookFigures : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Connection> c_;
    int serial_ = 0;

    const Connection& c() { return *c_; }
    Stats counted(bool oneToOne, const QString& titles = kDefaultTitles) {
        return itemliststore::countStats(c(), itemliststore::books(), {}, oneToOne, titles);
    }
    void compareAll(const QString& titles = kDefaultTitles) {
        for (bool oneToOne : {true, false}) {
            const auto kept = itemliststore::keptStats(c(), itemliststore::books(), oneToOne, titles);
            QVERIFY(kept);
            QCOMPARE(text(*kept), text(counted(oneToOne, titles)));
            // The bar of the whole collection reads the kept figures.
            QCOMPARE(text(itemliststore::readStats(c(), itemliststore::books(), {}, oneToOne, titles)), text(*kept));
        }
    }

private slots:
    void init() {
        c_ = std::make_unique<Connection>(QStringLiteral("figures-%1").arg(++serial_));
        c_->openSqlite(dir_.filePath(QStringLiteral("f%1.db").arg(serial_)));
        schemastore::ensureSchema(*c_);
        fillBooks(c());
    }
    void cleanup() { c_.reset(); }

    void keptEqualCounted_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("as filled") << QStringList{};
        QTest::newRow("a new title and a copy of one") << QStringList{
            "insert into [书籍资料] ([书籍编号],[书籍名称],[出版社名],[作者信息],[标准ISBN],[书籍价格],[藏书总量],[馆内剩余]) "
            "values ('B7','水浒传','人民文学','施耐庵','7-02-2',4200,2,2),('B8','红楼梦','人民文学','曹雪芹','7-02-X',100,1,1)"};
        QTest::newRow("a book without values") << QStringList{"insert into [书籍资料] ([书籍编号]) values ('B9')"};
        QTest::newRow("title split off") << QStringList{"update [书籍资料] set [书籍名称]='红楼梦（上）' where [ID]=1"};
        QTest::newRow("publisher filled in") << QStringList{"update [书籍资料] set [出版社名]='人民文学' where [ID]=3"};
        QTest::newRow("author merges two titles")
            << QStringList{"update [书籍资料] set [作者信息]='曹雪芹',[书籍名称]='红楼梦',[出版社名]='人民文学',[标准ISBN]='7-02-x' where [ID]=5"};
        QTest::newRow("ISBN letter case only") << QStringList{"update [书籍资料] set [标准ISBN]='7-02-X' where [ID]=1"};
        QTest::newRow("ISBN emptied") << QStringList{"update [书籍资料] set [标准ISBN]=null where [ID]=2"};
        QTest::newRow("every title column of the empty book")
            << QStringList{"update [书籍资料] set [书籍名称]='红楼梦',[作者信息]='曹雪芹' where [ID]=6"};
        QTest::newRow("copies, price, state") << QStringList{
            "update [书籍资料] set [藏书总量]=5,[馆内剩余]=4 where [ID]=1", "update [书籍资料] set [书籍价格]=null where [ID]=3",
            "update [书籍资料] set [在馆状态]='借出' where [ID]=5", "update [书籍资料] set [藏书总量]=null where [ID]=4"};
        QTest::newRow("one copy of a title deleted") << QStringList{"delete from [书籍资料] where [ID]=2"};
        QTest::newRow("last book of a title deleted") << QStringList{"delete from [书籍资料] where [ID]=5"};
        QTest::newRow("every book deleted") << QStringList{"delete from [书籍资料]"};
        QTest::newRow("undone") << QStringList{"begin", "delete from [书籍资料] where [ID]<4", "rollback"};
    }
    void keptEqualCounted() {
        QFETCH(QStringList, changes);
        for (const QString& sql : changes) c().exec(sql);
        compareAll();
    }

    void loanAndReturn() {
        for (int oneToOne : {1, 0}) {
            for (qint64 book : {1, 5}) QCOMPARE(counterstore::takeCopy(c(), counter::books(), oneToOne, book), 1);
            compareAll();
            QCOMPARE(returnstore::putCopyBack(c(), counter::books(), oneToOne, 1), 1);
            compareAll();
        }
    }

    // Other title columns (the setting saved): the titles are counted anew and kept by them;
    // until then the bar counts by the setting's columns itself.
    void otherTitleColumns() {
        const QString byClass = QStringLiteral("[出版社名], 中图分类");
        QVERIFY(!itemliststore::keptStats(c(), itemliststore::books(), true, byClass));
        QCOMPARE(text(itemliststore::readStats(c(), itemliststore::books(), {}, true, byClass)), text(counted(true, byClass)));
        bookfiguresstore::followTitleColumns(c(), byClass);
        QCOMPARE(c().scalar("select [种类条件] from [书籍统计]").toString(), QString("出版社名,中图分类"));
        c().exec("update [书籍资料] set [中图分类]='I242' where [ID] in (1,3)");
        c().exec("insert into [书籍资料] ([书籍编号],[出版社名],[中图分类]) values ('B10','中华书局','K20')");
        compareAll(byClass);
        QVERIFY(!itemliststore::keptStats(c(), itemliststore::books(), true, kDefaultTitles));
    }

    // A start that finds the kept number of books wrong (another tool wrote it) counts the
    // books and their figures anew behind its window, telling it so: the window keeps being
    // ticked, since nothing of it is a single step of the engine on the window's thread. (Long
    // authors: the titles fill thousands of pages.)
    void startCountsAnewWhileTicking() {
        {
            Transaction tx(c());
            c().exec("with recursive n(i) as (select 1 union all select i+1 from n where i<20000) "
                     "insert into [书籍资料] ([书籍编号],[书籍名称],[出版社名],[作者信息],[书籍价格],[藏书总量],[馆内剩余],[在馆状态]) "
                     "select 'N'||i,'书名'||(i%7000),'出版社'||(i%30),replace(hex(zeroblob(200)),'00','著')||i,100+i%50,1+i%3,1,'在馆' from n");
            tx.commit();
        }
        c().exec("update [书籍统计] set [书籍数]=[书籍数]+1");
        const QString file = c_->sharedFile();
        c_ = std::make_unique<Connection>("restarted");
        c_->openSqlite(file);
        QStringList steps;
        {
            const SingleSteps single(c());
            schemastore::ensureSchema(c(), {}, [&](const QString& step) {
                if (!step.isEmpty()) steps << step;
            });
            QVERIFY2(single.sorted.isEmpty() && single.manyPages.isEmpty(),
                     qPrintable(QStringLiteral("sorted: %1; many pages: %2").arg(single.sorted.join(" | "), single.manyPages.join(" | "))));
        }
        QVERIFY(steps.contains("正在统计书籍"));
        compareAll();
    }

    // A file of version 6 gets the figures of the books it holds at its upgrade, by its title
    // columns; later changes keep them.
    void olderFileGetsThem() {
        const QString file = dir_.filePath("v6.db");
        {
            Connection old("v6");
            old.openSqlite(file);
            oldfiles::createTablesOfVersion(old, 6);
            fillBooks(old);
            old.exec("insert into [参数设置] ([ID],[种类条件]) values (1,'书籍名称,作者信息')");
            old.exec("PRAGMA user_version = 6");
        }
        c_ = std::make_unique<Connection>("upgraded");
        c_->openSqlite(file);
        QVERIFY(!bookfiguresstore::complete(c()));
        schemastore::ensureSchema(c());
        QCOMPARE(schemastore::fileVersion(c()), schema::currentVersion());
        compareAll("书籍名称,作者信息");
        c().exec("delete from [书籍资料] where [ID]=3");
        compareAll("书籍名称,作者信息");
        // Its substring indexes are made as this version makes them and hold its books.
        const schema::Table& books = *schema::findTable("书籍资料");
        for (const auto& ts : books.textSearches) {
            QVERIFY2(textsearchstore::isCurrent(c(), books, ts), qPrintable(ts.name));
            QVERIFY2(textsearchstore::keysMatch(c(), books, ts, c().scalar("select count(*) from [书籍资料]").toLongLong()), qPrintable(ts.name));
            c().exec(QString("insert into [%1]([%1]) values ('integrity-check')").arg(ts.name));
        }
        // (Among the books of other shelves, where each title is rare.)
        const QVector<Row> titles = c().rows("select [书籍名称] from [书籍资料] where [书籍名称]<>''");
        addOtherItems(c(), 2000);
        for (const Row& r : titles) {
            const query::SqlCondition found = textsearchstore::contains(c(), books, "书籍名称", r[0].toString());
            QVERIFY(found.sql.contains("ft_书籍资料"));
            QVERIFY(c().scalar("select count(*) from [书籍资料] where " + found.sql, found.params).toInt() > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestBookFigures)
#include "test_bookfigures.moc"
