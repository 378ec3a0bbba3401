/*
 * Drives the book list window Tfrmbook through its toolbar buttons and popup-menu entries,
 * checking table rows, the book numbers the list holds and the messages shown. Each test calls
 * createDm on its own TestHome before any helper touches db(). Question answers come from
 * home.messages.answers in order, and every message shown is recorded for comparison. Window
 * handlers go in through the registry: a ModalRunner for dialogs, a booklinks::Queries stub for
 * the loan lookup. cleanup resets the runner and destroys leftover windows after each slot, so no
 * handler or window outlives its test.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "catalogue/windows/bookDlg.h"
#include "shell/ListGrid.h"
#include "catalogue/windows/bookTjDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

// Every row gets the bytes "cover" in bookimage, so the delete test can check that the cover goes
// to 书籍注销. The defaults are one copy, one on the shelf, state 在馆 and an empty ISBN.
void add(const QString& number, const QString& title, const QString& state = "在馆", int total = 1, int left = 1,
         const QString& isbn = {}) {
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[在馆状态],[藏书总量],[馆内剩余],[标准ISBN],[bookimage]) "
              "values (?,?,?,?,?,?,?)",
              {number, title, state, total, left, isbn, QByteArray("cover")});
}

// The table name and condition are pasted into the statement, so callers pass fixed test text;
// varying values go through p.
int count(const QString& table, const QString& where = "1=1", const Params& p = {}) {
    return db().scalar("select count(*) from [" + table + "] where " + where, p).toInt();
}

QStringList numbersShown(Tfrmbook& w) {
    QStringList out;
    // Reads the list's ADOQuery1 data set directly, in its row order, so the result shows what the
    // window has loaded after its own reloads.
    const DataSet* ds = child<DataSet>(w, "ADOQuery1");
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, ds->fieldIndex("书籍编号")).toString();
    return out;
}

// Matches the action's whole text, brackets included. With no match, QFAIL marks the test failed
// and returns from this helper only; the calling slot carries on.
void trigger(QMenu* m, const QString& text) {
    for (QAction* a : m->actions())
        if (a->text() == text) return a->trigger();
    QFAIL(qPrintable("no menu entry " + text));
}

// Moves the list's current row, which the delete and popup commands act on. A failed locate is
// recorded the same way as in trigger.
void selectRow(Tfrmbook& w, const QString& number) { QVERIFY(child<DataSet>(w, "ADOQuery1")->locate("书籍编号", number)); }

}  // namespace

class TestBookListCommands : public QObject {
    Q_OBJECT

private slots:
    // Runs after every slot, including failed ones, so a dialog handler set in one test cannot
    // answer dialogs of the next.
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // 删除书籍 moves the whole row (cover too, also in counts-only mode) into the register with
    // 书库中删除; a lent book asks first, under either way of counting copies; No keeps it.
    void deleteAsksAndMovesTheRow() {
        // questions is the exact sequence of texts expected for one click on SpeedButton17.
        struct Case {
            int oneToOne;
            QString statsMode, state;
            int total, left;
            QStringList questions;
        };
        const QString sure = "是否确定继续删除图书：《书》？", lent = "此书已经被借出！是否继续删除？";
        // The statsMode values are passed to the settings as they stand. Only oneToOne, the state
        // and the two counters decide whether the lent question comes first.
        const Case cases[] = {
            {1, "52716", "在馆", 3, 1, {sure}},        // counters ignored with one row per copy
            {1, "52716", "借出", 1, 1, {lent, sure}},
            {0, "52716", "在馆", 3, 2, {lent, sure}},  // a copy out
            {0, "0", "借出", 2, 2, {sure}},            // the state ignored with counted copies
        };
        for (const Case& c : cases) {
            // A fresh home per case keeps 书籍注销 at exactly one row when it is read below.
            TestHome home;
            home.createDm();
            app::session().logIn("馆员乙", Rights::all());
            app::settings().valuesForTest().OneToOne = c.oneToOne;
            app::settings().valuesForTest().StatisticsMode = c.statsMode;
            add("D1", "书", c.state, c.total, c.left);
            add("D2", "别的书");
            Tfrmbook w;
            w.show();
            selectRow(w, "D1");
            // No to the last question: nothing moves.
            home.messages.answers = QList<bool>(c.questions.size() - 1, true) << false;
            child<QToolButton>(w, "SpeedButton17")->click();
            QCOMPARE(home.messages.texts(), c.questions);
            QVERIFY(home.messages.shown.last().warningIcon);
            QCOMPARE(count("书籍资料"), 2);
            home.messages.clear();
            selectRow(w, "D1");
            child<QToolButton>(w, "SpeedButton17")->click();
            QCOMPARE(home.messages.texts(), c.questions);
            QCOMPARE(count("书籍资料", "[书籍编号]='D1'"), 0);
            // The moved row keeps the operator, today's date as yyyy-MM-dd text, the cover bytes
            // and the case's 藏书总量.
            const QVector<Row> r = db().rows("select [注销原因],[操作员],[注销日期],[bookimage],[藏书总量] from [书籍注销]");
            QCOMPARE(r.size(), 1);
            QCOMPARE(r[0][0].toString(), QString("书库中删除"));
            QCOMPARE(r[0][1].toString(), QString("馆员乙"));
            QCOMPARE(r[0][2].toString(), QDate::currentDate().toString("yyyy-MM-dd"));
            QCOMPARE(r[0][3].toByteArray(), QByteArray("cover"));
            QCOMPARE(r[0][4].toInt(), c.total);
            QCOMPARE(numbersShown(w), QStringList{"D2"});
        }
    }

    // The marks: 选中查询结果 marks the condition's books (not with an empty condition) and shows
    // the marked ones; 删除选中 asks twice and moves every marked book; 取消所有选中 clears.
    void marksAndDeleteMarked() {
        TestHome home;
        home.createDm();
        // These titles hold a quote, a double hyphen and a closing bracket, so the searches below
        // run with text that would break a statement built by concatenation.
        add("M1", "数据'结构");
        add("M2", "数据--库");
        add("M3", "编译]原理");
        Tfrmbook w;
        w.show();
        // SpeedButton2 marks the condition's books. With the empty condition left by 显示全部 it marks
        // none.
        child<QToolButton>(w, "SpeedButton2")->click();  // after 显示全部: nothing happens
        QCOMPARE(count("书籍选中"), 0);

        // The quick search already marks its hits; clear them and mark through the condition.
        child<QRadioButton>(w, "RadioButton3")->setChecked(true);
        child<QLineEdit>(w, "Edit1")->setText("数据");
        QTest::keyClick(child<QLineEdit>(w, "Edit1"), Qt::Key_Return);
        // SpeedButton3 clears every mark and shows all three books again.
        child<QToolButton>(w, "SpeedButton3")->click();
        QCOMPARE(count("书籍选中"), 0);
        QCOMPARE(numbersShown(w).size(), 3);  // 显示全部 after clearing
        child<QLineEdit>(w, "Edit1")->setText("--");
        QTest::keyClick(child<QLineEdit>(w, "Edit1"), Qt::Key_Return);
        child<QToolButton>(w, "SpeedButton3")->click();
        child<QLineEdit>(w, "Edit1")->setText("'结构");
        QTest::keyClick(child<QLineEdit>(w, "Edit1"), Qt::Key_Return);  // marks M1, condition M1
        // Removing the marks the search made means the count of 1 below can only come from
        // SpeedButton2 marking the condition's book itself.
        db().exec("delete from [书籍选中]");
        child<QToolButton>(w, "SpeedButton2")->click();
        QCOMPARE(numbersShown(w), QStringList{"M1"});
        QCOMPARE(count("书籍选中"), 1);

        trigger(child<QMenu>(w, "PopupMenu2"), "【选中全部记录】");
        QCOMPARE(count("书籍选中"), 3);
        // Unmarks M2 through its ID, leaving M1 and M3 marked for the filter and the batch delete.
        db().exec("delete from [书籍选中] where [ID] in (select [ID] from [书籍资料] where [书籍编号]='M2')");
        trigger(child<QMenu>(w, "PopupMenu2"), "【只显示选中记录】");
        QCOMPARE(numbersShown(w), (QStringList{"M1", "M3"}));

        home.messages.clear();
        // Yes to the warning and No to the stop question: nothing is deleted, as the count of 3
        // shows.
        home.messages.answers = {true, false};
        child<QToolButton>(w, "SpeedButton18")->click();
        QCOMPARE(home.messages.iconsAndTexts(), (QStringList{"warning: 您已经选中【2】记录！是否确定批量删除所选中的记录？",
                                                              "stop: 您已经选中【2】记录！请再次确认是否批量删除所选中的记录？"}));
        QCOMPARE(count("书籍资料"), 3);
        home.messages.clear();
        // With the answers cleared, both questions pass. M1 and M3 move to 书籍注销 and only M2 stays
        // listed.
        child<QToolButton>(w, "SpeedButton18")->click();
        QCOMPARE(count("书籍资料"), 1);
        QCOMPARE(count("书籍注销", "[注销原因]='书库中删除'"), 2);
        QCOMPARE(count("书籍选中"), 0);  // the deleted books' marks went with them
        QCOMPARE(numbersShown(w), QStringList{"M2"});

        trigger(child<QMenu>(w, "PopupMenu2"), "【选中全部记录】");
        trigger(child<QMenu>(w, "PopupMenu2"), "【选中全部记录】");  // marks no book twice
        QCOMPARE(count("书籍选中"), 1);
        // The 选中 column shows √ for a marked row and stays empty once the mark is cleared.
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->cellText(0, "选中"), QString("√"));
        trigger(child<QMenu>(w, "PopupMenu2"), "【把选中记录变为不选中】");
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->cellText(0, "选中"), QString());
        home.messages.clear();
        child<QToolButton>(w, "SpeedButton18")->click();
        // With no marks, the command shows only this notice and asks nothing.
        QCOMPARE(home.messages.texts(), QStringList{"未选中记录！"});
    }

    // The batches work on the whole table: 拼音 from the trimmed title; ISBN-13 only for values
    // holding "-", a 13-digit value and one that is no ISBN left as they were.
    void batchPinyinAndIsbn() {
        TestHome home;
        home.createDm();
        // P1's title has spaces around it, P2's title is empty, P3 is a hyphenated 13-digit ISBN,
        // and P4 has a letter inside its digits.
        add("P1", " 数据结构 ", "在馆", 1, 1, "7-5600-1234-X");
        add("P2", "", "在馆", 1, 1, "9787560012341");
        add("P3", "C语言", "在馆", 1, 1, "978-7-302-12345-6");
        add("P4", "书", "在馆", 1, 1, "7-56A0-1234-X");
        db().exec("update [书籍资料] set [拼音]='old' where [书籍编号]='P2'");
        Tfrmbook w;
        w.show();
        // The first run is declined, so P1 keeps an empty 拼音. The second run, with the answers
        // cleared, fills it from the trimmed title.
        home.messages.answers = {false};
        trigger(child<QMenu>(w, "PopupMenu2"), "【批量获取书籍名称拼音简码】");
        QCOMPARE(db().scalar("select [拼音] from [书籍资料] where [书籍编号]='P1'").toString(), QString());
        trigger(child<QMenu>(w, "PopupMenu2"), "【批量获取书籍名称拼音简码】");
        QCOMPARE(db().scalar("select [拼音] from [书籍资料] where [书籍编号]='P1'").toString(), PinyinInitials("数据结构"));
        QCOMPARE(db().scalar("select [拼音] from [书籍资料] where [书籍编号]='P2'").toString(), QString("old"));
        QCOMPARE(db().scalar("select [拼音] from [书籍资料] where [书籍编号]='P3'").toString(), PinyinInitials("C语言"));

        home.messages.clear();
        trigger(child<QMenu>(w, "PopupMenu2"), "【批量修改ISBN为标准13位】");
        QCOMPARE(home.messages.shown.first().text, QString("是否确定执行【批量修改ISBN为13位】？"));
        auto isbn = [](const char* n) { return db().scalar("select [标准ISBN] from [书籍资料] where [书籍编号]=?", {n}).toString(); };
        // P1's hyphenated ten-digit value becomes 13 digits. P2 has no hyphen and is left alone.
        // P3 only loses its hyphens. P4 is kept and listed in the final message.
        QCOMPARE(isbn("P1"), IsbnToEan13("7-5600-1234-X"));
        QCOMPARE(isbn("P1").size(), 13);
        QCOMPARE(isbn("P2"), QString("9787560012341"));
        QCOMPARE(isbn("P3"), QString("9787302123456"));
        QCOMPARE(isbn("P4"), QString("7-56A0-1234-X"));
        QVERIFY(home.messages.last().startsWith("以下ISBN不是有效的ISBN，没有修改：\n7-56A0-1234-X"));
    }

    // 查询借阅者: "此书正在馆内！" only when no copy is out; 统计汇总 counts the list's condition.
    void popUpEntries() {
        TestHome home;
        home.createDm();
        add("Q1", "甲", "在馆", 3, 2);
        add("Q2", "乙", "在馆", 3, 3);
        add("Q3", "丙", "借出", 1, 0);
        QString opened;
        // Records the number passed to openLoans in place of opening a loan window. It is
        // registered before the window is built.
        struct Loans : booklinks::Queries {
            QString& opened;
            explicit Loans(QString& o) : opened(o) {}
            void openLoans(const QString& n) override { opened = n; }
            void openReturns(const QString&) override {}
        };
        registry::set<booklinks::Queries>(std::make_shared<Loans>(opened));
        Tfrmbook w;
        w.show();
        struct Case {
            int oneToOne;
            const char* number;
            bool onShelf;
        };
        // With counted copies (0), Q1 has 2 of 3 on the shelf, so a copy is out and its loans
        // open; Q2 has 3 of 3, so it is on the shelf. With one row per copy (1), only the state
        // counts: Q1 is 在馆 despite its counters, and Q3 is 借出.
        const Case cases[] = {{0, "Q1", false}, {0, "Q2", true}, {1, "Q1", true}, {1, "Q3", false}};
        for (const Case& c : cases) {
            app::settings().valuesForTest().OneToOne = c.oneToOne;
            selectRow(w, c.number);
            home.messages.clear();
            opened.clear();
            trigger(child<QMenu>(w, "PopupMenu1"), "查询借阅者");
            QCOMPARE(home.messages.texts(), c.onShelf ? QStringList{"此书正在馆内！"} : QStringList{});
            QCOMPARE(opened, c.onShelf ? QString() : QString(c.number));
        }
        registry::set<booklinks::Queries>(nullptr);

        // Narrows the list's condition to Q3 before 统计汇总, so the dialog's count of 1 reflects that
        // condition and not the whole table.
        child<QLineEdit>(w, "Edit1")->setText("Q3");
        child<QRadioButton>(w, "RadioButton1")->setChecked(true);
        child<QCheckBox>(w, "CheckBox1")->setChecked(false);
        QTest::keyClick(child<QLineEdit>(w, "Edit1"), Qt::Key_Return);
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* tj = qobject_cast<TfrmbookTj*>(d);
            QVERIFY(tj);
            // A QVERIFY or QCOMPARE failing inside this lambda returns from the lambda only; the
            // failure is still recorded.
            tj->BitBtn1Click();
            QCOMPARE(child<QLabel>(*tj, "Label2")->text(), QString("1"));
        }));
        trigger(child<QMenu>(w, "PopupMenu1"), "统计汇总");
    }
};

QTEST_MAIN(TestBookListCommands)
#include "test_booklistcommands.moc"
