/*
 * Tests Money, an amount kept as whole cents. They cover strict parsing of typed text and rounded
 * parsing, text in a chosen number of places, arithmetic that throws DbError instead of wrapping,
 * behaviour inside a QVariant, and the round trip through database values for the SQLite and SQL
 * Server dialects. Each data-driven slot pairs a `_data` table with a body that fetches its
 * columns by name and compares. No state is shared between slots.
 */
#include <QTest>
#include <functional>
#include <limits>

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Money.h"

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // The rows set the typed rules: an optional sign with blanks around it, ASCII digits only, at
    // most two decimals, and a point that may lead or trail. The range ends below 1,000,000,000
    // yuan, so "-999999999.99" is the lowest accepted (-99999999999 cents) and "1000000000" is
    // refused.
    void parse_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qlonglong>("cents");
        QTest::newRow("whole") << "12" << true << 1200LL;
        QTest::newRow("one decimal") << "12.5" << true << 1250LL;
        QTest::newRow("blanks and sign") << "  -0.05 " << true << -5LL;
        QTest::newRow("leading point") << ".5" << true << 50LL;
        QTest::newRow("trailing point") << "7." << true << 700LL;
        QTest::newRow("three decimals refused") << "0.125" << false << 0LL;
        QTest::newRow("unit refused") << "12元" << false << 0LL;
        QTest::newRow("empty") << "" << false << 0LL;
        QTest::newRow("sign only") << "-" << false << 0LL;
        QTest::newRow("full-width digits refused") << "１２" << false << 0LL;
        QTest::newRow("sql refused") << "-5 or 1=1" << false << 0LL;
        QTest::newRow("largest typed") << "-999999999.99" << true << -99999999999LL;
        QTest::newRow("beyond the typed range") << "1000000000" << false << 0LL;
        QTest::newRow("a wrapping rate") << "9000000000000000" << false << 0LL;
    }
    void parse() {
        QFETCH(QString, in);
        QFETCH(bool, ok);
        QFETCH(qlonglong, cents);
        // `parse` gives an empty optional on refusal, and the cents column of refused rows is
        // never read.
        const auto m = Money::parse(in);
        QCOMPARE(m.has_value(), ok);
        if (ok) QCOMPARE(m->cents(), cents);
    }

    // Arithmetic that leaves the range of cents is refused with a message, never wrapped.
    void overflowRefused() {
        const qint64 most = std::numeric_limits<qint64>::max(), least = std::numeric_limits<qint64>::min();
        // Each lambda should overflow qint64 cents. For example, 900,000,000,000,000,000 × 30 is
        // 2.7e19, past about 9.22e18. `most / 10` yuan is about 9.2e19 cents. `(most / 2 + 1) * 2`
        // is `most + 1`. `-least` has no positive counterpart.
        const std::function<Money()> sums[] = {
            [&] { return Money::perDay(Money::fromCents(900'000'000'000'000'000), 30); },
            [&] { return Money::fromCents(most) + Money::fromCents(1); },
            [&] { return Money::fromCents(least) - Money::fromCents(1); },
            [&] { return -Money::fromCents(least); },
            [&] { return Money::fromCents(most / 2 + 1) * 2; },
            [&] { Money m = Money::fromCents(most); m += Money::fromCents(most); return m; },
            [&] { return Money::fromYuan(most / 10); },
        };
        for (const auto& sum : sums) {
            try {
                // A sum that returns fails the test and prints the value it produced; any
                // exception other than DbError propagates.
                const Money wrapped = sum();
                QFAIL(qPrintable("not refused: " + wrapped.toString()));
            } catch (const DbError& e) {
                QCOMPARE(e.message(), QString("金额超出范围，无法计算！"));
            }
        }
        // A product that fits is still computed exactly: the limit times 36,500 days is expected
        // not to throw.
        QCOMPARE(Money::perDay(Money::fromCents(Money::kTypedLimitCents), 36500).cents(), Money::kTypedLimitCents * 36500);
    }

    void roundedAndText() {
        // Rounding is half away from zero at the third decimal: 0.125 gives 13 cents, -0.125 gives
        // -13, and 25.804 gives 25.80.
        QCOMPARE(Money::parseRounded("0.125")->cents(), 13LL);
        QCOMPARE(Money::parseRounded("-0.125")->cents(), -13LL);
        QCOMPARE(Money::parseRounded("25.804")->toString(), QString("25.80"));
        QCOMPARE(Money::fromCents(-3000).toString(), QString("-30.00"));
        QCOMPARE(Money().toString(), QString("0.00"));
        QCOMPARE(Money::fromCents(5).toYuanText(), QString("￥ 0.05"));
        // A rate of 0.1 a day over 3 days is 0.30, not a float artefact.
        QCOMPARE(Money::perDay(*Money::parse("0.1"), 3).toString(), QString("0.30"));
    }

    // `toString(decimals)` rounds half away from zero. For example, 2550 cents is 25.50, giving
    // "26"; 2585 at one place is 25.85, giving "25.9". -4 cents at one place rounds to zero and
    // loses its minus sign.
    void roundedPlaces_data() {
        QTest::addColumn<qlonglong>("cents");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole, half up") << 2550LL << 0 << "26";
        QTest::newRow("whole, below half") << 2549LL << 0 << "25";
        QTest::newRow("whole, negative half away from zero") << -2550LL << 0 << "-26";
        QTest::newRow("one place") << 2585LL << 1 << "25.9";
        QTest::newRow("rounds to zero without a sign") << -4LL << 1 << "0.0";
        QTest::newRow("more places add zeros") << -2580LL << 3 << "-25.800";
    }
    void roundedPlaces() {
        QFETCH(qlonglong, cents);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Money::fromCents(cents).toString(decimals), text);
    }

    // Fields read generically (asText, toDouble, sorting of loaded rows) see the amount.
    void inAVariant() {
        const QVariant a = QVariant::fromValue(*Money::parse("25.8"));
        const QVariant b = QVariant::fromValue(*Money::parse("100"));
        QVERIFY(isMoney(a));
        QCOMPARE(asText(a), QString("25.80"));
        QCOMPARE(a.toString(), QString("25.80"));
        QCOMPARE(a.toDouble(), 25.8);
        // Compared as text, "100.00" would sort before "25.80"; the variant compares amounts.
        QVERIFY(QVariant::compare(a, b) == QPartialOrdering::Less);  // 25.80 < 100.00, not by text
        QCOMPARE(a, QVariant::fromValue(Money::fromCents(2580)));
    }

    void database() {
        // Each dialect must read back what it wrote. A null reads as zero, and a floating 25.8
        // from SQL Server reads as exactly 2580 cents.
        const Dialect lite(Dialect::Kind::SQLite), ms(Dialect::Kind::SqlServer);
        const Money m = *Money::parse("1234567.89");
        QCOMPARE(Money::fromDb(m.toDb(lite), lite), m);
        QCOMPARE(Money::fromDb(m.toDb(ms), ms), m);
        QCOMPARE(Money::fromDb(QVariant(), lite), Money());
        QCOMPARE(Money::fromDb(QVariant(25.8), ms).cents(), 2580LL);
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "test_money.moc"
