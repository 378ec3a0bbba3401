// Change announcements: delivered at once outside a transaction, after the outermost commit
// inside one, dropped with an undone transaction or savepoint; a dataset on a table announces
// its posts and deletions; the writes of the storage layer announce the kinds they change.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/storage/CleanUpStore.h"
#include "core/storage/ReservationPurgeStore.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/UpgradeStore.h"

using changes::Action;
using changes::Change;
using changes::Kind;

class TestChanges : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Connection> c_;
    QList<Change> seen_;

    void announce(Kind k, Action a, qint64 id) { changes::announce(*c_, k, a, {id}); }
    // "kind action" of each change seen, in order.
    QStringList seenKinds() const {
        QStringList out;
        for (const Change& c : seen_) out << QStringLiteral("%1 %2").arg(int(c.kind)).arg(int(c.action));
        return out;
    }
    static QString kindAction(Kind k, Action a) { return QStringLiteral("%1 %2").arg(int(k)).arg(int(a)); }
    QList<qint64> seenIds() const {
        QList<qint64> ids;
        for (const Change& c : seen_) ids << c.ids.value(0);
        return ids;
    }

private slots:
    void init() {
        c_ = std::make_unique<Connection>(QStringLiteral("changes-test"));
        c_->openSqlite(dir_.filePath(QStringLiteral("t%1.db").arg(QDateTime::currentMSecsSinceEpoch())));
        schemastore::ensureSchema(*c_);
        seen_.clear();
        connect(&c_->changes(), &ChangeNotifier::changed, this, [this](const Change& ch) { seen_ << ch; });
    }
    void cleanup() { c_.reset(); }

    void transactions() {
        announce(Kind::Reader, Action::Removed, 1);
        QCOMPARE(seenIds(), QList<qint64>{1});  // no transaction: at once
        {
            Transaction outer(*c_);
            announce(Kind::Reader, Action::Added, 2);
            {
                Transaction kept(*c_);
                announce(Kind::Reader, Action::Added, 3);
                kept.commit();
            }
            {
                Transaction undone(*c_);
                announce(Kind::Reader, Action::Added, 4);
            }  // the savepoint is undone: 4 goes with it
            QCOMPARE(seenIds(), QList<qint64>{1});  // nothing before the outermost commit
            outer.commit();
        }
        QCOMPARE(seenIds(), (QList<qint64>{1, 2, 3}));
        {
            Transaction undone(*c_);
            announce(Kind::Loan, Action::Changed, 5);
        }
        QCOMPARE(seenIds(), (QList<qint64>{1, 2, 3}));
    }

    // A dataset on a table announces the key of the row it added, changed or removed; the
    // signal of each action carries the kind.
    void dataSet() {
        QSignalSpy added(&c_->changes(), &ChangeNotifier::objectAdded);
        QSignalSpy removed(&c_->changes(), &ChangeNotifier::objectRemoved);
        DataSet ds(c_.get());
        ds.openTable(QStringLiteral("读者类型"), QStringLiteral("1=0"));
        ds.append();
        ds.setValue(QStringLiteral("类型名称"), QStringLiteral("教师"));
        ds.post();
        const qint64 id = ds.value(QStringLiteral("ID")).toLongLong();
        QVERIFY(id > 0);
        ds.setValue(QStringLiteral("书籍借出册数"), 5);
        ds.post();
        ds.remove();
        QCOMPARE(seen_.size(), 3);
        for (const Change& ch : seen_) {
            QCOMPARE(ch.kind, Kind::ReaderType);
            QCOMPARE(ch.ids, QVector<qint64>{id});
        }
        QCOMPARE(seen_[0].action, Action::Added);
        QCOMPARE(seen_[1].action, Action::Changed);
        QCOMPARE(seen_[2].action, Action::Removed);
        QCOMPARE(added.size(), 1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(added[0][0].value<Kind>(), Kind::ReaderType);

        // A table nobody listens to announces nothing.
        DataSet other(c_.get());
        other.openTable(QStringLiteral("单位部门"));
        other.append();
        other.setValue(QStringLiteral("单位部门"), QStringLiteral("一班"));
        other.post();
        QCOMPARE(seen_.size(), 3);
    }

    // The change a writing statement makes, by its verb and the kind of its table.
    void statements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("change");  // empty: none
        QTest::newRow("insert") << "insert into [读者资料] ([读者编号]) values (?)" << kindAction(Kind::Reader, Action::Added);
        QTest::newRow("update") << "  UPDATE [书籍资料] set [在馆状态]='在馆'" << kindAction(Kind::Book, Action::Changed);
        QTest::newRow("delete") << "delete from [期刊借阅清单] where 1=0" << kindAction(Kind::Loan, Action::Removed);
        QTest::newRow("bare name") << "update 读者类型 set 无限制='否'" << kindAction(Kind::ReaderType, Action::Changed);
        QTest::newRow("add column") << "ALTER TABLE [出版社] ADD COLUMN [x] text" << kindAction(Kind::Publisher, Action::Changed);
        QTest::newRow("create") << "CREATE TABLE 管理员(ID int)" << kindAction(Kind::Operator, Action::Changed);
        QTest::newRow("drop") << "drop table if exists [音像制品]" << kindAction(Kind::AudioVisual, Action::Removed);
        QTest::newRow("no kind") << "delete from [书籍归还清单]" << QString();
        QTest::newRow("select") << "select * from [书籍资料]" << QString();
        QTest::newRow("into a name that only begins like one") << "insert into [书籍资料选中] ([ID]) values (1)" << QString();
    }
    void statements() {
        QFETCH(QString, sql);
        QFETCH(QString, change);
        const auto ch = changes::ofStatement(sql);
        QCOMPARE(ch ? kindAction(ch->kind, ch->action) : QString(), change);
        if (ch) QVERIFY(ch->ids.isEmpty());
    }

    // The operator's typed statement announces what the engine saw it write, whatever shape
    // its text has: the table named with its schema or quoted, led by a comment or a WITH, an
    // insert that replaces or updates, a trigger that writes another listed table, a table
    // emptied at once. A statement that changes no row, or rows of no kind, announces nothing.
    void typedStatements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("changes");
        const auto one = [](Kind k, Action a) { return QStringList{kindAction(k, a)}; };
        // The replaced row goes through the delete triggers (recursive triggers are on): its
        // loans go with it.
        QTest::newRow("replace") << "replace into [书籍资料] ([ID],[书籍编号]) values (1,'B2')"
                                 << QStringList{kindAction(Kind::Book, Action::Added), kindAction(Kind::Loan, Action::Removed)};
        QTest::newRow("insert or replace") << "INSERT OR REPLACE INTO [读者资料] ([读者编号]) values ('R9')"
                                           << one(Kind::Reader, Action::Added);
        QTest::newRow("with") << "with q(n) as (select 'R8') insert into [读者资料] ([读者编号]) select n from q"
                              << one(Kind::Reader, Action::Added);
        QTest::newRow("led by comments") << "-- 清理\n/* 全部 */ update [读者类型] set [无限制]='否'" << one(Kind::ReaderType, Action::Changed);
        QTest::newRow("schema named") << "update main.[书籍资料] set [在馆状态]='在馆'" << one(Kind::Book, Action::Changed);
        QTest::newRow("double-quoted") << "delete from \"出版社\" where [ID]=1" << one(Kind::Publisher, Action::Removed);
        QTest::newRow("upsert") << "insert into [出版社] ([ID],[ISBN],[出版社名称]) values (1,'7-02','新名') "
                                   "on conflict([ID]) do update set [出版社名称]=excluded.[出版社名称]"
                                << one(Kind::Publisher, Action::Changed);
        QTest::newRow("trigger writes another") << "insert into [读者预定] ([书籍索引],[读者编号]) values (1,'R1')"
                                                << one(Kind::Book, Action::Changed);
        QTest::newRow("delete without where") << "delete from [书籍借阅清单]" << one(Kind::Loan, Action::Removed);
        QTest::newRow("every loan table is one kind")
            << "update [期刊借阅清单] set [读者索引]=[读者索引]" << one(Kind::Loan, Action::Changed);
        QTest::newRow("several kinds") << "delete from [书籍资料]"
                                       << QStringList{kindAction(Kind::Book, Action::Removed), kindAction(Kind::Loan, Action::Removed)};
        QTest::newRow("add column") << "alter table [管理员] add column [备用] text" << one(Kind::Operator, Action::Changed);
        QTest::newRow("no row changed") << "update [书籍资料] set [在馆状态]='借出' where [ID]=99" << QStringList();
        QTest::newRow("no kind") << "delete from [书籍归还清单]" << QStringList();
        QTest::newRow("read") << "select count(*) from [书籍资料]" << QStringList();
    }
    void typedStatements() {
        QFETCH(QString, sql);
        QFETCH(QStringList, changes);
        for (const char* fill : {
                 "insert into [书籍资料] ([ID],[书籍编号]) values (1,'B1')",
                 "insert into [读者资料] ([读者编号]) values ('R1')",
                 "insert into [出版社] ([ID],[ISBN],[出版社名称]) values (1,'7-02','旧名')",
                 "insert into [书籍借阅清单] ([读者索引],[书籍索引]) values ('R1',1)",
                 "insert into [期刊借阅清单] ([读者索引],[期刊索引]) values ('R1',1)",
                 "insert into [书籍归还清单] ([读者索引],[书籍索引]) values ('R1',1)",
                 // A reservation marks its book; a book gone takes its loans with it.
                 "create trigger reserve after insert on [读者预定] begin "
                 "update [书籍资料] set [在馆状态]='已被预定' where [ID]=new.[书籍索引]; end",
                 "create trigger loans_go after delete on [书籍资料] begin "
                 "delete from [书籍借阅清单] where [书籍索引]=old.[ID]; end",
             })
            c_->exec(fill);
        seen_.clear();
        RunStop stop;
        cleanupstore::runTypedStatement(*c_, sql, stop);
        QCOMPARE(seenKinds(), changes);
        for (const Change& ch : seen_) QVERIFY(ch.ids.isEmpty());
    }

    // The clean-up writers announce each kind they change, after their commit, and nothing
    // when they changed no row.
    void cleanUpAnnounces() {
        for (const char* no : {"1", "2", "9"}) c_->exec("insert into [书籍资料] ([书籍编号]) values (?)", {QString(no)});
        c_->exec("insert into [书籍借阅清单] ([读者索引],[书籍索引]) values ('R1',1)");
        c_->exec("insert into [读者资料] ([读者编号]) values ('R1')");

        QCOMPARE(cleanupstore::deleteBookRange(*c_, "1", "2"), 2);
        QCOMPARE(seenKinds(), QStringList{kindAction(Kind::Book, Action::Removed)});
        seen_.clear();
        QCOMPARE(cleanupstore::deleteBookRange(*c_, "5", "6"), 0);
        QCOMPARE(seenKinds(), QStringList());

        cleanupstore::purge(*c_, cleanupstore::Purge::AllBooks);
        QCOMPARE(seenKinds(), (QStringList{kindAction(Kind::Book, Action::Removed), kindAction(Kind::Loan, Action::Removed)}));
        seen_.clear();
        cleanupstore::purge(*c_, cleanupstore::Purge::AllReaders);
        QCOMPARE(seenKinds(), QStringList{kindAction(Kind::Reader, Action::Removed)});
        seen_.clear();

        RunStop stop;
        cleanupstore::runTypedStatement(*c_, "update [读者类型] set [无限制]='否'", stop);
        QCOMPARE(seenKinds(), QStringList{kindAction(Kind::ReaderType, Action::Changed)});
        seen_.clear();

        // A reservation run out puts its book back on the shelf.
        c_->exec("insert into [书籍资料] ([书籍编号],[在馆状态]) values ('7','已被预定')");
        c_->exec("insert into [读者预定] ([书籍索引],[终止日期]) values ((select max(ID) from [书籍资料]),'2026-01-01')");
        reservationpurgestore::purgeExpired(*c_, Day(2026, 2, 1));
        QCOMPARE(seenKinds(), QStringList{kindAction(Kind::Book, Action::Changed)});
    }

    // The upgrade of an older file announces the kinds whose tables it changed; a second run,
    // which changes nothing, announces nothing.
    void upgradeAnnounces() {
        Connection old(QStringLiteral("changes-old"));
        old.openSqlite(dir_.filePath(QStringLiteral("old.db")));
        for (const char* sql : {
                 "create table [读者类型] (ID integer primary key autoincrement, 类型名称 text not null, 书籍借出册数 integer,"
                 " 书籍借出天数 integer, 杂志借出册数 integer, 杂志借出天数 integer, 无限制 text)",
                 "insert into [读者类型] (类型名称, 书籍借出册数, 书籍借出天数, 杂志借出册数, 杂志借出天数, 无限制) values ('教师', 10, 30, 5, 15, '否')",
             })
            old.exec(sql);
        QList<Change> seen;
        connect(&old.changes(), &ChangeNotifier::changed, this, [&seen](const Change& ch) { seen << ch; });
        QVERIFY(upgradestore::run(old, {}).succeeded());
        QSet<Kind> kinds;
        for (const Change& ch : seen) kinds << ch.kind;
        // Tables made now (books, readers, loans, ...) and the columns added to the reader types.
        for (Kind k : {Kind::ReaderType, Kind::Book, Kind::Reader, Kind::Loan, Kind::Operator})
            QVERIFY2(kinds.contains(k), qPrintable(QString::number(int(k))));
        seen.clear();
        QVERIFY(upgradestore::run(old, {}).succeeded());
        QCOMPARE(seen.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestChanges)
#include "test_changes.moc"
