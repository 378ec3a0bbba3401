/*
 * Checks the booknumbering rules against a fresh database. Numbers are built from the rule row of
 * 系统信息, and 种次号 counts distinct titles per class. callNumber, getJG and getFenleishu are pure text
 * rules. counter reads the raw counter so the tests can see when a number is used up. addBook
 * fixes publisher and author, so titles differ only by name, class and ISBN. init resets
 * KindColumns before every slot because getSshCountsTitles changes it.
 */
#include <QTest>

#include "catalogue/rules/BookNumbering.h"
#include "core/App.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using namespace booknumbering;

class TestBookNumbering : public QObject {
    Q_OBJECT

    static int counter() { return dm->ADOConnection1.scalar("select [编号值] from [系统信息]").toInt(); }

    // Pass QVariant() as isbn for a NULL ISBN, which makes a separate title under the default
    // columns.
    static void addBook(const QString& number, const QString& cls, const QString& title, const QVariant& isbn = "7-1") {
        dm->ADOConnection1.exec("insert into [书籍资料] ([书籍编号],[中图分类],[书籍名称],[出版社名],[作者信息],[标准ISBN]) "
                                "values (?,?,?,'人民文学出版社','鲁迅',?)",
                                {number, cls, title, isbn});
    }

private slots:
    void init() { app::settings().valuesForTest().KindColumns = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"); }

    // getNum reads the rule of 系统信息 each time; incNum and takeNum raise the one counter.
    void getNumFromTheRule_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QVariant>("suffix");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("expected");
        // The width covers prefix, digits and suffix: TS plus six digits is eight.
        QTest::newRow("padded, NULL suffix") << 8 << "TS" << QVariant() << 15 << "TS000015";
        QTest::newRow("never cut") << 3 << "TS" << QVariant("") << 1234 << "TS1234";
        // 图 takes two of the six places, leaving four digits. In the next row, A, four digits and
        // Z fill six.
        QTest::newRow("chinese prefix counts two") << 6 << "图" << QVariant("") << 5 << "图0005";
        QTest::newRow("suffix") << 6 << "A" << QVariant("Z") << 1 << "A0001Z";
    }
    void getNumFromTheRule() {
        QFETCH(int, width);
        QFETCH(QString, prefix);
        QFETCH(QVariant, suffix);
        QFETCH(int, start);
        QFETCH(QString, expected);
        TestHome home;
        home.createDm();
        const Connection& c = dm->ADOConnection1;
        // No where clause: the update writes every row of 系统信息.
        c.exec("update [系统信息] set [编号宽度]=?,[前置字符]=?,[后置字符]=?,[编号值]=?", {width, prefix, suffix, start});
        QCOMPARE(getNumLength(c), width);
        QCOMPARE(getNum(c), expected);
        QCOMPARE(getNum(c), expected);  // a proposal does not raise the counter
        {
            // tx is never committed, so leaving the block takes back the raise made by takeNum.
            Transaction tx(c);
            QCOMPARE(takeNum(c), expected);
        }  // the caller's action failed: the number is not used up
        QCOMPARE(counter(), start);
        QCOMPARE(takeNum(c), expected);
        // takeNum outside a transaction raises the counter once and incNum raises it again: start
        // + 2.
        incNum(c);
        QCOMPARE(counter(), start + 2);
    }

    void getNum2PadsNeverCuts() {
        // 13 is padded to five digits. 123 is longer than two and is kept whole.
        QCOMPARE(getNum2(13, 5), QString("00013"));
        QCOMPARE(getNum2(123, 2), QString("123"));
    }

    void brokenRuleIsAnError() {
        TestHome home;
        home.createDm();
        // A counter text that is not a number makes getNum throw DbError instead of returning a
        // number.
        dm->ADOConnection1.exec("update [系统信息] set [编号值]='abc'");
        QVERIFY_THROWS_EXCEPTION(DbError, getNum(dm->ADOConnection1));
    }

