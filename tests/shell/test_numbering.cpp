/*
 * Tests Numbering, which builds a number from a prefix, a zero-padded counter and a suffix whose
 * total width comes from per-kind columns of 系统信息 (book, periodical, reader). They also test
 * TfrmSetNumLength, the window that edits those twelve values. The static `make` is checked alone.
 * Every other slot builds a fresh TestHome with `createDm` and works through
 * `app::session().connection()` or extra named connections opened on the same SQLite file.
 * Together these cover peeking versus taking, rollback, two connections drawing at once, refused
 * rules, and the window's checks, key filters and save.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QValidator>
#include <QTest>
#include <thread>

#include "core/App.h"
#include "core/AppPaths.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/rules/Numbering.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/setNumLengthDlg.h"
#include "support/TestHome.h"

class TestNumbering : public QObject {
    Q_OBJECT

    static void setRule(const QString& width, const QString& prefix, const QString& suffix, const QString& value) {
        app::session().connection().exec(QStringLiteral("update [系统信息] set [编号宽度]=?,[前置字符]=?,[后置字符]=?,[编号值]=?"),
                                {width, prefix, suffix, value});
    }

private slots:
    void make_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // The width covers the prefix and suffix too: "A"+"Z" with width 6 leaves 4 digits, giving
        // A0001Z. A Chinese character counts two, so 图 with width 6 also leaves 4. When the
        // counter has more digits than the room left, it is kept whole rather than cut.
        QTest::newRow("example") << "A" << qint64(1) << "Z" << 6 << "A0001Z";
        QTest::newRow("prefix only") << "TS" << qint64(15) << "" << 8 << "TS000015";
        QTest::newRow("never cut") << "TS" << qint64(1234) << "" << 3 << "TS1234";
        QTest::newRow("chinese counts two") << "图" << qint64(5) << "" << 6 << "图0005";
        QTest::newRow("reader") << "DZ" << qint64(37) << "" << 8 << "DZ000037";
        QTest::newRow("width 1 bare") << "" << qint64(7) << "" << 1 << "7";
        QTest::newRow("counter longer than width") << "" << qint64(123) << "" << 2 << "123";
    }
    void make() {
        QFETCH(QString, prefix);
        QFETCH(qint64, counter);
        QFETCH(QString, suffix);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(Numbering::make(prefix, counter, suffix, width), expected);
        QCOMPARE(Numbering::pad(13, 5), QString("00013"));
    }

    void kindsUseTheirOwnColumns() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // Gives the three kinds different rules in one row, so that any mix-up between their
        // columns shows in the numbers.
        c.exec("update [系统信息] set [编号宽度]=6,[前置字符]='B',[编号值]=3,[期刊编号宽度]=5,[期刊前置字符]='Q',"
               "[期刊后置字符]='K',[期刊编号值]=9,[读者编号宽度]=8,[读者前置字符]='DZ',[读者编号值]=37");
        Numbering books(c, Numbering::Kind::Book), serials(c, Numbering::Kind::Periodical),
            readers(c, Numbering::Kind::Reader);
        QCOMPARE(books.peek(), QString("B00003"));
        QCOMPARE(books.peek(), QString("B00003"));  // a proposal does not raise the counter
        // `take` returns the current number and raises the counter. Periodical width 5 minus Q and
        // K leaves 3 digits: 9 becomes Q009K, then 10 is proposed.
        QCOMPARE(serials.take(), QString("Q009K"));
        QCOMPARE(serials.peek(), QString("Q010K"));
        // `advance` raises the reader counter without returning a number: 37 becomes 38. The book
        // counter is untouched.
        readers.advance();
        QCOMPARE(readers.peek(), QString("DZ000038"));
        QCOMPARE(books.peek(), QString("B00003"));
        QCOMPARE(books.width(), 6);
    }

    void takeInCallersTransactionRollsBack() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        Numbering books(c, Numbering::Kind::Book);
        {
            // The Transaction goes out of scope uncommitted, so the counter raise made inside
            // `take` is rolled back with it.
            Transaction tx(c);
            QCOMPARE(books.take(), QString("00000001"));
        }  // not committed
        QCOMPARE(books.peek(), QString("00000001"));
    }

    // Two workstations (two connections on one file) drawing numbers at the same time.
    void concurrentDrawsNeverEqual() {
        TestHome home;
        home.createDm();
        const QString file = paths::file("excel/excel.cab");
        const int perThread = 40;
        QStringList got[2];
        // Each thread opens its own connection under a distinct name on the same file and writes
        // only to its own list, so the lists are read only after both joins.
        auto draw = [&](int t) {
            Connection c(QStringLiteral("draw-%1").arg(t));
            c.openSqlite(file);
            Numbering n(c, Numbering::Kind::Book);
            for (int i = 0; i < perThread; ++i) got[t] << n.take();
        };
        std::thread a(draw, 0), b(draw, 1);
        a.join();
        b.join();
        QSet<QString> all;
        for (const auto& l : got)
            for (const auto& n : l) all.insert(n);
        // 80 distinct numbers from 80 takes means no number was issued twice. The counter then
        // proposes 81 padded to 8 digits.
        QCOMPARE(all.size(), 2 * perThread);
        QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Book).peek(), Numbering::pad(2 * perThread + 1, 8));
    }

    void missingRowIsAnError() {
        TestHome home;
        home.createDm();
        // A rule wider than a number column is no rule: it is refused at once, never padded.
        setRule("100000001", "", "", "1");
        QVERIFY_THROWS_EXCEPTION(DbError, Numbering(app::session().connection(), Numbering::Kind::Book).peek());
        QVERIFY_THROWS_EXCEPTION(DbError, Numbering(app::session().connection(), Numbering::Kind::Book).take());
        QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Periodical).peek(), QString("00000001"));
        setRule("50", "", "", "1");
        QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Book).peek(), Numbering::pad(1, 50));
        // With no 系统信息 row at all, both calls throw rather than inventing a number.
        app::session().connection().exec("delete from [系统信息]");
        Numbering books(app::session().connection(), Numbering::Kind::Book);
        QVERIFY_THROWS_EXCEPTION(DbError, books.peek());
        QVERIFY_THROWS_EXCEPTION(DbError, books.take());
    }

    // Another workstation draws numbers while the rules window is open: saving a new prefix
    // must not put the counter back, or the next book would get a number already issued.
    void rulesWindowKeepsNumbersDrawnMeanwhile() {
        TestHome home;
        home.createDm();
        // The window is opened before the other connection draws 1 and 2. Saving the prefix must
        // keep the counter the other workstation raised meanwhile, so the next number is 3.
        TfrmSetNumLength w;
        w.show();
        {
            // This scope closes the second connection before the window saves.
            Connection other("workstation-2");
            other.openSqlite(paths::file("excel/excel.cab"));
            Numbering n(other, Numbering::Kind::Book);
            QCOMPARE(n.take(), QString("00000001"));
            QCOMPARE(n.take(), QString("00000002"));
        }
        w.findChild<QLineEdit*>("Edit2")->setText("TS");
        w.findChild<QPushButton*>("BitBtn1")->click();
        QCOMPARE(home.messages.last(), QString("保存成功！"));
        QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Book).peek(), QString("TS000003"));
    }

    // The rules window: checks in order, per kind, and the save.
    void windowChecks_data() {
        // Edits are grouped in fours per kind: width, prefix, suffix, value. Edits 1–4 are for
        // books, 5–8 for periodicals and 9–12 for readers.
        QTest::addColumn<int>("edit");  // 1-based edit to change
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("book width empty") << 1 << " " << "输入书籍编号宽度！" << "Edit1";
        QTest::newRow("book value empty") << 4 << "" << "输入书籍编号数值！" << "Edit4";
        // Numbers go into columns of 50 characters: a wider rule is refused like a missing one.
        QTest::newRow("book width 51") << 1 << "51" << "输入书籍编号宽度！" << "Edit1";
        QTest::newRow("periodical width of nine digits") << 5 << "100000001" << "输入期刊编号宽度！" << "Edit5";
        // With prefix A and suffix Z, width 2 leaves no digit and is too small, while width 3
        // leaves one and saves as A1Z. Three 图 count 6, which with Z exceeds width 6, so focus
        // goes to the width box.
        QTest::newRow("book width 2 with A and Z") << 1 << "2" << "书籍编号宽度太小！" << "Edit1";
        // A Chinese prefix kept in the row counts two, as in the numbers made from it.
        QTest::newRow("chinese prefix counts two") << 2 << "图图图" << "书籍编号宽度太小！" << "Edit1";
        QTest::newRow("periodical width empty") << 5 << "" << "输入期刊编号宽度！" << "Edit5";
        QTest::newRow("periodical value empty") << 8 << "" << "输入期刊编号数值！" << "Edit8";
        // The periodical rule has prefix Q, so width 1 leaves no digit. The reader rule has suffix
        // R, so width 0 is too small.
        QTest::newRow("periodical too small") << 5 << "1" << "期刊编号宽度太小！" << "Edit5";
        QTest::newRow("reader width empty") << 9 << "" << "输入读者编号宽度！" << "Edit9";
        QTest::newRow("reader value empty") << 12 << "" << "输入读者编号数值！" << "Edit12";
        QTest::newRow("reader too small") << 9 << "0" << "读者编号宽度太小！" << "Edit9";
        QTest::newRow("width 3 with A and Z") << 1 << "3" << "保存成功！" << "";
    }
    void windowChecks() {
        QFETCH(int, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestHome home;
        home.createDm();
        // Sets known affixes for all three kinds, so each row's expected message depends only on
        // the one edit it changes.
        setRule("6", "A", "Z", "1");
        app::session().connection().exec("update [系统信息] set [期刊前置字符]='Q',[读者后置字符]='R'");
        TfrmSetNumLength w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* e = w.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(edit));
        QCOMPARE(w.findChild<QLineEdit*>("Edit2")->text(), QString("A"));
        e->setText(text);
        w.findChild<QPushButton*>("BitBtn1")->click();
        // Exactly one message shows, so checking stops at the first fault.
        QCOMPARE(home.messages.texts(), QStringList{message});
        if (!focus.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget*>(focus));
            QVERIFY(w.isVisible());
            // On refusal, focus lands on the faulty edit, the window stays open, and nothing is
            // saved: the book rule still gives A0001Z.
            QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Book).peek(), QString("A0001Z"));
        } else {
            QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Book).peek(), QString("A1Z"));
            // On success, the periodical counter shows 7 digits after Q, so the save rewrote the
            // book rule and left the periodical rule in place.
            QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Periodical).peek(), QString("Q0000001"));
        }
    }

    void windowSavesAllTwelveAndFilters() {
        TestHome home;
        home.createDm();
        TfrmSetNumLength w;
        w.show();
        // The book rule is width 1 with no affixes and value 5, giving "5". The periodical rule is
        // width 7 with QK and value 10, giving QK00010. The reader rule is DZ, X, width 8 and
        // value 37, which leaves 5 digits: DZ00037X.
        const char* values[] = {"1", "", "", "5", "7", "QK", "", "10", "8", "DZ", "X", "37"};
        for (int i = 0; i < 12; ++i) w.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1))->setText(values[i]);
        // Key filters: digits only in widths and values, Latin letters only in the affixes.
        auto* width = w.findChild<QLineEdit*>("Edit1");
        // Typed after "1": the x and the minus are dropped, leaving "19". In the prefix, the digit
        // and the minus are dropped and the Latin b is kept.
        QTest::keyClicks(width, "x-9");
        QCOMPARE(width->text(), QString("19"));
        width->setText("1");
        auto* prefix = w.findChild<QLineEdit*>("Edit6");
        QTest::keyClicks(prefix, "1-b");
        QCOMPARE(prefix->text(), QString("QKb"));
        QString chinese = QStringLiteral("图");
        int pos = 0;
        QCOMPARE(prefix->validator()->validate(chinese, pos), QValidator::Invalid);
        prefix->setText("QK");
        w.findChild<QPushButton*>("BitBtn1")->click();
        QCOMPARE(home.messages.last(), QString("保存成功！"));
        QVERIFY(!w.isVisible());
        QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Book).peek(), QString("5"));
        QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Periodical).peek(), QString("QK00010"));
        QCOMPARE(Numbering(app::session().connection(), Numbering::Kind::Reader).peek(), QString("DZ00037X"));

        home.messages.clear();
        // The example box reads no saved values: its text holds 【A0001Z】 even though the book rule
        // is now width 1 with no affixes.
        w.findChild<QPushButton*>("BitBtn3")->click();
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].caption, QString("举例"));
        QVERIFY(home.messages.last().contains("【A0001Z】"));
    }
};

QTEST_MAIN(TestNumbering)
#include "test_numbering.moc"
