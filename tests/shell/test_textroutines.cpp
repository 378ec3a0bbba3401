/*
 * Checks the text helpers: ISBN to EAN-13 conversion, pinyin initials of GBK text, TBast's split
 * and quote characters, and filling a combo box from a named dictionary table.
 */
#include <QComboBox>
#include <QTest>
#include <stdexcept>

#include "core/App.h"
#include "core/Bast.h"
#include "core/Session.h"
#include "core/rules/TextRoutines.h"
#include "shell/DlgKit.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

class TestTextRoutines : public QObject {
    Q_OBJECT
private slots:
    void isbn_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // A 10-digit ISBN loses its hyphens and its own check digit, gains the 978 prefix and gets
        // a newly computed EAN-13 check digit.
        QTest::newRow("isbn10 hyphenated") << "7-5600-1234-X" << "9787560012346";
        QTest::newRow("isbn13 hyphenated") << "978-7-5600-1234-5" << "9787560012345";
        // 978711111116: weighted sum divisible by 10 gives check digit 0, never 10.
        QTest::newRow("check digit zero") << "7-1111-1116-X" << "9787111111160";
        // Thirteen digits are returned as they are. Lengths other than 10 or 13 digits come back
        // unchanged, hyphens included.
        QTest::newRow("isbn13 digits only stays") << "9787560012345" << "9787560012345";
        QTest::newRow("other length unchanged") << "7-5600-1234" << "7-5600-1234";
        QTest::newRow("empty") << "" << "";
    }
    void isbn() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(IsbnToEan13(in), out);
    }
    // A letter among the digits throws std::invalid_argument instead of returning text.
    void isbnRefusesLetters() { QVERIFY_THROWS_EXCEPTION(std::invalid_argument, IsbnToEan13("7-56A0-1234-X")); }

    void pinyin_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("zhongguo") << "中国" << "ZG";
        // ASCII letters and digits pass through with their case; each hanzi becomes its capital
        // initial.
        QTest::newRow("mixed keeps ascii and case") << "abc中文123" << "abcZW123";
        QTest::newRow("full-width parenthesis dropped") << "（图书）" << "TS";
        QTest::newRow("empty") << "" << "";
        // 啊 is the first and 座 the last level-1 hanzi.
        QTest::newRow("table ends") << "啊座" << "AZ";
        // 丂 (GBK 8140) has a lead byte below 160: both bytes copied as they are.
        QTest::newRow("level-2 hanzi dropped") << "亍" << "";
        // The ASCII space between the words is kept.
        QTest::newRow("title") << "计算机 网络" << "JSJ WL";
    }
    void pinyin() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(PinyinInitials(in), out);
    }
    void pinyinBytes() {
        // A GBK character with a byte below 160 is copied byte by byte, each examined afresh.
        QCOMPARE(PinyinInitialsGbk(QByteArray("\x81\x40", 2)), QByteArray("\x81\x40", 2));
        // An odd trailing byte >= 160 with nothing after it is copied.
        QCOMPARE(PinyinInitialsGbk(QByteArray("a\xB0", 2)), QByteArray("a\xB0", 2));
        // gbkLength counts GBK bytes: 1 for A and 2 for 中, so 3.
        QCOMPARE(gbkLength("A中"), 3);
    }

    void split_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QStringList>("out");
        QTest::newRow("node caption") << "A1*计算机" << QStringList{"A1", "计算机"};
        QTest::newRow("no delimiter") << "abc" << QStringList{"abc"};
        // Empty pieces at either end are kept, but empty input gives an empty list, not one empty
        // string.
        QTest::newRow("trailing") << "a*" << QStringList{"a", ""};
        QTest::newRow("leading") << "*a" << QStringList{"", "a"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void split() {
        QFETCH(QString, in);
        QFETCH(QStringList, out);
        QCOMPARE(TBast::Split(in, QLatin1Char('*')), out);
    }
    void bastQuotes() {
        TBast b;
        // A new TBast reports # as its date quote; after setDBObject(pMSSQL) the string quote is a
        // single quote.
        QCOMPARE(b.dateQuote(), QString("#"));
        b.setDBObject(TBast::pMSSQL);
        QCOMPARE(b.stringQuote(), QString("'"));
    }

    void dictionaryCombo() {
        TestHome home;
        home.createDm();
        QComboBox c;
        c.addItem("old");
        dlgkit::fillFromDictionary(&c, app::session().connection(), "存放位置");
        // Filling replaces the old item even when the dictionary table has no rows.
        QCOMPARE(c.count(), 0);  // empty dictionary leaves the drop-down empty
        app::session().connection().exec("insert into [存放位置] ([存放位置]) values (?)", {"一号架"});
        app::session().connection().exec("insert into [存放位置] ([存放位置]) values (?)", {"二号架"});
        c.setEditText("kept");
        dlgkit::fillFromDictionary(&c, app::session().connection(), "存放位置");
        QCOMPARE(c.count(), 2);
        QCOMPARE(c.itemText(0), QString("一号架"));
        // Only the nine dictionaries are accepted as names.
        QVERIFY_THROWS_EXCEPTION(DbError, dlgkit::fillFromDictionary(&c, app::session().connection(), "管理员"));
        QVERIFY_THROWS_EXCEPTION(DbError, dlgkit::fillFromDictionary(&c, app::session().connection(), "存放位置] ; drop table [书籍资料"));
    }
};

QTEST_MAIN(TestTextRoutines)
#include "test_textroutines.moc"
