// Returns, renewals and lost-book write-offs at the desk, without a screen: what each writes,
// what it refuses, and that a refusal writes nothing.
#include <QTest>

#include "circulation/CounterFixture.h"
#include "circulation/LoanFixture.h"
#include "circulation/rules/Lending.h"
#include "circulation/rules/LostFines.h"
#include "circulation/rules/Returns.h"
#include "core/App.h"
#include "core/Day.h"
#include "core/Session.h"
#include "support/TestHome.h"

using counter::CommitStatus;
using counter::RenewalStatus;
using counter::ReturnMode;
using counter::ReturnStatus;

namespace {
const QDate kToday(2026, 12, 14);
}

class TestReturns : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }
    CounterFixture fx() { return CounterFixture{c()}; }

    qint64 loan(const QString& reader, qint64 bookId, const QDate& borrowed, const QDate& due, int allowed = 1, int made = 0) {
        return insertLoan(c(), reader, bookId, borrowed, due, allowed, made);
    }
    std::unique_ptr<counter::ReturnDesk> returnDesk(ReturnMode mode, int oneToOne = 1) {
        auto d = std::make_unique<counter::ReturnDesk>(c(), counter::books());
        d->mode = [mode] { return mode; };
        d->oneToOne = [oneToOne] { return oneToOne; };
        d->operatorName = [] { return QString("馆员甲"); };
        return d;
    }
    int loans(const QString& reader) { return fx().count("select count(*) from [书籍借阅清单] where [读者索引]=?", {reader}); }
    int history() { return fx().count("select count(*) from [书籍归还清单]"); }
    QString state(qint64 id) { return fx().text("select [在馆状态] from [书籍资料] where [ID]=?", {id}); }
    QStringList listed(const counter::ReturnDesk& d) {
        QStringList out;
        for (const auto& l : d.lines()) out << l.loan.item.number;
        return out;
    }

    // A fine of 25.80 for R1's lost book, and R1's loan it writes off.
    static returnstore::FineRow fineOfR1(const QString& title, const QString& remark) {
        return {"R1", "张三", "男", "学生", *Money::parse("25.80"), title, Day(kToday), remark};
    }
    static lostfine::LostLoan lostOfR1(qint64 serial, qint64 bookId) {
        lostfine::LostLoan lost;
        lost.serial = serial;
        lost.bookId = bookId;
        lost.reader = "R1";
        return lost;
    }

    qint64 b1 = 0, b2 = 0, b3 = 0;

