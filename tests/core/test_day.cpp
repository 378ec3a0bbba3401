// The day type: its one text form, the calendar's arithmetic, the run's clock and the value
// bound to and read from the database.

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "core/Day.h"
#include "core/Db.h"

class TestDay : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("day");  // empty: refused
        QTest::newRow("plain") << "2024-03-05" << "2024-03-05";
        QTest::newRow("blanks around") << " 2024-03-05 " << "2024-03-05";
        QTest::newRow("leap day") << "2024-02-29" << "2024-02-29";
        QTest::newRow("no leap day") << "2023-02-29" << "";
        QTest::newRow("month 13") << "2024-13-01" << "";
        QTest::newRow("one-digit month") << "2024-3-05" << "";
        QTest::newRow("slashes") << "2024/03/05" << "";
        QTest::newRow("with a time") << "2024-03-05 10:00:00" << "";
        QTest::newRow("empty") << "" << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, day);
        const std::optional<Day> d = Day::parse(text);
        QCOMPARE(d.has_value(), !day.isEmpty());
        if (d) QCOMPARE(d->toString(), day);
    }

    // Days counted across month and year ends and a leap day; no day stays no day.
    void arithmetic() {
        const Day d(2023, 12, 30);
        QCOMPARE(d.addDays(3).toString(), QString("2024-01-02"));
        QCOMPARE(Day(2024, 2, 28).addDays(1).toString(), QString("2024-02-29"));
        QCOMPARE(Day(2024, 3, 1).addDays(-1).toString(), QString("2024-02-29"));
        QCOMPARE(d.daysTo(Day(2024, 3, 1)), 62);
        QCOMPARE(Day(2024, 3, 1).daysTo(d), -62);
        QVERIFY(d < Day(2024, 1, 1));
        QVERIFY(Day() < d);
        QVERIFY(Day(QDate(2023, 2, 29)).isNull());
        QVERIFY(Day().addDays(5).isNull());
        QCOMPARE(Day().daysTo(d), 0);
        QCOMPARE(Day().toString(), QString());
    }

    // today() reads the clock a test sets; an empty clock is the system's again.
    void clock() {
        const Day::Clock before = Day::setClock([] { return QDate(2030, 1, 31); });
        QCOMPARE(Day::today(), Day(2030, 1, 31));
        QCOMPARE(Day::today().addDays(1).toString(), QString("2030-02-01"));
        Day::setClock(before);
        QCOMPARE(Day::today().date(), QDate::currentDate());
    }

    // Bound as its text, a day compares in SQL as the stored days do; no day binds NULL; the
    // forms a database returns read back as the day.
    void database() {
        QTemporaryDir dir;
        Connection c(QStringLiteral("day-test"));
        c.openSqlite(dir.filePath(QStringLiteral("t.db")));
        c.exec(QStringLiteral("create table t (d text)"));
        for (const Day& d : {Day(2024, 1, 9), Day(2024, 1, 10), Day()}) c.exec(QStringLiteral("insert into t values (?)"), {QVariant::fromValue(d)});
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from t where d is null")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("select d from t where d<? order by d"), {QVariant::fromValue(Day(2024, 1, 10))}).toString(),
                 QString("2024-01-09"));
        QCOMPARE(Day::fromDb(c.scalar(QStringLiteral("select max(d) from t"))), Day(2024, 1, 10));
        QCOMPARE(asText(QVariant::fromValue(Day(2024, 1, 9))), QString("2024-01-09"));

        QCOMPARE(Day::fromDb(QStringLiteral("2024-01-09 00:00:00.000")), Day(2024, 1, 9));  // SQL Server datetime
        QCOMPARE(Day::fromDb(QDateTime(QDate(2024, 1, 9), QTime(23, 59))), Day(2024, 1, 9));
        QVERIFY(Day::fromDb(QVariant()).isNull());
        QVERIFY(Day::fromDb(QStringLiteral("9.1.2024")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestDay)
#include "test_day.moc"
