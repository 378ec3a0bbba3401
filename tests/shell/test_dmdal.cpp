#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QElapsedTimer>
#include <QTest>
#include <optional>
#include <chrono>
#include <future>
#include <thread>

#include "core/App.h"
#include "core/AppPaths.h"
#include "core/Day.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/PasswordHash.h"
#include "core/storage/BackupStore.h"
#include "core/storage/SchemaStore.h"
#include "shell/StartProgress.h"
#include "core/storage/TextSearchStore.h"
#include "shell/dmdal.h"
#include "support/FilePermissions.h"
#include "support/OldFiles.h"
#include "support/OtherItems.h"
#include "support/TestHome.h"
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The test home's database as a file of `version`, holding the rows `inserts` write.
QString oldFile(TestHome& home, int version, const QStringList& inserts) {
    const QString file = home.file("excel/excel.cab");
    Connection c("old");
    c.openSqlite(file);
    oldfiles::createTablesOfVersion(c, version);
    for (const QString& sql : inserts) c.exec(sql);
    c.exec(QString("PRAGMA user_version = %1").arg(version));
    return file;
}

}  // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void defaultsWithoutIni() {
        TestHome home;
        home.removeIni();
        Tdm* d = home.createDm();
        QVERIFY(home.messages.shown.isEmpty());
        QVERIFY(d->ADOConnection1.isOpen());
        QVERIFY(QFile::exists(home.file("excel/excel.cab")));
        QCOMPARE(d->DateQuote, QString("'"));
        QVERIFY(d->IsJetDatabase);
        QCOMPARE(app::settings()->OneLend, 1);
        QCOMPARE(app::settings()->Tc, 1);
        QCOMPARE(app::settings()->Hh, 1);
        QCOMPARE(app::settings()->Ss, 1);
        QCOMPARE(app::settings()->Chongfu, 0);
        QCOMPARE(app::settings()->SoftType, QString("学校"));
        QCOMPARE(app::settings()->BranchGroupLabel, QString("学生班级"));
        QCOMPARE(app::settings()->Backup, home.path() + "/backup");
        QCOMPARE(app::settings()->StatisticsMode, QString("52716"));
        QVERIFY(!d->ADOConnection2.isOpen());
    }

    void settingsRead() {
        TestHome home;
        home.writeIni("[setnet]\nsofttype=单位\nonelend=abc\nnet=0\nchongfu=1\nauto= 1 \nfenleishu=4\n"
                      "backup=/tmp/bk\ndl=1\ndlip=10.0.0.1\ndlsort=8080\n"
                      "[SetUserInfo]\ntc=0\n[pw]\npass=0\n[z3950]\nhost=z.example\nport=210\ndatabase=uc\n");
        home.createDm();
        QCOMPARE(app::settings()->SoftType, QString("单位"));
        QCOMPARE(app::settings()->BranchGroupLabel, QString("单位部门"));
        QCOMPARE(app::settings()->OneLend, 1);  // malformed value takes the default
        QCOMPARE(app::settings()->Chongfu, 1);
        QCOMPARE(app::settings()->Auto, 1);
        QCOMPARE(app::settings()->Fenleishu, 4);
        QCOMPARE(app::settings()->Backup, QString("/tmp/bk"));
        QCOMPARE(app::settings()->Tc, 0);
        QCOMPARE(app::settings()->StatisticsMode, QString("0"));
        QCOMPARE(app::settings()->Dl, 1);
        QCOMPARE(app::settings()->DlIp, QString("10.0.0.1"));
        QCOMPARE(app::settings()->DlSort, QString("8080"));
        QCOMPARE(app::settings()->Z3950Host, QString("z.example"));
        QCOMPARE(app::settings()->Z3950Port, QString("210"));
        QCOMPARE(app::settings()->Z3950Database, QString("uc"));
    }

    void otherNetOpensNothing_data() {
        QTest::addColumn<QString>("net");
        QTest::newRow("2") << "2";
        QTest::newRow("malformed is 0") << "x";
    }
    void otherNetOpensNothing() {
        QFETCH(QString, net);
        TestHome home;
        home.setIni("setnet", "net", net);
        Tdm* d = home.createDm();
        QVERIFY(home.messages.shown.isEmpty());
        if (net == "2") {
            QVERIFY(!d->ADOConnection1.isOpen());
            QCOMPARE(d->DateQuote, QString());
            QVERIFY(!d->IsJetDatabase);
            QVERIFY(!d->purgeExpiredReservations());
        } else {
            QVERIFY(d->ADOConnection1.isOpen());
        }
    }

    void unreachableServerThenReferenceCatalogue() {
        TestHome home;
        home.writeIni("[setnet]\nnet=1\nlhb=1\nsn=127.0.0.1,1\nsa=sa\npw=secret-pw\ndn=library\n");
        Tdm* d = home.createDm();
        QCOMPARE(home.messages.texts(), (QStringList{"数据库连接错误！", "澜瀚版数据库连接错误！"}));
        for (const auto& s : home.messages.shown) {
            QCOMPARE(s.kind, msg::Kind::Error);
            QVERIFY(!s.text.contains("secret-pw"));
        }
        QCOMPARE(d->DateQuote, QString("'"));
        QVERIFY(!d->IsJetDatabase);
        QVERIFY(!d->ADOConnection1.isOpen());
    }

    void corruptDatabaseIsReportedAndKept() {
        TestHome home;
        const QByteArray junk("this is not a database file, it must stay as it is.............................");
        {
            QFile f(home.file("excel/excel.cab"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        Tdm* d = home.createDm();
        QCOMPARE(home.messages.texts(), QStringList{"数据库连接错误！"});
        QVERIFY(!d->ADOConnection1.isOpen());
        QFile f(home.file("excel/excel.cab"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
    }

    // Another workstation in the middle of a write does not keep the program from starting:
    // the file is in write-ahead-log mode, so readers go on, and the purge waits for the lock.
    void databaseBeingWrittenStillOpens() {
        TestHome home;
        home.createDm();
        home.destroyDm();
        std::promise<void> locked;
        std::thread writer([&] {
            Connection holder("holder");
            holder.openSqlite(home.file("excel/excel.cab"));
            holder.exec("BEGIN EXCLUSIVE");
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.exec("ROLLBACK");
        });
        locked.get_future().wait();
        Tdm* d = home.createDm();
        writer.join();
        QCOMPARE(home.messages.texts(), QStringList{});
        QVERIFY(d->ADOConnection1.isOpen());
        QCOMPARE(d->ADOConnection1.scalar("pragma journal_mode").toString(), QString("wal"));
        QVERIFY(d->purgeExpiredReservations());
    }

    void unreadableIniReported() {
        if (geteuid() == 0) QSKIP("root reads every file");
        TestHome home;
        home.writeIni("[setnet]\nnet=0\n");
        QFile::setPermissions(home.file("set_ini/init_ini.ini"), QFileDevice::WriteOwner);
        Tdm* d = home.createDm();
        QCOMPARE(home.messages.texts(), QStringList{"INI文件连接错误！"});
        QVERIFY(!d->ADOConnection1.isOpen());
    }

    void newDatabaseHasSchemaAndSeeds() {
        TestHome home;
        home.setIni("pw", "login", "s3cret");
        Tdm* d = home.createDm();
        const Connection& c = d->ADOConnection1;
        for (const auto& t : schema::tables()) {
            QVERIFY2(c.tableExists(t.name), qPrintable(t.name));
            const QStringList cols = c.columnsOf(t.name);
            for (const auto& col : t.columns) QVERIFY2(cols.contains(col.name, Qt::CaseInsensitive), qPrintable(t.name + "." + col.name));
        }
        QCOMPARE(c.scalar("select [种类条件] from [参数设置]").toString(), QString("书籍名称,出版社名,作者信息,标准ISBN"));
        QCOMPARE(c.scalar("select [还书] from [参数设置]").toInt(), 1);
        QCOMPARE(c.scalar("select [编号值] from [系统信息]").toInt(), 1);
        QCOMPARE(c.scalar("select count(*) from [图书类型] where [父号]=0").toInt(), 22);
        QCOMPARE(c.scalar("select count(*) from [marc]").toInt(), 20);
        QCOMPARE(c.scalar("select count(*) from [marcqk]").toInt(), 14);
        QCOMPARE(c.scalar("select [userpass] from [userlogin]").toString(), QString("52716"));
        const QString stored = c.scalar("select [密码] from [管理员] where [用户名]='admin'").toString();
        QVERIFY(stored != "s3cret");
        QVERIFY(password::verify("s3cret", stored));
        QVERIFY(!password::verify("52716", stored));
        QCOMPARE(c.scalar("select [书籍管理] from [管理员]").toInt(), 1);
        QCOMPARE(schemastore::fileVersion(c), schema::currentVersion());
        // The number "0" of the empty-result idiom is never a row; a second single-row seed fails.
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into [参数设置] ([ID]) values (2)"));
        // Dictionary values may not be empty.
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into [馆藏地] ([馆藏地]) values ('')"));
        // Book numbers are unique whatever their letter case.
        c.exec("insert into [书籍资料] ([书籍编号]) values ('ab1')");
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into [书籍资料] ([书籍编号]) values ('AB1')"));
    }

    void olderFileUpgradedInPlace() {
        TestHome home;
        {
            // A version-1 file that lacks a table and a column, holding a row that must survive.
            Connection c("old");
            c.openSqlite(home.file("excel/excel.cab"));
            for (const auto& t : schema::tables()) {
                if (t.name == "公告栏") continue;
                schema::Table copy = t;
                if (t.name == "书籍资料") copy.columns.removeIf([](const schema::Column& col) { return col.name == "书籍流水"; });
                c.exec(schemastore::createTableSql(copy, c.dialect()));
            }
            c.exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('B1','旧书')");
            c.exec("PRAGMA user_version = 0");
        }
        Tdm* d = home.createDm();
        QVERIFY(home.messages.shown.isEmpty());
        const Connection& c = d->ADOConnection1;
        QVERIFY(c.tableExists("公告栏"));
        QVERIFY(c.columnsOf("书籍资料").contains("书籍流水"));
        QCOMPARE(c.scalar("select [书籍名称] from [书籍资料] where [书籍编号]='B1'").toString(), QString("旧书"));
        QCOMPARE(c.scalar("select count(*) from [管理员]").toInt(), 0);  // an upgrade seeds nothing
    }

    // A file that kept money as REAL yuan: its values become whole cents in INTEGER columns, the
    // rows keep their keys, the indexes stay, and a second start changes nothing.
    void realMoneyFileConvertedToCents() {
        TestHome home;
        const auto moneyColumns = [](const Connection& c, const QString& table) {
            QStringList out;
            for (const Row& r : c.rows("select name, type from pragma_table_info(?)", {table}))
                if (schema::findTable(table)->column(r[0].toString())->kind == schema::Kind::Money)
                    out << r[0].toString() + " " + r[1].toString();
            return out;
        };
        QStringList indexesBefore;
        {
            Connection c("old");
            c.openSqlite(home.file("excel/excel.cab"));
            oldfiles::createVersion1Tables(c);
            QCOMPARE(moneyColumns(c, "读者类型"), (QStringList{"书籍每日租金 REAL", "书籍超期罚款 REAL", "期刊每日租金 REAL", "期刊超期罚款 REAL"}));
            c.exec("insert into [书籍资料] ([ID],[书籍编号],[书籍价格]) values (1,'B1',25.8),(2,'B2',0.1),(3,'B3',12.345),"
                   "(4,'B4',NULL),(5,'B5',''),(6,'B6','19.9'),(7,'B7',1234567.89),(8,'B8',-0.005),(9,'B9',7)");
            c.exec("delete from [书籍资料] where [ID]=9");  // key 9 was handed out once
            c.exec("insert into [读者资料] ([读者编号],[押金金额]) values ('R1',-30.5)");
            c.exec("PRAGMA user_version = 1");
            for (const Row& r : c.rows("select name from sqlite_master where type='index' and sql is not null order by name"))
                indexesBefore << r[0].toString();
        }
        const auto prices = [](const Connection& c) {
            QStringList out;
            for (const Row& r : c.rows("select [ID], quote([书籍价格]) from [书籍资料] order by [ID]"))
                out << r[0].toString() + "=" + r[1].toString();
            return out;
        };
        const QStringList expected{"1=2580", "2=10", "3=1235", "4=NULL", "5=NULL", "6=1990", "7=123456789", "8=-1"};
        QString schemaAfterFirstStart;
        for (int start = 1; start <= 2; ++start) {
            Tdm* d = home.createDm();
            QVERIFY(home.messages.shown.isEmpty());
            const Connection& c = d->ADOConnection1;
            QCOMPARE(schemastore::fileVersion(c), schema::currentVersion());
            QCOMPARE(prices(c), expected);
            QCOMPARE(c.scalar("select [押金金额] from [读者资料]").toLongLong(), -3050LL);
            QCOMPARE(moneyColumns(c, "读者类型"),
                     (QStringList{"书籍每日租金 INTEGER", "书籍超期罚款 INTEGER", "期刊每日租金 INTEGER", "期刊超期罚款 INTEGER"}));
            QStringList indexes;
            for (const Row& r : c.rows("select name from sqlite_master where type='index' and sql is not null and tbl_name<>'书籍种类' order by name"))
                indexes << r[0].toString();
            QCOMPARE(indexes, indexesBefore);
            QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into [书籍资料] ([书籍编号]) values ('b1')"));  // unique, no case
            const QString schemaNow = c.scalar("select group_concat(type || name || coalesce(sql, ''), ';') from sqlite_master").toString();
            if (start == 1) schemaAfterFirstStart = schemaNow;
            else QCOMPARE(schemaNow, schemaAfterFirstStart);
            home.destroyDm();
        }
        Tdm* d = home.createDm();
        const QVariant id = d->ADOConnection1.insert("insert into [书籍资料] ([书籍编号]) values ('B10')");
        QCOMPARE(id.toInt(), 10);  // never the deleted key 9 again
    }

    // (The index of the titles the database keeps for the book list, 书籍种类, is not one of the
    // schema's and is left out of the comparisons.)
    // A file of version 5: the covering indexes that a loan or a return writes give way to the
    // indexes of version 6, the titles already there get their substring index, the rows stay,
    // and a second start writes nothing.
    void version5FileGetsTheIndexesOfVersion6() {
        TestHome home;
        const QString file =
            oldFile(home, 5,
                    {"insert into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (1,'B1','红楼梦研究'),(2,'B2','三国演义')",
                     "insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期]) values ('R1',1,'2025-03-01','2025-03-20')"});
        const auto indexNames = [](const Connection& c) {
            QStringList out;
            for (const Row& r : c.rows("select name from sqlite_master where type='index' and sql is not null and tbl_name<>'书籍种类' order by name")) out << r[0].toString();
            return out;
        };
        QStringList expected, retired;
        for (const auto& t : schema::tables()) {
            for (const auto& i : t.indexes) expected << i.name;
            for (const auto& r : t.retired) retired << r.name;
        }
        expected.sort();
        {
            Connection c("look");
            c.openSqlite(file);
            for (const QString& r : retired) QVERIFY2(indexNames(c).contains(r), qPrintable(r));
        }
        Tdm* d = home.createDm();
        QCOMPARE(home.messages.texts(), QStringList{});
        const Connection& c = d->ADOConnection1;
        QCOMPARE(schemastore::fileVersion(c), schema::currentVersion());
        QCOMPARE(indexNames(c), expected);
        QCOMPARE(c.scalar("select group_concat(rowid) from [ft_书籍资料] where [书籍名称] like '%红楼梦%'").toString(), QString("1"));
        QCOMPARE(c.scalar("select count(*) from [书籍归还清单] where [借阅日期]>='2025-01-01' and [读者索引]='r1'").toInt(), 1);
        home.destroyDm();
        const QByteArray before = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        home.createDm();
        home.destroyDm();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        QVERIFY(f.readAll() == before);
    }

    // A file of version 6 kept the marks in the items' own column: they move to the tables of
    // marks in the upgrade (the column is left as it was, unread), and a deleted item loses its
    // mark.
    void version6MarksCarriedOver() {
        TestHome home;
        const QString file = oldFile(home, 6,
                                     {"insert into [书籍资料] ([ID],[书籍编号],[选中]) values (1,'B1',1),(2,'B2',0),(3,'B3',1)",
                                      "insert into [期刊资料] ([ID],[期刊编号],[选中]) values (7,'Q1',1),(8,'Q2',0)"});
        Tdm* d = home.createDm();
        QCOMPARE(home.messages.texts(), QStringList{});
        const Connection& c = d->ADOConnection1;
        const auto keys = [&](const QString& sql) {
            QStringList out;
            for (const Row& r : c.rows(sql)) out << r[0].toString();
            return out;
        };
        QCOMPARE(keys("select [ID] from [书籍选中] order by [ID]"), (QStringList{"1", "3"}));
        QCOMPARE(keys("select [ID] from [期刊选中]"), QStringList{"7"});
        QCOMPARE(c.scalar("select count(*) from [书籍资料] where [选中]<>0").toInt(), 2);
        QCOMPARE(c.scalar("select count(*) from [期刊资料] where [选中]<>0").toInt(), 1);
        c.exec("delete from [书籍资料] where [ID]=3");
        c.exec("delete from [期刊资料]");
        QCOMPARE(keys("select [ID] from [书籍选中]"), QStringList{"1"});
        QCOMPARE(keys("select [ID] from [期刊选中]"), QStringList{});
        home.destroyDm();

        // A file that lost the triggers (an outside tool) gets them back at the next start, and
        // drops the marks of items deleted meanwhile; a replaced item keeps its mark again.
        {
            Connection o("tool");
            o.openSqlite(file);
            o.exec("drop trigger [书籍选中_ad]");
            o.exec("drop trigger [书籍选中_bi]");
            o.exec("delete from [书籍资料] where [ID]=1");
        }
        const Connection& again = home.createDm()->ADOConnection1;
        QCOMPARE(again.scalar("select count(*) from [书籍选中]").toInt(), 0);
        again.exec("insert into [书籍资料] ([ID],[书籍编号]) values (5,'B5')");
        again.exec("insert into [书籍选中] ([ID]) values (5)");
        again.exec("delete from [书籍资料] where [ID]=5");
        QCOMPARE(again.scalar("select count(*) from [书籍选中]").toInt(), 0);
        again.exec("insert into [书籍资料] ([ID],[书籍编号]) values (6,'B6')");
        again.exec("insert into [书籍选中] ([ID]) values (6)");
        again.exec("replace into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (6,'B6','新书名')");
        QCOMPARE(again.scalar("select count(*) from [书籍选中] where [ID]=6").toInt(), 1);
        home.destroyDm();
    }

    // An item replaced by INSERT OR REPLACE (any program's: the file's triggers) keeps its mark,
    // whether it is replaced by its key or by its number; an item that is gone loses it, and
    // an insert that was ignored leaves nothing behind that marks a later item.
    void replacedItemsKeepTheirMarks_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("marked");
        QTest::newRow("replaced by its key") << QStringList{"replace into [书籍资料] ([ID],[书籍编号]) values (1,'B1')"} << "1,3";
        QTest::newRow("replaced by its number") << QStringList{"insert or replace into [书籍资料] ([书籍编号]) values ('b1')"} << "3,4";
        QTest::newRow("by key and number at once") << QStringList{"replace into [书籍资料] ([ID],[书籍编号]) values (2,'B3')"} << "1,2";
        QTest::newRow("an unmarked one") << QStringList{"replace into [书籍资料] ([ID],[书籍编号]) values (2,'B2')"} << "1,3";
        QTest::newRow("every row replaced") << QStringList{"replace into [书籍资料] select * from [书籍资料]"} << "1,3";
        QTest::newRow("another replaced by an update") << QStringList{"update or replace [书籍资料] set [书籍编号]='B3' where [ID]=2"} << "1";
        QTest::newRow("ignored, then gone and its key taken")
            << QStringList{"insert or ignore into [书籍资料] ([ID],[书籍编号]) values (1,'X')", "delete from [书籍资料] where [ID]=1",
                           "insert into [书籍资料] ([ID],[书籍编号]) values (1,'B1')"}
            << "3";
        QTest::newRow("an issue") << QStringList{"replace into [期刊资料] ([ID],[期刊编号]) values (7,'Q7')"} << "7";
    }
    void replacedItemsKeepTheirMarks() {
        QFETCH(QStringList, statements);
        QFETCH(QString, marked);
        TestHome home;
        const Connection& c = home.createDm()->ADOConnection1;
        c.exec("insert into [书籍资料] ([ID],[书籍编号]) values (1,'B1'),(2,'B2'),(3,'B3')");
        c.exec("insert into [期刊资料] ([ID],[期刊编号]) values (7,'Q7')");
        c.exec("insert into [书籍选中] ([ID]) values (1),(3)");
        c.exec("insert into [期刊选中] ([ID]) values (7)");
        for (const QString& sql : statements) c.exec(sql);
        const QString table = marked == "7" ? "期刊选中" : "书籍选中";
        QCOMPARE(asText(c.scalar(QString("select group_concat([ID]) from (select [ID] from [%1] order by [ID])").arg(table))), marked);
        home.destroyDm();
    }

    // Files of versions 8 to 10 had indexes of pairs that read the table's text (9) or kept a
    // copy of it in FTS5's own table (8, 10; one a tool may have changed unseen), under the same
    // names, with other tokenizers and triggers: the upgrade makes them anew as this version
    // makes them, and the searches find what LIKE finds.
    void version8To10TitleIndexesMadeAnew() {
        for (int version : {8, 9, 10}) {
            TestHome home;
            const QString content = version == 9 ? ", content='书籍资料', content_rowid='ID'" : "";
            const QString file = oldFile(
                home, version,
                {"insert into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (1,'B1','红楼梦'),(2,'B2','中国'),(3,'B3','红楼')",
                 QString("CREATE VIRTUAL TABLE [ft_书籍资料] USING fts5([书籍名称], tokenize='%1', columnsize=0, detail=none%2)")
                     .arg(version == 10 ? "likepairs" : "pairs", content),
                 "INSERT INTO [ft_书籍资料](rowid,[书籍名称]) SELECT [ID],[书籍名称] FROM [书籍资料]",
                 version == 10 ? "UPDATE [ft_书籍资料_content] SET [c0]='西游' WHERE [id]=3" : "SELECT 1",
                 "CREATE TABLE [ft_书籍资料_待索引] ([ID] INTEGER PRIMARY KEY,[书籍名称],[已索引] INTEGER NOT NULL)",
                 "CREATE TRIGGER [ft_书籍资料_qi] AFTER INSERT ON [书籍资料] BEGIN INSERT INTO [ft_书籍资料_待索引] ([ID],[书籍名称],[已索引]) "
                 "SELECT new.[ID],NULL,0 WHERE NOT EXISTS (SELECT 1 FROM [ft_书籍资料_待索引] WHERE [ID]=new.[ID]); END",
                 "CREATE TRIGGER [ft_书籍资料_qb] BEFORE INSERT ON [书籍资料] BEGIN INSERT INTO [ft_书籍资料_待索引] ([ID],[书籍名称],[已索引]) "
                 "SELECT [ID],[书籍名称],1 FROM [书籍资料] WHERE [ID]=new.[ID] AND NOT EXISTS (SELECT 1 FROM [ft_书籍资料_待索引] WHERE [ID]=new.[ID]); END"});
            const Connection& c = home.createDm()->ADOConnection1;
            QCOMPARE(home.messages.texts(), QStringList{});
            QCOMPARE(schemastore::fileVersion(c), schema::currentVersion());
            const schema::Table& books = *schema::findTable("书籍资料");
            for (const auto& ts : books.textSearches) QVERIFY2(textsearchstore::isCurrent(c, books, ts), qPrintable(ts.name));
            c.exec("insert into [ft_书籍资料]([ft_书籍资料], rank) values ('integrity-check', 1)");
            c.exec("update [书籍资料] set [书籍名称]='三国' where [ID]=3");
            addOtherItems(c, 2000);  // where the parts are rare
            for (const char* part : {"红楼", "楼梦", "国", "红楼梦"}) {
                const query::SqlCondition found = textsearchstore::contains(c, books, "书籍名称", part);
                QVERIFY2(found.sql.contains("ft_书籍资料"), part);
                QCOMPARE(c.scalar("select group_concat([ID]) from (select [ID] from [书籍资料] where " + found.sql + " order by [ID])", found.params),
                         c.scalar("select group_concat([ID]) from (select [ID] from [书籍资料] where [书籍名称] like ? order by [ID])",
                                  {QString("%") + part + "%"}));
            }
        }
    }

    // A file of version 7 had an index of three-character pieces of the titles: the upgrade
    // tells its steps by name and puts the index of pairs in its place, after which a plain
    // SQLite tool (without the program's tokenizer) still writes books. The upgrade's window
    // shows once the upgrade has run for a moment and cannot be closed.
    void version7TitleIndexReplacedWithProgress() {
        TestHome home;
        const QString file = oldFile(home, 7,
                                     {"insert into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (1,'B1','红楼梦'),(2,'B2','中国')",
                                      "CREATE VIRTUAL TABLE [ft_书籍资料] USING fts5([书籍名称], tokenize='trigram')",
                                      "INSERT INTO [ft_书籍资料](rowid,[书籍名称]) SELECT [ID],[书籍名称] FROM [书籍资料]",
                                      "CREATE TRIGGER [ft_书籍资料_ai] AFTER INSERT ON [书籍资料] BEGIN "
                                      "INSERT INTO [ft_书籍资料](rowid,[书籍名称]) VALUES (new.[ID],new.[书籍名称]); END"});
        QStringList steps;
        {
            Connection c("upgrade");
            c.openSqlite(file);
            schemastore::ensureSchema(c, {}, [&](const QString& s) {
                if (!s.isEmpty()) steps << s;
            });
            QCOMPARE(schemastore::fileVersion(c), schema::currentVersion());
            QCOMPARE(c.scalar("select group_concat(rowid) from [ft_书籍资料] where [ft_书籍资料] match '\"楼\" *'").toString(), QString("1"));
        }
        QVERIFY2(steps.contains("正在建立检索索引：书籍资料"), qPrintable(steps.join(',')));
        QVERIFY2(steps.contains("正在建立检索索引：期刊资料"), qPrintable(steps.join(',')));
        QCOMPARE(steps.last(), QString("正在保存"));
        {
            sqlite3* tool = nullptr;
            QCOMPARE(sqlite3_open(file.toUtf8().constData(), &tool), SQLITE_OK);
            const int rc = sqlite3_exec(tool, "insert into [书籍资料] ([书籍编号],[书籍名称]) values ('B3','国学')", nullptr, nullptr, nullptr);
            QVERIFY2(rc == SQLITE_OK, sqlite3_errmsg(tool));
            sqlite3_close(tool);
        }

    }

    // The start's window is titled for what the start does: an upgrade of the file, or the
    // derived data brought in line with nothing upgraded. It shows once the work has run for a
    // moment and cannot be closed.
    void startWindowTitledForItsWork_data() {
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("upgrade") << true << "数据库升级" << "正在升级数据库，请稍候……\n正在建立检索索引：书籍资料";
        QTest::newRow("upkeep") << false << "更新检索索引和统计数据" << "正在更新检索索引和统计数据，请稍候……\n正在建立检索索引：书籍资料";
    }
    void startWindowTitledForItsWork() {
        QFETCH(bool, upgrade);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QElapsedTimer made;
        made.start();
        StartProgress progress;
        const auto step = [&](const QString& s) { upgrade ? progress.upgrade(s) : progress.upkeep(s); };
        step("正在建立检索索引：书籍资料");
        // Not shown in its first moment (unless the machine held this thread that long).
        if (made.elapsed() < StartProgress::kDelayMs) QVERIFY(!progress.isShown());
        QTest::qWait(StartProgress::kDelayMs + 50);
        step(QString());
        QVERIFY(progress.isShown());
        QWidget* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmUpgrade") w = top;
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(), text);
        QVERIFY(!w->close());
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
    }

    // A start that upgrades nothing but counts the kept figures anew (a tool set them wrong)
    // tells its steps as the upkeep's, not as an upgrade's; an older file's are an upgrade's.
    void upkeepStepsToldApart() {
        TestHome home;
        home.createDm();
        const QString file = home.file("excel/excel.cab");
        home.destroyDm();
        {
            Connection tool("tool");
            tool.openSqlite(file);
            tool.exec("update [书籍统计] set [书籍数]=[书籍数]+1");
        }
        QStringList upgrade, upkeep;
        const auto heard = [](QStringList& steps) {
            return [&steps](const QString& s) {
                if (!s.isEmpty()) steps << s;
            };
        };
        {
            Connection c("start");
            c.openSqlite(file);
            schemastore::ensureSchema(c, {}, heard(upgrade), heard(upkeep));
            QCOMPARE(c.scalar("select [书籍数] from [书籍统计]").toInt(), c.scalar("select count(*) from [书籍资料]").toInt());
        }
        QCOMPARE(upgrade, QStringList{});
        upkeep.removeDuplicates();
        QCOMPARE(upkeep, QStringList{"正在统计书籍"});

        TestHome olderHome;
        const QString older = oldFile(olderHome, 7, {"insert into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (1,'B1','红楼梦')"});
        upkeep.clear();
        Connection c("older");
        c.openSqlite(older);
        schemastore::ensureSchema(c, {}, heard(upgrade), heard(upkeep));
        QVERIFY2(upgrade.contains("正在检查数据库") && upgrade.last() == "正在保存", qPrintable(upgrade.join(',')));
        QCOMPARE(upkeep, QStringList{});
    }

    // An upgrade writes through a rollback journal when it has the file to itself and keeps the
    // log when another connection reads the file; either way the file is left in write-ahead
    // logging, whole, its index made.
    void upgradeLeavesTheLog_data() {
        QTest::addColumn<bool>("otherReader");
        QTest::newRow("alone") << false;
        QTest::newRow("another connection reading") << true;
    }
    void upgradeLeavesTheLog() {
        QFETCH(bool, otherReader);
        TestHome home;
        const QString file = oldFile(home, 7, {"insert into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (1,'B1','红楼梦'),(2,'B2','中国')"});
        std::optional<Connection> reader;
        if (otherReader) {
            reader.emplace("reader");
            reader->openSqlite(file);
            QCOMPARE(reader->scalar("select count(*) from [书籍资料]").toInt(), 2);
        }
        {
            Connection c("upgrade");
            c.openSqlite(file);
            schemastore::ensureSchema(c, {}, [](const QString&) {});
            QCOMPARE(schemastore::fileVersion(c), schema::currentVersion());
            QCOMPARE(c.scalar("pragma journal_mode").toString(), QString("wal"));
            QCOMPARE(c.scalar("select group_concat(rowid) from [ft_书籍资料] where [ft_书籍资料] match '\"楼\" *'").toString(), QString("1"));
        }
        reader.reset();
        sqlite3* tool = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &tool), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(tool, "pragma journal_mode", -1, &st, nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), QString("wal"));
        sqlite3_finalize(st);
        sqlite3_close(tool);
    }

    // A file whose books share a number (also numbers differing only in letter case) cannot
    // get the unique index of 书籍编号: the librarian is told which numbers clash, the file
    // keeps its version, tables and rows, and start-up goes on as for a failed connection.
    void upgradeRefusedForClashingNumbers_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("clash");
        QTest::newRow("older, same number") << 0 << QStringList{"B1", "B2", "B1"} << "B1、B1";
        QTest::newRow("older, differing in case") << 0 << QStringList{"ab7", "B2", "AB7", "B3", "Ab7", "b3"}
                                                  << "ab7、AB7、Ab7；B3、b3";
        QTest::newRow("this version, index lost") << schema::currentVersion() << QStringList{"C1", "c1"} << "C1、c1";
    }
    void upgradeRefusedForClashingNumbers() {
        QFETCH(int, version);
        QFETCH(QStringList, numbers);
        QFETCH(QString, clash);
        TestHome home;
        const QString file = home.file("excel/excel.cab");
        auto snapshot = [&file] {
            Connection c("look");
            c.openSqlite(file);
            QStringList out{QString::number(schemastore::fileVersion(c))};
            for (const auto& r : c.rows("select type, name, sql from sqlite_master order by name"))
                out << asText(r[0]) + " " + asText(r[1]) + " " + asText(r[2]);
            for (const auto& r : c.rows("select ID, [书籍编号] from [书籍资料] order by ID")) out << asText(r[0]) + "=" + asText(r[1]);
            return out;
        };
        {
            // Every table but 公告栏, no index.
            Connection c("old");
            c.openSqlite(file);
            for (const auto& t : schema::tables())
                if (t.name != "公告栏") c.exec(schemastore::createTableSql(t, c.dialect()));
            for (const auto& n : numbers) c.exec("insert into [书籍资料] ([书籍编号]) values (?)", {n});
            c.exec(QString("PRAGMA user_version = %1").arg(version));
        }
        const QStringList before = snapshot();
        Tdm* d = home.createDm();
        QCOMPARE(home.messages.texts(),
                 QStringList{"数据库连接错误！\n数据库不能升级到本版本：【书籍资料】中有重复的书籍编号：" + clash +
                             "。请先修改这些重复的书籍编号；数据库文件没有改动。"});
        QCOMPARE(home.messages.shown.first().kind, msg::Kind::Error);
        QVERIFY(!d->ADOConnection1.isOpen());
        home.destroyDm();
        QCOMPARE(snapshot(), before);
    }

    // A file of this version that lost a table, a column and an index (an outside tool, a
    // partial restore) gets them back at start-up, its rows kept.
    void thisVersionRepaired() {
        TestHome home;
        home.createDm()->ADOConnection1.exec("insert into [书籍资料] ([书籍编号]) values ('X1')");
        home.destroyDm();
        {
            Connection c("damage");
            c.openSqlite(home.file("excel/excel.cab"));
            c.exec("drop table [公告栏]");
            c.exec("drop index [ix_书籍资料_书籍编号]");
            c.exec("alter table [书籍资料] drop column [书籍流水]");
        }
        Tdm* d = home.createDm();
        QCOMPARE(home.messages.texts(), QStringList{});
        const Connection& c = d->ADOConnection1;
        QVERIFY(c.tableExists("公告栏"));
        QVERIFY(c.columnsOf("书籍资料").contains("书籍流水"));
        QCOMPARE(c.scalar("select count(*) from sqlite_master where type='index' and name='ix_书籍资料_书籍编号'").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("insert into [书籍资料] ([书籍编号]) values ('x1')"));
        QCOMPARE(schemastore::fileVersion(c), schema::currentVersion());
        // A whole file opens without a write: nothing is missing.
        home.destroyDm();
        const QByteArray untouched = [&] {
            QFile f(home.file("excel/excel.cab"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        home.createDm();
        home.destroyDm();
        QFile f(home.file("excel/excel.cab"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), untouched);
    }

    // The database, its journal files, the settings file and backups hold operator hashes and
    // server passwords: they are created readable by their owner only.
    void secretsReadableByOwnerOnly() {
        const mode_t oldMask = umask(022);
        TestHome home;
        home.removeIni();
        QFile::remove(home.file("excel/excel.cab"));
        Tdm* d = home.createDm();
        QVERIFY(app::settings().writeIni({{"setnet", "softtype", "学校"}}));
        d->ADOConnection1.exec("insert into [书籍资料] ([书籍编号]) values ('M1')");
        QVERIFY(backupstore::exitBackup());
        backupstore::copyTo(d->ADOConnection1, home.file("menu.db"), {});
        const QString exitCopy = backupstore::exitFile(d->ADOConnection1, home.file("backup"), Day::today());
        for (const QString& f : {home.file("excel/excel.cab"), home.file("excel/excel.cab-wal"), home.file("excel/excel.cab-shm"),
                                 home.file("set_ini/init_ini.ini"), exitCopy, home.file("menu.db")})
            QVERIFY2(modeOf(f) == 0600, qPrintable(f + QString(" has mode %1").arg(modeOf(f), 0, 8)));
        umask(oldMask);
    }

    void purgeExpiredReservations() {
        TestHome home;
        Tdm* d = home.createDm();
        const Connection& c = d->ADOConnection1;
        const QString yesterday = Day::today().addDays(-1).toString();
        const QString today = Day::today().toString();
        c.exec("insert into [书籍资料] ([书籍编号],[在馆状态]) values ('B1','已被预定')");
        c.exec("insert into [书籍资料] ([书籍编号],[在馆状态]) values ('B2','已被预定')");
        const int id1 = c.scalar("select ID from [书籍资料] where [书籍编号]='B1'").toInt();
        const int id2 = c.scalar("select ID from [书籍资料] where [书籍编号]='B2'").toInt();
        c.exec("insert into [读者预定] ([读者编号],[书籍索引],[预定日期],[终止日期]) values ('R1',?,?,?)", {id1, yesterday, yesterday});
        c.exec("insert into [读者预定] ([读者编号],[书籍索引],[预定日期],[终止日期]) values ('R2',?,?,?)", {id2, today, today});
        home.destroyDm();

        d = home.createDm();
        const Connection& c2 = d->ADOConnection1;
        QCOMPARE(c2.scalar("select [在馆状态] from [书籍资料] where ID=?", {id1}).toString(), QString("在馆"));
        QCOMPARE(c2.scalar("select [在馆状态] from [书籍资料] where ID=?", {id2}).toString(), QString("已被预定"));
        QCOMPARE(c2.scalar("select count(*) from [读者预定]").toInt(), 1);
        QCOMPARE(c2.scalar("select [读者编号] from [读者预定]").toString(), QString("R2"));
    }

    void purgeIsAllOrNothing() {
        TestHome home;
        Tdm* d = home.createDm();
        const Connection& c = d->ADOConnection1;
        const QString yesterday = Day::today().addDays(-1).toString();
        c.exec("insert into [书籍资料] ([书籍编号],[在馆状态]) values ('B1','已被预定')");
        c.exec("insert into [读者预定] ([读者编号],[书籍索引],[终止日期]) values ('R1',1,?)", {yesterday});
        // The delete fails: the book keeps its state as well.
        c.exec("create trigger stop_delete before delete on [读者预定] begin select raise(abort,'locked'); end");
        QVERIFY(!d->purgeExpiredReservations());
        QCOMPARE(c.scalar("select [在馆状态] from [书籍资料]").toString(), QString("已被预定"));
        QCOMPARE(c.scalar("select count(*) from [读者预定]").toInt(), 1);
    }

    void safeFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "B0001.jpg" << true;
        QTest::newRow("chinese") << "封面.jpg" << true;
        QTest::newRow("slash") << "a/b.jpg" << false;
        QTest::newRow("backslash") << "a\\b.jpg" << false;
        QTest::newRow("dotdot") << "..jpg" << false;
        QTest::newRow("empty") << "" << false;
    }
    void safeFileNames() {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(paths::isSafeFileName(name), ok);
    }
};

QTEST_MAIN(TestDataModule)
#include "test_dmdal.moc"