    // 种次号: titles of exactly this class, plus one; copies of a title count once.
    void getSshCountsTitles() {
        TestHome home;
        home.createDm();
        const Connection& c = dm->ADOConnection1;
        QCOMPARE(getSsh(c, "I247"), QString("1"));
        addBook("1", "I247", "呐喊");
        addBook("2", "I247", "呐喊");
        addBook("3", "I247", "呐喊");
        addBook("4", "I247", "彷徨");
        addBook("5", "I247.5", "故事新编");  // another class, though it starts alike
        addBook("6", "I247", "彷徨", QVariant());  // another title: no ISBN
        addBook("7", "I247", "彷徨", QVariant());  // its copy
        // Books 1–3 are one title (呐喊, same ISBN), 4 is another, and 6–7 share a NULL ISBN as a
        // third. That is 3 titles + 1 = 4. I247.5 has one title, giving 2, and lowercase i247
        // matches nothing, giving 1.
        QCOMPARE(getSsh(c, "I247"), QString("4"));
        QCOMPARE(getSsh(c, "I247.5"), QString("2"));
        QCOMPARE(getSsh(c, "i247"), QString("1"));  // the class number exactly

        // The title columns of the settings; a malformed list counts by the default ones.
        app::settings().valuesForTest().KindColumns = "书籍名称";
        // Counting by name alone leaves 呐喊 and 彷徨: 2 + 1 = 3.
        QCOMPARE(getSsh(c, "I247"), QString("3"));
        app::settings().valuesForTest().KindColumns = "书籍名称,[ID]) t; drop table [书籍资料]; --";
        QCOMPARE(getSsh(c, "I247"), QString("4"));
        QCOMPARE(getSsh(c, "I247", ""), QString("4"));

        // A class text is a value, never part of the statement.
        addBook("8", "I'2--", "朝花夕拾");
        // The quoted class matches its one book, giving 2. The text with or '1'='1 matches no
        // class, giving 1.
        QCOMPARE(getSsh(c, "I'2--"), QString("2"));
        QCOMPARE(getSsh(c, "I247' or '1'='1"), QString("1"));
    }

    void callNumberRule() { QCOMPARE(callNumber("I247", "3"), QString("I247/3")); }

    void getJGTakesDigitsAndPoints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("currency") << "CNY25.80" << "25.80";
        QTest::newRow("stops at comma") << "25.00,2册" << "25.00";
        // The first comma ends the number, so "1,200" gives only "1". In the full-width row, those
        // digits are skipped and ".00" is all that is left.
        QTest::newRow("thousands comma") << "1,200" << "1";
        QTest::newRow("stops at semicolon") << "￥18.5;精装" << "18.5";
        QTest::newRow("chinese skipped whole") << "定价：人民币32元" << "32";
        QTest::newRow("full-width digits are not digits") << "３２.00" << ".00";
        QTest::newRow("empty") << "" << "";
    }
    void getJGTakesDigitsAndPoints() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(getJG(text), expected);
    }

    void getFenleishuShortens_data() {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        // n counts characters after the leading letters. I + 247 and TP + 312 keep three; with 4
        // the point is the fourth character.
        QTest::newRow("one letter") << "I247.5" << 3 << "I247";
        QTest::newRow("two letters") << "TP312.8" << 3 << "TP312";
        QTest::newRow("point counts") << "I247.5" << 4 << "I247.";
        QTest::newRow("0 keeps it") << "I247.5" << 0 << "I247.5";
        QTest::newRow("one character") << "K" << 3 << "K";
        QTest::newRow("fewer than n") << "TP3" << 5 << "TP3";
        QTest::newRow("empty") << "" << 3 << "";
    }
    void getFenleishuShortens() {
        QFETCH(QString, cls);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QCOMPARE(getFenleishu(cls, digits), expected);
        // The one-argument form takes the count from the Fenleishu setting and must agree with the
        // explicit call.
        app::settings().valuesForTest().Fenleishu = digits;
        QCOMPARE(getFenleishu(cls), expected);
    }
};

QTEST_MAIN(TestBookNumbering)
#include "test_booknumbering.moc"