private slots:
    void init() {
        Day::setClock([] { return kToday; });
        home = new TestHome;
        home->createDm();
        app::session().logIn("馆员甲", Rights::all());
        fx().type("学生", 5, "30", 1, "0.5", "1");
        fx().reader("R1", "张三", "学生");
        fx().reader("R2", "李四", "学生");
        fx().reader("R9", "挂失者", "学生", "挂失");
        fx().reader("R8", "无类型", "不存在的类型");
        b1 = fx().book("B1", "书一", "借出");
        b2 = fx().book("B2", "书二", "借出");
        b3 = fx().book("B3", "书三", "借出");
    }
    void cleanup() {
        delete home;
        home = nullptr;
        Day::setClock({});
    }

    // All loans listed ticked with their charges; only the ticked ones are returned, each
    // with one history row holding the charge listed and the copy back on the shelf.
    void allLoansReturnTicked() {
        const QDate l = kToday.addDays(-33);
        loan("R1", b1, l, l.addDays(30));                          // three days overdue
        loan("R1", b2, kToday.addDays(-1), kToday.addDays(29));    // lent yesterday
        loan("R1", b3, kToday.addDays(-10), kToday.addDays(20));
        auto d = returnDesk(ReturnMode::AllLoans);
        QCOMPARE(d->lookUp(" R1 ").status, ReturnStatus::Done);
        QCOMPARE(listed(*d), QStringList({"B1", "B2", "B3"}));
        const counter::Charge& ch = d->lines()[0].charge;
        QCOMPARE(ch.daysLent, 30);
        QCOMPARE(ch.rent.toString(), QString("15.00"));
        QCOMPARE(ch.overdueText(), QString("3"));
        QCOMPARE(ch.fine.toString(), QString("3.00"));
        QCOMPARE(d->lines()[1].charge.daysLent, 1);
        QCOMPARE(d->rentTotal().toString(), QString("20.50"));
        QCOMPARE(d->fineTotal().toString(), QString("3.00"));
        d->setTicked(2, false);
        QCOMPARE(d->total().toString(), QString("18.50"));

        QCOMPARE(d->commit("R1").status, CommitStatus::Returned);
        QCOMPARE(loans("R1"), 1);
        QCOMPARE(state(b1), QString("在馆"));
        QCOMPARE(state(b3), QString("借出"));
        const auto rows = c().rows("select [读者索引],[借阅日期],[归还日期],[借出天数],[租金金额],[超期天数],[罚款金额],[操作员] "
                                   "from [书籍归还清单] where [书籍索引]=?",
                                   {b1});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(asText(rows[0][0]), QString("R1"));
        QCOMPARE(asText(rows[0][1]), l.toString("yyyy-MM-dd"));
        QCOMPARE(asText(rows[0][2]), kToday.toString("yyyy-MM-dd"));
        QCOMPARE(rows[0][3].toInt(), 30);
        QCOMPARE(Money::fromDb(rows[0][4], c().dialect()).toString(), QString("15.00"));
        QCOMPARE(asText(rows[0][5]), QString("3"));
        QCOMPARE(Money::fromDb(rows[0][6], c().dialect()).toString(), QString("3.00"));
        QCOMPARE(asText(rows[0][7]), QString("馆员甲"));
        QCOMPARE(history(), 2);
        QCOMPARE(listed(*d), QStringList({"B3"}));
    }

    // The look-up's refusals: lost and cancelled cards; an expired card passes; a reader
    // without loans; a type that does not exist charges nothing.
    void lookUpRefusals() {
        auto d = returnDesk(ReturnMode::AllLoans);
        QCOMPARE(d->lookUp("").refusal, counter::ReaderRefusal::EmptyNumber);
        QCOMPARE(d->lookUp("R404").refusal, counter::ReaderRefusal::NotFound);
        loan("R9", b1, kToday, kToday.addDays(30));
        QCOMPARE(d->lookUp("R9").refusal, counter::ReaderRefusal::Lost);
        QVERIFY(d->lines().isEmpty());
        QCOMPARE(d->lookUp("R2").status, ReturnStatus::NoLoans);
        fx().reader("R7", "过期者", "学生", "正常", "否", kToday.addDays(-5));
        loan("R7", b2, kToday.addDays(-2), kToday.addDays(1));
        QCOMPARE(d->lookUp("R7").status, ReturnStatus::Done);
        loan("R8", b3, kToday.addDays(-40), kToday.addDays(-10));
        QCOMPARE(d->lookUp("R8").status, ReturnStatus::Done);
        QCOMPARE(d->lines()[0].charge.overdueText(), QString("10"));
        QVERIFY(d->total().isZero());
    }

    // Reader first, then scans: each scan adds that reader's loan of the book; a book the
    // reader does not hold adds nothing; a second scan of the same loan is refused.
    void readerThenScans() {
        loan("R1", b1, kToday.addDays(-5), kToday.addDays(25));
        loan("R1", b2, kToday.addDays(-5), kToday.addDays(25));
        loan("R2", b3, kToday.addDays(-5), kToday.addDays(25));
        auto d = returnDesk(ReturnMode::ReaderThenScans);
        QCOMPARE(d->scanNumber("", "B1", {}).status, ReturnStatus::NoReader);
        QCOMPARE(d->scanNumber("R1", "B1", {}).status, ReturnStatus::NotLookedUp);
        QCOMPARE(d->lookUp("R1").status, ReturnStatus::Done);
        QVERIFY(d->lines().isEmpty());
        QCOMPARE(d->scanNumber("R1", "B1", {}).added, 1);
        QCOMPARE(d->scanNumber("R1", "B3", {}).added, 0);
        QCOMPARE(d->scanNumber("R1", "B1", {}).status, ReturnStatus::AlreadyListed);
        QCOMPARE(d->scanNumber("R1", "B2", {}).added, 1);
        QCOMPARE(listed(*d), QStringList({"B1", "B2"}));
        QCOMPARE(d->rentTotal().toString(), QString("5.00"));
        // The box edited afterwards: the listed loans of the looked-up reader are returned.
        QCOMPARE(d->commit("R2").status, CommitStatus::Returned);
        QCOMPARE(loans("R1"), 0);
        QCOMPARE(loans("R2"), 1);
    }

    // Two loans of one book row (counted copies) are two rows, returned one at a time: each
    // return deletes its own loan and puts one copy back.
    void twoLoansOfOneBookRow() {
        const qint64 counted = fx().book("C1", "复本书", "在馆", 1);
        c().exec("update [书籍资料] set [藏书总量]=3 where [ID]=?", {counted});
        loan("R1", counted, kToday.addDays(-3), kToday.addDays(27));
        loan("R1", counted, kToday.addDays(-2), kToday.addDays(28));
        auto d = returnDesk(ReturnMode::AllLoans, 0);
        d->lookUp("R1");
        QCOMPARE(listed(*d), QStringList({"C1", "C1"}));
        d->setTicked(0, false);
        QCOMPARE(d->commit("R1").status, CommitStatus::Returned);
        QCOMPARE(loans("R1"), 1);
        QCOMPARE(fx().count("select [馆内剩余] from [书籍资料] where [ID]=?", {counted}), 2);
        QCOMPARE(fx().text("select [借阅日期] from [书籍借阅清单] where [读者索引]='R1'"),
                 kToday.addDays(-3).toString("yyyy-MM-dd"));
    }

    // Two counters return from one list: the second finds a loan gone and writes nothing,
    // not even the loans still open; the gone row leaves its list.
    void loanReturnedElsewhere() {
        loan("R1", b1, kToday.addDays(-3), kToday.addDays(27));
        loan("R1", b2, kToday.addDays(-3), kToday.addDays(27));
        auto first = returnDesk(ReturnMode::AllLoans);
        auto second = returnDesk(ReturnMode::AllLoans);
        first->lookUp("R1");
        second->lookUp("R1");
        first->setTicked(1, false);
        QCOMPARE(first->commit("R1").status, CommitStatus::Returned);
        const counter::CommitOutcome o = second->commit("R1");
        QCOMPARE(o.status, CommitStatus::LoanGone);
        QCOMPARE(o.itemNumber, QString("B1"));
        QCOMPARE(history(), 1);
        QCOMPARE(loans("R1"), 1);
        QCOMPARE(listed(*second), QStringList({"B2"}));
        QCOMPARE(second->commit("R1").status, CommitStatus::Returned);
        QCOMPARE(history(), 2);
    }

    // Returns, renewals and write-offs are heard once committed: the loans ended or renewed and
    // the copies back; a return refused because another counter returned a loan first is not.
    void returnsAreHeardAfterTheirCommit() {
        const qint64 s1 = loan("R1", b1, kToday.addDays(-3), kToday.addDays(27));
        const qint64 s2 = loan("R1", b2, kToday.addDays(-3), kToday.addDays(27));
        const qint64 s3 = loan("R2", b3, kToday.addDays(-3), kToday.addDays(27));
        auto first = returnDesk(ReturnMode::AllLoans);
        auto second = returnDesk(ReturnMode::AllLoans);
        first->lookUp("R1");
        second->lookUp("R1");
        first->setTicked(1, false);
        HeardChanges h(c());
        QCOMPARE(first->commit("R1").status, CommitStatus::Returned);
        QCOMPARE(h.take(), QStringList({QString("Loan Removed %1").arg(s1), QString("Book Changed %1").arg(b1)}));
        second->setTicked(0, true);
        QCOMPARE(second->commit("R1").status, CommitStatus::LoanGone);
        QCOMPARE(h.take(), QStringList());

        counter::RenewalDesk renewals(c(), counter::books());
        renewals.lookUp("R2");
        renewals.tickAll(true);
        QCOMPARE(renewals.renew("R2").status, RenewalStatus::Renewed);
        QCOMPARE(h.take(), QStringList({QString("Loan Changed %1").arg(s3)}));

        QCOMPARE(lostfine::writeOff(c(), fineOfR1("书二", "B2"), lostOfR1(s2, b2)), lostfine::WriteOff::Done);
        QCOMPARE(h.take(), QStringList({QString("Loan Removed %1").arg(s2), QString("Book Changed %1").arg(b2)}));
        QVERIFY(!h.duringTransaction);
    }

    // Commit refusals in their order, none writing.
    void commitRefusals() {
        loan("R1", b1, kToday, kToday.addDays(30));
        auto oneKey = returnDesk(ReturnMode::OneKey);
        QCOMPARE(oneKey->commit("R1").status, CommitStatus::OneKeyMode);
        auto d = returnDesk(ReturnMode::AllLoans);
        QCOMPARE(d->commit("").status, CommitStatus::NoReader);
        d->lookUp("R1");
        QCOMPARE(d->commit("  ").status, CommitStatus::NoReader);
        d->tickAll(false);
        QCOMPARE(d->commit("R1").status, CommitStatus::NothingTicked);
        QVERIFY(d->total().isZero());
        auto scans = returnDesk(ReturnMode::ReaderThenScans);
        scans->lookUp("R1");
        QCOMPARE(scans->commit("R1").status, CommitStatus::EmptyList);
        QCOMPARE(history(), 0);
    }

    // One-key return: each scan returns at once; the same reader's books add up, another
    // reader's book starts a new list, a lost card is refused and its loan stays.
    void oneKeyReturns() {
        loan("R1", b1, kToday.addDays(-3), kToday.addDays(27));
        loan("R1", b2, kToday.addDays(-40), kToday.addDays(-10));
        loan("R2", b3, kToday.addDays(-3), kToday.addDays(27));
        const qint64 b4 = fx().book("B4", "书四", "借出");
        loan("R9", b4, kToday.addDays(-3), kToday.addDays(27));
        auto d = returnDesk(ReturnMode::OneKey);
        QCOMPARE(d->scanNumber("", "B1", {}).status, ReturnStatus::Done);
        QCOMPARE(d->reader().number, QString("R1"));
        QCOMPARE(d->openLoans(), 1);
        QCOMPARE(d->scanNumber("", "B2", {}).status, ReturnStatus::Done);
        QCOMPARE(listed(*d), QStringList({"B1", "B2"}));
        QCOMPARE(d->fineTotal().toString(), QString("10.00"));
        QCOMPARE(d->rentTotal().toString(), QString("16.50"));
        QCOMPARE(loans("R1"), 0);
        QCOMPARE(d->scanNumber("", "B1", {}).status, ReturnStatus::NotOnLoan);
        QCOMPARE(d->scanNumber("", "B3", {}).status, ReturnStatus::Done);
        QCOMPARE(listed(*d), QStringList({"B3"}));
        const counter::ReturnOutcome lost = d->scanNumber("", "B4", {});
        QCOMPARE(lost.status, ReturnStatus::Refused);
        QCOMPARE(lost.refusal, counter::ReaderRefusal::Lost);
        QCOMPARE(loans("R9"), 1);
        QCOMPARE(d->scanIsbn("", "978", {}).status, ReturnStatus::Ignored);
        QCOMPARE(history(), 3);
    }

    // Mode 1 by book: any book of the reader lists all of that reader's loans; several books
    // of one ISBN go through the chooser.
    void byBookListsTheBorrower() {
        c().exec("update [书籍资料] set [标准ISBN]='978-7' where [ID] in (?,?)", {b1, b2});
        loan("R1", b1, kToday, kToday.addDays(30));
        loan("R1", b3, kToday, kToday.addDays(30));
        auto d = returnDesk(ReturnMode::AllLoans);
        QCOMPARE(d->scanNumber("", "B404", {}).status, ReturnStatus::NotFound);
        QCOMPARE(d->scanNumber("", "B2", {}).status, ReturnStatus::NotOnLoan);
        QCOMPARE(d->scanNumber("", "B3", {}).status, ReturnStatus::Done);
        QCOMPARE(d->reader().number, QString("R1"));
        QCOMPARE(listed(*d), QStringList({"B1", "B3"}));
        QCOMPARE(d->scanIsbn("", "978-7", [](const QVector<counter::Item>&) { return -1; }).status, ReturnStatus::NotChosen);
        QCOMPARE(d->scanIsbn("", "978-7", [](const QVector<counter::Item>& items) { return items[0].number == "B1" ? 0 : 1; }).status,
                 ReturnStatus::Done);
    }

    // A renewal batch of mixed rows renews only the renewable ones (the exhausted row is
    // unticked) in one transaction; renewing nothing renewable is refused.
    void renewMixedRows() {
        const qint64 s1 = loan("R1", b1, kToday.addDays(-40), kToday.addDays(-10), 1, 0);  // overdue, one left
        loan("R1", b2, kToday.addDays(-5), kToday.addDays(25), 1, 1);                       // used up
        loan("R1", b3, kToday.addDays(-5), kToday.addDays(25), 2, 0);                       // not ticked
        counter::RenewalDesk d(c(), counter::books());
        QCOMPARE(d.renew("").status, RenewalStatus::NoReader);
        QCOMPARE(d.lookUp("R1"), counter::ReaderRefusal::None);
        QCOMPARE(d.lines().size(), 3);
        QVERIFY(std::none_of(d.lines().begin(), d.lines().end(), [](const auto& l) { return l.ticked; }));
        QCOMPARE(d.renew("R1").status, RenewalStatus::NothingToRenew);
        d.setTicked(1, true);
        QCOMPARE(d.renew("R1").status, RenewalStatus::NothingToRenew);
        QVERIFY(!d.lines()[1].ticked);
        d.setTicked(0, true);
        d.setTicked(1, true);
        const counter::RenewalOutcome o = d.renew("R1");
        QCOMPARE(o.status, RenewalStatus::Renewed);
        QCOMPARE(o.renewed, 1);
        const auto row = c().rows("select [借阅日期],[应还日期],[已经续借] from [书籍借阅清单] where [序号]=?", {s1}).first();
        QCOMPARE(asText(row[0]), kToday.toString("yyyy-MM-dd"));
        QCOMPARE(asText(row[1]), kToday.addDays(30).toString("yyyy-MM-dd"));
        QCOMPARE(row[2].toInt(), 1);
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单] where [借阅日期]=?", {kToday.toString("yyyy-MM-dd")}), 1);
        // Looked up again, the renewed loan has no renewal left.
        d.lookUp("R1");
        d.tickAll(true);
        QCOMPARE(d.renew("R1").status, RenewalStatus::Renewed);
        QCOMPARE(fx().count("select [已经续借] from [书籍借阅清单] where [序号]=?", {s1}), 1);
    }

    // A type without renewal days is refused before anything is written; a type that does
    // not exist renews for 1000 days; an expired card cannot be looked up.
    void renewalInputChecked() {
        c().exec("insert into [读者类型] ([类型名称],[书籍续借次数],[无限制]) values ('无续借天数',1,'否')");
        fx().reader("R5", "王五", "无续借天数");
        loan("R5", b1, kToday.addDays(-5), kToday.addDays(25));
        loan("R8", b2, kToday.addDays(-5), kToday.addDays(25));
        c().exec("update [读者类型] set [书籍续借天数]=null where [类型名称]='无续借天数'");
        counter::RenewalDesk d(c(), counter::books());
        d.lookUp("R5");
        d.tickAll(true);
        QCOMPARE(d.renew("R5").status, RenewalStatus::NoRenewalDays);
        QCOMPARE(fx().count("select count(*) from [书籍借阅清单] where [已经续借]>0"), 0);
        d.lookUp("R8");
        d.tickAll(true);
        QCOMPARE(d.renew("R8").status, RenewalStatus::Renewed);
        QCOMPARE(fx().text("select [应还日期] from [书籍借阅清单] where [读者索引]='R8'"),
                 kToday.addDays(1000).toString("yyyy-MM-dd"));
        fx().reader("R7", "过期者", "学生", "正常", "否", kToday.addDays(-1));
        QCOMPARE(d.lookUp("R7"), counter::ReaderRefusal::Expired);
    }

    // The checks of a fine, in their order.
    void fineChecks_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("check");
        QTest::newRow("no reader") << " " << "张三" << "x" << int(lostfine::Check::NoReader);
        QTest::newRow("not looked up") << "R1" << "" << "5" << int(lostfine::Check::NoReader);
        QTest::newRow("empty amount") << "R1" << "张三" << "" << int(lostfine::Check::NoAmount);
        QTest::newRow("zero") << "R1" << "张三" << "0" << int(lostfine::Check::NoAmount);
        QTest::newRow("zero with decimals") << "R1" << "张三" << "0.0" << int(lostfine::Check::NoAmount);
        QTest::newRow("not a number") << "R1" << "张三" << "十元" << int(lostfine::Check::BadAmount);
        QTest::newRow("negative") << "R1" << "张三" << "-5" << int(lostfine::Check::BadAmount);
        QTest::newRow("three decimals") << "R1" << "张三" << "1.005" << int(lostfine::Check::BadAmount);
        QTest::newRow("fine") << "R1" << "张三" << " 25.8 " << int(lostfine::Check::Ok);
    }
    void fineChecks() {
        QFETCH(QString, reader);
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(int, check);
        Money m;
        QCOMPARE(int(lostfine::check(reader, name, amount, &m)), check);
        if (check == int(lostfine::Check::Ok)) QCOMPARE(m.toString(), QString("25.80"));
    }

    // The write-off: the fine, the loan's end and "不可借" together; the book's next loan is
    // refused. A loan returned meanwhile writes no fine.
    void writeOff() {
        const qint64 serial = loan("R1", b1, kToday.addDays(-40), kToday.addDays(-10));
        loan("R1", b2, kToday.addDays(-4), kToday.addDays(26));
        const returnstore::FineRow fine = fineOfR1("书一", "B1");
        lostfine::LostLoan lost = lostOfR1(serial, b1);
        QCOMPARE(lostfine::writeOff(c(), fine, lost), lostfine::WriteOff::Done);
        QCOMPARE(loans("R1"), 1);
        QCOMPARE(state(b1), QString("不可借"));
        QCOMPARE(Money::fromDb(c().scalar("select [罚款金额] from [丢失罚款] where [备注]='B1'"), c().dialect()).toString(),
                 QString("25.80"));
        counter::LendingDesk lend(c(), counter::books());
        QCOMPARE(lend.lookUp("R2"), counter::ReaderRefusal::None);
        const counter::ScanOutcome o = lend.scan("R2", "B1", counter::ScanBy::Number, {});
        QCOMPARE(o.status, counter::ScanStatus::NotAvailable);
        QCOMPARE(o.availability, counter::Availability::NotOnShelf);

        QCOMPARE(lostfine::writeOff(c(), fine, lost), lostfine::WriteOff::LoanGone);
        QCOMPARE(fx().count("select count(*) from [丢失罚款]"), 1);
        // Without the loan's 序号 the first loan of that book and reader ends.
        lost.serial = 0;
        lost.bookId = b2;
        QCOMPARE(lostfine::writeOff(c(), fine, lost), lostfine::WriteOff::Done);
        QCOMPARE(loans("R1"), 0);
    }
};

QTEST_MAIN(TestReturns)
#include "test_returns.moc"
