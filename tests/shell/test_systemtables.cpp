/*
 * Checks the system-table storage functions on a fresh test database: values written with each
 * write function come back through the matching read.
 */
#include <QTest>

#include "core/App.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/storage/SystemTableStore.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

// The single-row tables through their storage unit: what is written is read back, and the
// rules never touch the counters.
class TestSystemTables : public QObject {
    Q_OBJECT
private slots:
    void roundTrip() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // The text, with a quote and a trailing --, comes back exactly as written.
        systemtablestore::writeInfo(c, systemtablestore::InfoText::LibraryName, "第一中学图书馆 'A' --");
        QCOMPARE(systemtablestore::readInfo(c, systemtablestore::InfoText::LibraryName), QString("第一中学图书馆 'A' --"));

        // The counter is set to 57 first; reading 57 back after writeNumberRules shows the rules
        // leave it alone.
        c.exec("update [系统信息] set [编号值]=57");
        // Each entry is {width, prefix, suffix}. The first is read back as the Book rule and the
        // second as the Periodical rule.
        const systemtablestore::NumberRuleUpdate rules[3] = {{6, "B", ""}, {8, "QK", "X"}, {7, "DZ", ""}};
        systemtablestore::writeNumberRules(c, rules);
        const auto book = systemtablestore::readNumberRule(c, systemtablestore::NumberKind::Book);
        // Widths and counters are read back as text.
        QCOMPARE(book.width, QString("6"));
        QCOMPARE(book.prefix, QString("B"));
        QCOMPARE(book.counter, QString("57"));
        QCOMPARE(systemtablestore::readNumberRule(c, systemtablestore::NumberKind::Periodical).suffix, QString("X"));

        systemtablestore::ParameterUpdate p;
        p.validYears = 4;
        p.pageSize = 30;
        p.showOverdue = "是";
        p.kindColumns = "书籍名称,作者信息";
        p.oneToOne = 0;
        p.returnMode = 2;
        systemtablestore::writeParameters(c, p);
        const systemtablestore::Parameters back = systemtablestore::readParameters(c);
        QVERIFY(back.exists);
        QCOMPARE(back.validYears, QString("4"));
        QCOMPARE(back.pageSize, QString("30"));
        QCOMPARE(back.kindColumns, QString("书籍名称,作者信息"));
        QCOMPARE(back.returnMode, QString("2"));
        QCOMPARE(back.bookFine.toDouble(), 0.0);  // an existing row keeps its fines
    }

    // An empty table gets its row back, with counters that start at 1.
    void emptyTableGetsItsRow() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // With the row deleted, writeNumberRules inserts a new one whose Reader counter reads 1.
        // raiseCounter then reports success and moves the counter to 2.
        c.exec("delete from [系统信息]");
        const systemtablestore::NumberRuleUpdate rules[3] = {{8, "", ""}, {8, "", ""}, {8, "", ""}};
        systemtablestore::writeNumberRules(c, rules);
        QCOMPARE(systemtablestore::readNumberRule(c, systemtablestore::NumberKind::Reader).counter, QString("1"));
        QVERIFY(systemtablestore::raiseCounter(c, systemtablestore::NumberKind::Reader));
        QCOMPARE(systemtablestore::readNumberRule(c, systemtablestore::NumberKind::Reader).counter, QString("2"));
    }
};

QTEST_MAIN(TestSystemTables)
#include "test_systemtables.moc"
