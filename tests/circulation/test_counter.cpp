// The counter's rules and the write of a loan, without a screen, on a fresh database with an
// injected today.
#include <sqlite3.h>

#include <QTest>
#include <atomic>
#include <thread>

#include "circulation/CounterFixture.h"
#include "circulation/rules/CounterRules.h"
#include "circulation/rules/Lending.h"
#include "circulation/storage/CounterStore.h"
#include "core/App.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/rules/QueryCondition.h"
#include "support/TestHome.h"

using namespace counter;

namespace {
const QDate kToday(2026, 12, 14);
}

class TestCounter : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }
    CounterFixture fx() { return CounterFixture{c()}; }

    std::unique_ptr<LendingDesk> desk(bool oneKey, int oneToOne = 1, int chongfu = 0) {
        auto d = std::make_unique<LendingDesk>(c(), books());
        d->oneKey = [oneKey] { return oneKey; };
        d->oneToOne = [oneToOne] { return oneToOne; };
        d->chongfu = [chongfu] { return chongfu; };
        d->operatorName = [] { return QString("馆员甲"); };
        return d;
    }
    static ScanStatus scan(LendingDesk& d, const QString& number, const DeskPrompts& p = {}) {
        return d.scan(d.hasReader() ? d.reader().number : QString("x"), number, ScanBy::Number, p).status;
    }

