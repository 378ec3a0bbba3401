// The charge at return (days lent, rent, overdue days, fine), shared by every return window.
#include <QTest>

#include "circulation/rules/CounterRules.h"

// Checks counter::charge against a table of return dates and rates: days lent, rent, overdue text
// and fine.
class TestCharge : public QObject {
    Q_OBJECT
private slots:
    // The charge at return, as one table.
    void charge_data() {
        QTest::addColumn<QDate>("borrowed");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QDate>("returned");
        QTest::addColumn<QString>("rentRate");
        QTest::addColumn<QString>("fineRate");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("overdue");
        QTest::addColumn<QString>("fine");
        // Every row borrows on the same day l. All other dates are offsets from it.
        const QDate l(2026, 3, 1);
        // A same-day return still counts one day, so rent is 1 × 0.50 = 0.50.
        QTest::newRow("same day") << l << l.addDays(30) << l << "0.50" << "1" << 1 << "0.50" << "未超期" << "0.00";
        QTest::newRow("next day") << l << l.addDays(30) << l.addDays(1) << "0.50" << "1" << 1 << "0.50" << "未超期" << "0.00";
        QTest::newRow("ten days") << l << l.addDays(30) << l.addDays(10) << "0.50" << "1" << 10 << "5.00" << "未超期" << "0.00";
        // Returning on the due day is not late: 30 days × 0.50 = 15.00.
        QTest::newRow("due today") << l << l.addDays(30) << l.addDays(30) << "0.50" << "1" << 30 << "15.00" << "未超期" << "0.00";
        // Days lent stop at the due date (30, not 33). The 3 late days at a rate of 1 give a fine
        // of 3.00.
        QTest::newRow("three days late") << l << l.addDays(30) << l.addDays(33) << "0.50" << "1" << 30 << "15.00" << "3" << "3.00";
        QTest::newRow("one day late") << l << l.addDays(30) << l.addDays(31) << "0" << "0.25" << 30 << "0.00" << "1" << "0.25";
        // The rate "0.1" is shown with two decimals.
        QTest::newRow("rate 0.1 is 0.10") << l << l.addDays(30) << l << "0.1" << "0" << 1 << "0.10" << "未超期" << "0.00";
        // With both rates zero, 6 overdue days are still reported but cost nothing.
        QTest::newRow("no type: zeros") << l << l.addDays(3) << l.addDays(9) << "0" << "0" << 3 << "0.00" << "6" << "0.00";
    }
    void charge() {
        QFETCH(QDate, borrowed);
        QFETCH(QDate, due);
        QFETCH(QDate, returned);
        QFETCH(QString, rentRate);
        QFETCH(QString, fineRate);
        QFETCH(int, days);
        QFETCH(QString, rent);
        QFETCH(QString, overdue);
        QFETCH(QString, fine);
        const counter::Charge ch =
            counter::charge(Day(borrowed), Day(due), Day(returned), *Money::parse(rentRate), *Money::parse(fineRate));
        QCOMPARE(ch.daysLent, days);
        QCOMPARE(ch.rent.toString(), rent);
        // The text is 未超期 when the return is not late, and otherwise the count of late days.
        QCOMPARE(ch.overdueText(), overdue);
        QCOMPARE(ch.fine.toString(), fine);
    }
};

QTEST_MAIN(TestCharge)
#include "test_charge.moc"