private slots:
    void init() {
        Day::setClock([] { return kToday; });
        home = new TestHome;
        home->createDm();
        fx().type("学生", 3, "30", 2, "0.50", "1.00");
        fx().type("教师", 5, "60", 3, "0", "0", "是");
        fx().type("无天数", 3, "", 1);
    }
    void cleanup() {
        delete home;
        home = nullptr;
        Day::setClock({});
    }

    // The reader checks in their order, as a table.
    void readerChecks_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("unlimited");
        QTest::addColumn<int>("expiryOffset");  // days from today; 99 = none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty number") << "正常" << "是" << 99 << "  " << "请输入读者编号！";
        QTest::newRow("missing reader") << "正常" << "是" << 99 << "NOPE" << "没有找到该读者编号！";
        QTest::newRow("lost card") << "挂失" << "否" << -5 << "R1" << "该读者已经挂失！";
        QTest::newRow("cancelled") << "注销" << "是" << 99 << "R1" << "该读者已经注销！";
        QTest::newRow("expired, 无限制 否") << "正常" << "否" << -1 << "R1" << "该读者已经过期！";
        QTest::newRow("截止日期 today passes") << "正常" << "否" << 0 << "R1" << "";
        QTest::newRow("无限制 是 never expires") << "正常" << "是" << -400 << "R1" << "";
        QTest::newRow("typed with blanks, other case") << "正常" << "是" << 99 << " r1 " << "";
    }
    void readerChecks() {
        QFETCH(QString, status);
        QFETCH(QString, unlimited);
        QFETCH(int, expiryOffset);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        fx().reader("R1", "张三", "学生", status, unlimited, expiryOffset == 99 ? QDate() : kToday.addDays(expiryOffset));
        auto d = desk(true);
        QCOMPARE(counter::message(d->lookUp(typed)), message);
        QCOMPARE(d->hasReader(), message.isEmpty());
        if (message.isEmpty()) QCOMPARE(d->reader().number, QString("R1"));
    }

    // Limits by type: a missing or unlimited type gives 1000 for every count; audio-visual
    // items never have type limits.
    void limits_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("media");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("renewals");
        QTest::addColumn<QString>("rent");
        QTest::newRow("type") << "学生" << false << "3" << "30" << "2" << "0.50";
        QTest::newRow("missing type") << "无此类型" << false << "1000" << "1000" << "1000" << "0.00";
        QTest::newRow("unlimited type") << "教师" << false << "1000" << "1000" << "1000" << "0.00";
        QTest::newRow("type without loan days") << "无天数" << false << "3" << "" << "1" << "0.00";
        QTest::newRow("audio-visual") << "学生" << true << "1000" << "1000" << "1000" << "0.00";
    }
    void limits() {
        QFETCH(QString, type);
        QFETCH(bool, media);
        QFETCH(QString, items);
        QFETCH(QString, days);
        QFETCH(QString, renewals);
        QFETCH(QString, rent);
        const ItemKind& kind = media ? audioVisual() : books();
        const Limits l = limitsFor(kind, counterstore::readerType(c(), kind, type));
        QCOMPARE(Limits::text(l.items), items);
        QCOMPARE(Limits::text(l.days), days);
        QCOMPARE(Limits::text(l.renewals), renewals);
        QCOMPARE(l.rentRate.toString(), rent);
    }

    // A reader of a missing type borrows for 1000 days with 1000 renewals.
    void missingTypeLendsForAThousandDays() {
        fx().reader("R1", "张三", "无此类型");
        const qint64 b = fx().book("B1", "书一");
        auto d = desk(true);
        QCOMPARE(d->lookUp("R1"), ReaderRefusal::None);
        QCOMPARE(scan(*d, "B1"), ScanStatus::Lent);
        QCOMPARE(fx().text("select [应还日期] from [书籍借阅清单] where [书籍索引]=?", {b}),
                 kToday.addDays(1000).toString("yyyy-MM-dd"));
        QCOMPARE(fx().count("select [允许续借] from [书籍借阅清单] where [书籍索引]=?", {b}), 1000);
    }

    // Item limit 3 with 2 open loans: one more, then refused — in both ways of lending.
    void itemLimitCountsListedRows_data() {
        QTest::addColumn<bool>("oneKey");
        QTest::newRow("list lending") << false;
        QTest::newRow("one-key lending") << true;
    }
    void itemLimitCountsListedRows() {
        QFETCH(bool, oneKey);
        fx().reader("R1", "张三", "学生");
        fx().openLoan("R1", fx().book("OLD1", "旧一", "借出"));
        fx().openLoan("R1", fx().book("OLD2", "旧二", "借出"));
        fx().openLoan("R1", 999999);  // the loan of a book row that no longer exists is not counted
        fx().book("B1", "书一");
        fx().book("B2", "书二");
        auto d = desk(oneKey);
        d->lookUp("R1");
        QCOMPARE(d->openLoans(), 2);
        QCOMPARE(scan(*d, "B1"), oneKey ? ScanStatus::Lent : ScanStatus::Listed);
        QCOMPARE(scan(*d, "B2"), ScanStatus::LimitReached);
        QCOMPARE(d->listed().size(), 1);
    }

    // One-key lending: the item limit counts the books lent since this reader was looked up,
    // not those lent to the reader before at the same desk.
    void oneKeyLimitBelongsToTheReaderLookedUp() {
        fx().reader("R1", "张三", "学生");
        fx().reader("R2", "李四", "学生");
        for (int i = 1; i <= 6; ++i) fx().book(QString("B%1").arg(i), "书");
        auto d = desk(true);
        d->lookUp("R1");
        QCOMPARE(scan(*d, "B1"), ScanStatus::Lent);
        QCOMPARE(scan(*d, "B2"), ScanStatus::Lent);
        d->lookUp("R2");
        QCOMPARE(scan(*d, "B3"), ScanStatus::Lent);
        QCOMPARE(scan(*d, "B4"), ScanStatus::Lent);
        QCOMPARE(scan(*d, "B5"), ScanStatus::Lent);
        QCOMPARE(scan(*d, "B6"), ScanStatus::LimitReached);
        d->lookUp("R1");  // counted again at the look-up: 2 open loans, room for one more
        QCOMPARE(d->openLoans(), 2);
        QCOMPARE(scan(*d, "B6"), ScanStatus::Lent);
        QCOMPARE(d->listed().size(), 6);
    }

    // Availability under both ways of keeping copies, and reservations.
    void availability_data() {
        QTest::addColumn<int>("oneToOne");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("reservedBy");
        QTest::addColumn<QString>("message");
        QTest::newRow("on the shelf") << 1 << "在馆" << 1 << "" << "";
        QTest::newRow("lent") << 1 << "借出" << 1 << "" << "此书不在馆内或者不允许借出！";
        QTest::newRow("not for loan") << 1 << "不可借" << 1 << "" << "此书不在馆内或者不允许借出！";
        QTest::newRow("reserved by another") << 1 << "已被预定" << 1 << "R2" << "此书已经被R2号读者预定！";
        QTest::newRow("reserved by this reader") << 1 << "已被预定" << 1 << "R1" << "";
        QTest::newRow("marked reserved, no reservation") << 1 << "已被预定" << 1 << "" << "";
        QTest::newRow("counted, none left") << 0 << "在馆" << 0 << "" << "此书馆内剩余不足！";
        QTest::newRow("counted, state plays no part") << 0 << "借出" << 2 << "R2" << "";
    }
    void availability() {
        QFETCH(int, oneToOne);
        QFETCH(QString, state);
        QFETCH(int, remaining);
        QFETCH(QString, reservedBy);
        QFETCH(QString, message);
        fx().reader("R1", "张三", "学生");
        const qint64 b = fx().book("B1", "书一", state, remaining);
        if (!reservedBy.isEmpty()) fx().reservation(reservedBy, b, "B1", kToday.addDays(3));
        auto d = desk(true, oneToOne);
        d->lookUp("R1");
        const ScanOutcome o = d->scan("R1", "B1", ScanBy::Number, {});
        QCOMPARE(counter::message(books(), o.availability, o.reservingReader), message);
        QCOMPARE(o.status, message.isEmpty() ? ScanStatus::Lent : ScanStatus::NotAvailable);
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单]"), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            // Every reservation of a lent book is gone; the copy is off the shelf.
            QCOMPARE(fx().count("select count(*) from [读者预定]"), 0);
            QCOMPARE(fx().text("select [在馆状态] from [书籍资料] where [ID]=?", {b}), oneToOne == 1 ? QString("借出") : state);
            QCOMPARE(fx().count("select [馆内剩余] from [书籍资料] where [ID]=?", {b}), oneToOne == 1 ? remaining : remaining - 1);
        }
    }

    // Counted copies: the last copy is lent once, the next scan (another reader) is refused.
    void lastCountedCopyLentOnce() {
        fx().reader("R1", "张三", "学生");
        fx().reader("R2", "李四", "学生");
        fx().book("B1", "书一", "在馆", 1);
        auto d = desk(true, 0);
        d->lookUp("R1");
        QCOMPARE(scan(*d, "B1"), ScanStatus::Lent);
        d->lookUp("R2");
        const ScanOutcome o = d->scan("R2", "B1", ScanBy::Number, {});
        QCOMPARE(counter::message(books(), o.availability), QString("此书馆内剩余不足！"));
        QCOMPARE(fx().count("select [馆内剩余] from [书籍资料]"), 0);
    }

    // One-key lending of three books writes exactly these rows.
    void oneKeyWritesThePartsRows() {
        fx().reader("R1", "张三", "学生");
        const qint64 b1 = fx().book("B1", "书一"), b2 = fx().book("B2", "书二"), b3 = fx().book("B3", "书三");
        fx().reservation("R1", b2, "B2", kToday.addDays(2));
        fx().c.exec("update [书籍资料] set [在馆状态]='已被预定' where [ID]=?", {b2});
        auto d = desk(true);
        d->lookUp("R1");
        for (const char* n : {"B1", "B2", "B3"}) QCOMPARE(scan(*d, n), ScanStatus::Lent);
        const auto rows = c().rows("select [读者索引],[书籍索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借] "
                                   "from [书籍借阅清单] order by [序号]");
        QCOMPARE(rows.size(), 3);
        const qint64 ids[] = {b1, b2, b3};
        for (int i = 0; i < 3; ++i) {
            const Row& r = rows[i];
            QCOMPARE(r[0].toString(), QString("R1"));
            QCOMPARE(r[1].toLongLong(), ids[i]);
            QCOMPARE(r[2].toString(), QString("2026-12-14"));
            QCOMPARE(r[3].toString(), QString("2027-01-13"));
            QCOMPARE(r[4].toString(), QString("馆员甲"));
            QCOMPARE(r[5].toInt(), 2);
            QCOMPARE(r[6].toInt(), 0);
        }
        QCOMPARE(fx().count("select count(*) from [书籍资料] where [借出次数]=1 and [在馆状态]='借出'"), 3);
        QCOMPARE(fx().count("select count(*) from [读者预定]"), 0);
        QCOMPARE(fx().count("select [借阅次数] from [读者资料] where [读者编号]='R1'"), 3);
        QCOMPARE(d->listed().size(), 3);
    }

    // List lending: scans write nothing; the commit lends all and counts the reader once.
    void listLendingCommitsTogether() {
        fx().reader("R1", "张三", "教师");
        for (const char* n : {"B1", "B2", "B3"}) fx().book(n, "书");
        auto d = desk(false);
        d->lookUp("R1");
        for (const char* n : {"B1", "B2", "B3"}) QCOMPARE(scan(*d, n), ScanStatus::Listed);
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单]"), 0);
        QCOMPARE(scan(*d, "B2"), ScanStatus::AlreadyListed);  // a book listed twice is refused
        QVERIFY(d->commit().lent);
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单]"), 3);
        QCOMPARE(fx().count("select count(*) from [书籍资料] where [借出次数]=1 and [在馆状态]='借出'"), 3);
        QCOMPARE(fx().count("select [借阅次数] from [读者资料] where [读者编号]='R1'"), 1);
        QVERIFY(d->listed().isEmpty());
    }

    // The commit finds a listed book lent meanwhile by another counter: nothing is written,
    // not even the books before it, and the list stays for the librarian.
    void commitRefusedByAnotherCounterWritesNothing() {
        fx().reader("R1", "张三", "学生");
        fx().reader("R2", "李四", "学生");
        const qint64 b1 = fx().book("B1", "书一");
        fx().book("B2", "书二");
        auto d = desk(false);
        d->lookUp("R1");
        scan(*d, "B1");
        scan(*d, "B2");
        {
            Connection other("counter-2");
            other.openSqlite(paths::file("excel/excel.cab"));
            LendingDesk d2(other, books());
            QCOMPARE(d2.lookUp("R2"), ReaderRefusal::None);
            QCOMPARE(d2.scan("R2", "B2", ScanBy::Number, {}).status, ScanStatus::Lent);
        }
        const LendResult r = d->commit();
        QVERIFY(!r.lent);
        QCOMPARE(r.refusedLine, 1);
        QCOMPARE(counter::message(books(), r.refusal), QString("此书不在馆内或者不允许借出！"));
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单] where [读者索引]='R1'"), 0);
        QCOMPARE(fx().text("select [在馆状态] from [书籍资料] where [ID]=?", {b1}), QString("在馆"));
        QCOMPARE(fx().count("select [借阅次数] from [读者资料] where [读者编号]='R1'"), 0);
        QCOMPARE(d->listed().size(), 2);
    }

    // A loan is heard once it is committed: the loan, the copy taken and the reader counted. A
    // list commit refused at its second book, and a loan failing in the middle, are not heard.
    void loansAreHeardAfterTheirCommit() {
        fx().reader("R1", "张三", "学生");
        const qint64 b1 = fx().book("B1", "书一");
        const qint64 b2 = fx().book("B2", "书二");
        fx().book("B3", "书三");
        HeardChanges h(c());
        auto one = desk(true);
        one->lookUp("R1");
        QCOMPARE(scan(*one, "B1"), ScanStatus::Lent);
        const qint64 serial = c().scalar("select [序号] from [书籍借阅清单]").toLongLong();
        QCOMPARE(h.take(), QStringList({QString("Loan Added %1").arg(serial), QString("Book Changed %1").arg(b1), "Reader Changed"}));

        auto list = desk(false);
        list->lookUp("R1");
        scan(*list, "B3");
        scan(*list, "B2");
        c().exec("update [书籍资料] set [在馆状态]='借出' where [ID]=?", {b2});
        QVERIFY(!list->commit().lent);
        c().exec("create trigger fail_reader before update of [借阅次数] on [读者资料] begin select raise(abort,'磁盘已满'); end");
        c().exec("update [书籍资料] set [在馆状态]='在馆' where [ID]=?", {b2});
        QVERIFY_THROWS_EXCEPTION(DbError, list->commit());
        QCOMPARE(h.take(), QStringList());
        QVERIFY(!h.duringTransaction);
    }

    // A database failure in the middle of a loan leaves nothing written.
    void failureInTheMiddleWritesNothing() {
        fx().reader("R1", "张三", "学生");
        const qint64 b = fx().book("B1", "书一", "已被预定");
        fx().reservation("R1", b, "B1", kToday.addDays(5));
        // The last step of the loan fails.
        c().exec("create trigger fail_reader before update of [借阅次数] on [读者资料] begin select raise(abort,'磁盘已满'); end");
        auto d = desk(true);
        d->lookUp("R1");
        QVERIFY_THROWS_EXCEPTION(DbError, d->scan("R1", "B1", ScanBy::Number, {}));
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单]"), 0);
        QCOMPARE(fx().count("select count(*) from [读者预定]"), 1);
        QCOMPARE(fx().text("select [在馆状态] from [书籍资料]"), QString("已被预定"));
        QCOMPARE(fx().count("select [借出次数] from [书籍资料]"), 0);
        QCOMPARE(c().transactionDepth(), 0);
    }

    // The repeat-loan question: only with Chongfu 1, only for number scans, only for books this
    // reader returned before.
    void repeatLoanQuestion_data() {
        QTest::addColumn<int>("chongfu");
        QTest::addColumn<bool>("byIsbn");
        QTest::addColumn<bool>("returnedBefore");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("lent");
        QTest::newRow("asked, No") << 1 << false << true << false << true << false;
        QTest::newRow("asked, Yes") << 1 << false << true << true << true << true;
        QTest::newRow("by ISBN: not asked") << 1 << true << true << false << false << true;
        QTest::newRow("Chongfu 0: not asked") << 0 << false << true << false << false << true;
        QTest::newRow("never returned: not asked") << 1 << false << false << false << false << true;
    }
    void repeatLoanQuestion() {
        QFETCH(int, chongfu);
        QFETCH(bool, byIsbn);
        QFETCH(bool, returnedBefore);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, lent);
        fx().reader("R1", "张三", "学生");
        const qint64 b = fx().book("B1", "书一", "在馆", 1, "978-7-111-11111-1");
        fx().returned("R2", b);  // another reader's return does not count
        if (returnedBefore) fx().returned("R1", b);
        auto d = desk(true, 1, chongfu);
        d->lookUp("R1");
        int questions = 0;
        DeskPrompts p;
        p.confirmRepeatLoan = [&] {
            ++questions;
            return answer;
        };
        const ScanStatus s = byIsbn ? d->scan("R1", "11111", ScanBy::IsbnFragment, p).status : scan(*d, "B1", p);
        QCOMPARE(questions, asked ? 1 : 0);
        QCOMPARE(s, lent ? ScanStatus::Lent : ScanStatus::RepeatDeclined);
    }

    // An ISBN part finds the books of the plain substring test (ISBNs with and without "-",
    // "%" and "_" as themselves, letters in either case; the periodicals' ISSN alike): the keys
    // the desk asks for, at most as many as it asks, through the narrow index of the column, and
    // the picker's rows, every one of them, in the order of that index: never by every item row,
    // never sorted after all of them were read (a common part would wait for them all).
    void isbnPartFindsThePlainTestsBooks() {
        const QStringList isbns{"978-7-111-12345-6", "9787111123456", "7-302-12345-X", "730212345x", "978-7-5600-0000-1",
                                "12%45",             "12_45",         "",              "978-7-1"};
        for (int i = 0; i < isbns.size(); ++i) fx().book(QString("B%1").arg(i), "书", "在馆", 1, isbns[i]);
        const qint64 issue = fx().periodical("Q1", "刊");
        c().exec("update [期刊资料] set [标准ISSN]='1234-5678' where [ID]=?", {issue});
        // The statements of the counter's search, with their values.
        QStringList statements;
        const auto traced = [&](const auto& f) {
            sqlite3_trace_v2(
                c().sqliteHandle(), SQLITE_TRACE_STMT,
                [](unsigned, void* out, void* st, void*) {
                    if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(st))) {
                        static_cast<QStringList*>(out)->append(QString::fromUtf8(sql));
                        sqlite3_free(sql);
                    }
                    return 0;
                },
                &statements);
            f();
            sqlite3_trace_v2(c().sqliteHandle(), 0, nullptr, nullptr);
        };
        const struct {
            const ItemKind& kind;
            const char* column;
            QString part;
        } parts[] = {{books(), "标准ISBN", "12345"}, {books(), "标准ISBN", "978-7-1"}, {books(), "标准ISBN", "7-1"},
                     {books(), "标准ISBN", "x"},     {books(), "标准ISBN", "%"},       {books(), "标准ISBN", "2_4"},
                     {books(), "标准ISBN", "-"},     {books(), "标准ISBN", "9787111123456"}, {books(), "标准ISBN", "无此号"},
                     {periodicals(), "标准ISSN", "34-5"}};
        for (const auto& p : parts) {
            const query::SqlCondition like = query::contains(QString("[%1]").arg(p.column), p.part);
            QStringList plainOrder;
            QVector<qint64> plainKeys;
            for (const Row& r : c().rows(QString("select [%1],[ID] from [%2] where %3 order by [%4],[ID]")
                                             .arg(p.kind.numberColumn, p.kind.itemTable, like.sql, p.column),
                                         like.params)) {
                plainOrder << asText(r.value(0));
                plainKeys << r.value(1).toLongLong();
            }
            for (const int limit : {2, 100}) {
                QVector<qint64> keys;
                traced([&] { keys = counterstore::itemKeysByIsbnPart(c(), p.kind, p.part, limit); });
                QCOMPARE(keys.size(), std::min<qsizetype>(limit, plainKeys.size()));
                for (const qint64 k : keys) QVERIFY2(plainKeys.contains(k), qPrintable(p.part));
            }
            DataSet rows(&c());
            traced([&] { counterstore::openItemsByIsbnPart(rows, p.kind, p.part); });
            QStringList listed;
            for (int r = 0; r < rows.recordCount(); ++r) listed << asText(rows.valueAt(r, rows.fieldIndex(p.kind.numberColumn)));
            QVERIFY2(listed == plainOrder, qPrintable(p.part + ": " + listed.join(',') + " / " + plainOrder.join(',')));
        }
        QVERIFY(!statements.isEmpty());
        for (const QString& sql : statements) {
            QStringList plan;
            for (const Row& r : c().rows("explain query plan " + sql)) plan << asText(r.value(3));
            QVERIFY2(!plan.contains("SCAN 书籍资料") && !plan.contains("SCAN 期刊资料"), qPrintable(sql + "\n" + plan.join('\n')));
            QVERIFY2(!plan.join('\n').contains("TEMP B-TREE"), qPrintable(sql + "\n" + plan.join('\n')));
        }
    }

    // An ISBN part held by a few books offers those books, in the order of their numbers, as
    // several books of one number are; a part held by more than a few hands the part to the
    // picker, which names the book chosen by its key. No choice lends nothing; a part of one book
    // lends it without a picker.
    void isbnPartChoosesAmongSeveral() {
        fx().reader("R1", "张三", "学生");
        fx().book("B3", "书三", "在馆", 1, "978-7-302-00003-3");
        fx().book("B1", "书一", "在馆", 1, "978-7-302-00001-1");
        fx().book("B2", "书二", "在馆", 1, "978-7-302-00002-2");
        {
            Transaction tx(c());
            for (int i = 0; i <= kFewPartItems; ++i) fx().book(QString("M%1").arg(i, 3, 10, QLatin1Char('0')), "多", "在馆", 1, QString("978-7-5600-%1-1").arg(i, 4, 10, QLatin1Char('0')));
            tx.commit();
        }
        auto d = desk(false);
        d->lookUp("R1");
        DeskPrompts p;
        QStringList asked;
        std::optional<qint64> key;
        p.choosePartItem = [&](const QString& part) {
            asked << part;
            return key;
        };
        QStringList offered;
        int index = -1;
        p.chooseItem = [&](const QVector<Item>& items) {
            for (const Item& it : items) offered << it.number;
            return index;
        };
        // A few: the books themselves; more than a few: the part to the picker. Nothing chosen,
        // or no picker: nothing lent.
        QCOMPARE(d->scan("R1", " 7-302 ", ScanBy::IsbnFragment, p).status, ScanStatus::NotChosen);
        QCOMPARE(offered, QStringList({"B1", "B2", "B3"}));
        QCOMPARE(d->scan("R1", "7-5600", ScanBy::IsbnFragment, p).status, ScanStatus::NotChosen);
        QCOMPARE(asked, QStringList({"7-5600"}));
        QCOMPARE(d->scan("R1", "7-302", ScanBy::IsbnFragment, {}).status, ScanStatus::NotChosen);
        QCOMPARE(d->scan("R1", "7-5600", ScanBy::IsbnFragment, {}).status, ScanStatus::NotChosen);
        QCOMPARE(d->scan("R1", "no-such", ScanBy::IsbnFragment, p).status, ScanStatus::NotFound);
        // Chosen, then deleted before it was read: not found.
        key = 987654;
        QCOMPARE(d->scan("R1", "7-5600", ScanBy::IsbnFragment, p).status, ScanStatus::NotFound);
        index = 1;
        QCOMPARE(d->scan("R1", "7-302", ScanBy::IsbnFragment, p).status, ScanStatus::Listed);
        QCOMPARE(d->listed().last().item.number, QString("B2"));
        QCOMPARE(d->listed().last().item.title, QString("书二"));
        QCOMPARE(d->scan("R1", "00003", ScanBy::IsbnFragment, p).status, ScanStatus::Listed);
        QCOMPARE(d->listed().last().item.number, QString("B3"));
        key = fx().count("select [ID] from [书籍资料] where [书籍编号]='M050'");
        QCOMPARE(d->scan("R1", "7-5600", ScanBy::IsbnFragment, p).status, ScanStatus::Listed);
        QCOMPARE(d->listed().last().item.number, QString("M050"));
        QCOMPARE(asked.size(), 3);
        QCOMPARE(offered.size(), 6);
    }

    // The scan's refusals before any search, and a type without loan days.
    void scanRefusals() {
        fx().reader("R1", "张三", "学生");
        fx().reader("R3", "王五", "无天数");
        fx().book("B1", "书一");
        auto d = desk(true);
        QCOMPARE(d->scan("", "B1", ScanBy::Number, {}).status, ScanStatus::NoReader);
        QCOMPARE(d->scan("R1", "B1", ScanBy::Number, {}).status, ScanStatus::NotLookedUp);
        d->lookUp("R1");
        QCOMPARE(d->scan("R3", "B1", ScanBy::Number, {}).status, ScanStatus::NotLookedUp);  // another number typed
        QCOMPARE(d->scan("R1", " ", ScanBy::Number, {}).status, ScanStatus::EmptyNumber);
        QCOMPARE(d->scan("R1", "NOPE", ScanBy::Number, {}).status, ScanStatus::NotFound);
        d->lookUp("R3");
        QCOMPARE(d->scan("R3", "B1", ScanBy::Number, {}).status, ScanStatus::NoLoanDays);
        QVERIFY(d->listed().isEmpty());
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单]"), 0);
        // A refused look-up leaves no reader to lend to.
        QCOMPARE(d->lookUp("NOPE"), ReaderRefusal::NotFound);
        QCOMPARE(d->scan("NOPE", "B1", ScanBy::Number, {}).status, ScanStatus::NotLookedUp);
    }

    // 导入预定 lists the reader's reserved books that exist and can be lent.
    void importReservations() {
        fx().reader("R1", "张三", "学生");
        const qint64 b1 = fx().book("B1", "书一", "已被预定");
        const qint64 b2 = fx().book("B2", "书二", "借出");
        fx().reservation("R1", b1, "B1", kToday.addDays(3));
        fx().reservation("R1", b2, "B2", kToday.addDays(3));
        fx().reservation("R1", 424242, "GONE", kToday.addDays(3));  // no such book: skipped
        auto d = desk(false);
        d->lookUp("R1");
        ImportOutcome o = d->importReservations();
        QCOMPARE(o.listed, 1);
        QCOMPARE(o.refused, QStringList({"B2：此书不在馆内或者不允许借出！"}));
        QCOMPARE(d->listed().size(), 1);
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单]"), 0);
        o = d->importReservations();  // listed already: not again
        QCOMPARE(o.listed, 0);
        QCOMPARE(d->listed().size(), 1);

        fx().reader("R2", "李四", "学生");
        auto none = desk(true);
        none->lookUp("R2");
        QVERIFY(none->importReservations().noReservations);

        // One-key lending lends each at once.
        auto one = desk(true);
        one->lookUp("R1");
        QCOMPARE(one->importReservations().listed, 1);
        QCOMPARE(fx().text("select [在馆状态] from [书籍资料] where [ID]=?", {b1}), QString("借出"));
        QCOMPARE(fx().count("select count(*) from [读者预定] where [书籍索引]=?", {b1}), 0);
    }

    // Periodicals follow the same rules on their own tables.
    void periodicalsShareTheRules() {
        fx().reader("R1", "张三", "学生");
        const qint64 p = fx().periodical("Q1", "读者文摘");
        fx().periodical("Q2", "读者文摘", "借出");
        LendingDesk d(c(), periodicals());
        d.oneKey = [] { return false; };
        QCOMPARE(d.lookUp("R1"), ReaderRefusal::None);
        QCOMPARE(Limits::text(d.limits().items), QString("3"));
        QCOMPARE(d.scan("R1", "读者文摘", ScanBy::Title, {}).status, ScanStatus::Listed);  // the first row decides
        const ScanOutcome o = d.scan("R1", "Q2", ScanBy::Number, {});
        QCOMPARE(counter::message(periodicals(), o.availability), QString("此期刊不在馆内！"));
        QVERIFY(d.commit().lent);
        QCOMPARE(fx().count("select count(*) from [期刊借阅清单] where [期刊索引]=? and [应还日期]='2027-01-13'", {p}), 1);
        QCOMPARE(fx().text("select [在馆状态] from [期刊资料] where [ID]=?", {p}), QString("借出"));
    }

    // Two counters lending the same last copies at once never lend one twice.
    void twoCountersNeverLendACopyTwice_data() {
        QTest::addColumn<int>("oneToOne");
        QTest::newRow("one row per copy") << 1;
        QTest::newRow("counted copies") << 0;
    }
    void twoCountersNeverLendACopyTwice() {
        QFETCH(int, oneToOne);
        const int copies = 20;
        for (int i = 0; i < copies; ++i) fx().book(QString("B%1").arg(i), "书", "在馆", 1);
        fx().reader("R1", "张三", "教师");
        fx().reader("R2", "李四", "教师");
        std::atomic<int> lent{0}, refused{0}, other{0};
        auto counterAt = [&](int n) {
            Connection conn(QString("desk-%1").arg(n));
            conn.openSqlite(paths::file("excel/excel.cab"));
            LendingDesk d(conn, books());
            d.oneToOne = [oneToOne] { return oneToOne; };
            d.lookUp(n == 0 ? "R1" : "R2");
            for (int i = 0; i < copies; ++i) {
                const ScanOutcome o = d.scan(d.reader().number, QString("B%1").arg(i), ScanBy::Number, {});
                if (o.status == ScanStatus::Lent) ++lent;
                else if (o.status == ScanStatus::NotAvailable || o.status == ScanStatus::NotWritten) ++refused;
                else ++other;
            }
        };
        std::thread a(counterAt, 0), b(counterAt, 1);
        a.join();
        b.join();
        QCOMPARE(other.load(), 0);
        QCOMPARE(lent + refused, 2 * copies);
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单]"), lent.load());
        QCOMPARE(fx().count("select count(*) from (select [书籍索引] from [书籍借阅清单] group by [书籍索引] having count(*)>1)"), 0);
        QCOMPARE(fx().count("select count(*) from [书籍资料] where [馆内剩余]<0"), 0);
    }
};

QTEST_MAIN(TestCounter)
#include "test_counter.moc"
