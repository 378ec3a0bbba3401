/*
 * Checks that books move between the catalogue table and the withdrawal register, and back,
 * through the look-up dialog, the register window and the store functions called directly. Each
 * slot builds a fresh TestHome and data manager, seeds rows with the helpers below, then drives
 * widgets found by object name. It checks the message boxes that TestHome records and the rows
 * left in the database. Dialogs opened modally are answered by a ModalRunner set in the registry.
 * cleanup clears that runner and destroys all windows after every slot, so neither carries into
 * the next.
 */
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "catalogue/CatalogueEntries.h"
#include "catalogue/storage/BookCommandStore.h"
#include "catalogue/storage/WithdrawalStore.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "catalogue/windows/bookZxDlg.h"
#include "catalogue/windows/bookZxManDlg.h"
#include "core/App.h"
#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Day.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/yulan2Dlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

// Every helper reaches the database through dm's connection, which is why each slot calls createDm
// before it uses any helper.
const Connection& db() { return dm->ADOConnection1; }
// The restore writes the current day into 入库时间, and it reads back equal to this yyyy-MM-dd string;
// the checks in the restore tests compare against it.
QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// A book with every column filled, as a catalogue holds it; returns its ID.
int addFullBook(const QString& number, const QString& title = "数据结构", const QString& state = "借出") {
    // The insert is built from withdrawalstore::bookColumns, the same list copiedColumns reads
    // back, so the fixture fills exactly the columns a move copies.
    QStringList cols;
    Params values;
    for (const QString& c : withdrawalstore::bookColumns()) {
        cols << "[" + c + "]";
        // Numbers, money, counters, state and date get typed values. The image gets bytes with an
        // embedded zero, and the explicit length of 10 keeps the bytes after it. Every other
        // column gets its own name joined to the book number, for example 中图分类·B'1--], so no two
        // text columns hold the same value and a swapped column shows up in the comparison.
        if (c == "书籍编号") values << number;
        else if (c == "书籍名称") values << title;
        else if (c == "书籍价格") values << QVariant::fromValue(Money::fromCents(12345678));
        else if (c == "藏书总量") values << 3;
        else if (c == "馆内剩余") values << 2;
        else if (c == "借出次数") values << 7;
        else if (c == "收藏次数") values << 4;
        else if (c == "在馆状态") values << state;
        else if (c == "入库时间") values << "2020-01-02";
        else if (c == "bookimage") values << QByteArray("\xFF\xD8\x00picture", 10);
        else values << c + "·" + number;
    }
    // One placeholder per column, so every value is bound and none is spliced into the SQL text.
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << "?";
    // insert returns the new row's ID, which the callers keep to tell the old row from the
    // restored one.
    return db().insert("insert into [书籍资料] (" + cols.join(",") + ") values (" + marks.join(",") + ")", values).toInt();
}

// Only five columns are filled. 在馆状态 and the pair 藏书总量/馆内剩余 are what the lent question and the
// restore look at.
void addBook(const QString& number, const QString& title, const QString& state, int total, int remaining) {
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[在馆状态],[藏书总量],[馆内剩余]) values (?,?,?,?,?)",
              {number, title, state, total, remaining});
}

// The copied columns of one row, by name.
QVariantMap copiedColumns(const QString& table, const QString& number) {
    // Reads the same column list that addFullBook writes, in the same order.
    QStringList cols;
    for (const QString& c : withdrawalstore::bookColumns()) cols << "[" + c + "]";
    const QVector<Row> rows = db().rows("select " + cols.join(",") + " from [" + table + "] where [书籍编号]=?", {number});
    QVariantMap m;
    // An empty map comes back when no row or several rows match, so a comparison fails instead of
    // quietly using one of them.
    if (rows.size() != 1) return m;
    // Keys are the bare column names, matched to cols by index, so the map can be compared with
    // the snapshot taken from the other table.
    for (int i = 0; i < cols.size(); ++i) m.insert(withdrawalstore::bookColumns()[i], rows[0][i]);
    return m;
}

// The table name goes into the SQL text, while the number is bound. Numbers holding quotes, such
// as B'1--], are therefore counted as typed.
int count(const QString& table, const QString& number) {
    return db().scalar("select count(*) from [" + table + "] where [书籍编号]=?", {number}).toInt();
}

// The look-up runs when Return is pressed in Edit1, not while typing, so setting the text alone
// finds nothing.
void lookUp(TfrmbookZx& w, const QString& number) {
    child<QLineEdit>(w, "Edit1")->setText(number);
    QTest::keyClick(child<QLineEdit>(w, "Edit1"), Qt::Key_Return);
}

// Withdraws directly through the store with a fixed day and the operator admin. The ID is looked
// up by number, so the book must be on the shelf.
void withdrawFromRegister(const QString& number, const QString& reason) {
    withdrawalstore::withdraw(db(), db().scalar("select [ID] from [书籍资料] where [书籍编号]=?", {number}).toInt(),
                          {Day(2026, 5, 1), reason, {}, "admin"});
}

QToolButton* tool(QWidget& w, const char* name) { return child<QToolButton>(w, name); }

}  // namespace

// QTest runs these private slots in the order they are declared, and runs cleanup after each one.
class TestWithdrawal : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // The runner is cleared first, because a runner left set may capture locals of the slot
        // that has just ended.
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // The row moves into the register with every column, then back with 入库时间 today and
    // 在馆, its counters as they were, and the register row gone.
    void withdrawAndRestoreMoveTheRow() {
        TestHome home;
        home.createDm();
        // 馆员甲 is the operator that the withdrawal records; this value is checked in the register
        // row below.
        app::session().logIn("馆员甲", Rights::all());
        // The number holds a quote, a double dash and a bracket, and it must come through look-up,
        // move and restore unchanged.
        const int oldId = addFullBook("B'1--]");
        // A snapshot of every copied column, compared against the register row and again after the
        // restore.
        const QVariantMap before = copiedColumns("书籍资料", "B'1--]");

        TfrmbookZx w;
        w.show();
        // The date picker starts at today when the dialog is shown.
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate::currentDate());
        // Spaces around the number are ignored by the dialog's look-up, which still finds the
        // book.
        lookUp(w, "  B'1--]  ");
        QCOMPARE(home.messages.texts(), QStringList{"此书已经被借出！是否继续注销？"});  // 借出, answered Yes
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("数据结构"));
        // 12345678 cents are shown in the dialog as 123456.78, with no currency sign or grouping.
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QString("123456.78"));
        QCOMPARE(child<QLineEdit>(w, "Edit7")->text(), QString("中图分类·B'1--]"));
        // A date, a reason holding quotes and dashes, and a two-line memo; each must come back
        // unchanged in the register row.
        child<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2026, 12, 1));
        child<QLineEdit>(w, "Edit11")->setText("破损 'x' --");
        child<QPlainTextEdit>(w, "Memo1")->setPlainText("第二行\n备注");
        home.messages.clear();
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), (QStringList{"是否确定注销当前书籍？", "书籍注销成功！"}));
        // The confirmation carries the warning icon, while the success message is of the
        // Information kind.
        QVERIFY(home.messages.shown.first().warningIcon);
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Information);
        QVERIFY(child<QLineEdit>(w, "Edit1")->text().isEmpty());
        QVERIFY(child<QLineEdit>(w, "Edit2")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(w, "Edit11")->text(), QString("破损 'x' --"));  // kept for the next book

        // The shelf row is gone, and the register holds every copied column equal to the snapshot,
        // image bytes included.
        QCOMPARE(count("书籍资料", "B'1--]"), 0);
        QCOMPARE(copiedColumns("书籍注销", "B'1--]"), before);
        const QVector<Row> note =
            db().rows("select [注销日期],[注销原因],[备注],[操作员] from [书籍注销] where [书籍编号]=?", {"B'1--]"});
        // The date is stored as yyyy-MM-dd text, and the operator comes from the session rather
        // than from the dialog.
        QCOMPARE(note[0], (Row{"2026-12-01", "破损 'x' --", "第二行\n备注", "馆员甲"}));

        TfrmBookZxMan man;
        man.setManagement(true);
        man.show();
        // In management mode the register lists the one row that was withdrawn.
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 1);
        home.messages.clear();
        // ToolButton2 restores the register's current row after a confirmation.
        tool(man, "ToolButton2")->click();
        QCOMPARE(home.messages.texts(), (QStringList{"是否确定把当前书籍上架？", "书籍上架成功！"}));
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 0);
        QCOMPARE(count("书籍注销", "B'1--]"), 0);
        // Only 入库时间 and 在馆状态 may differ after the restore; 藏书总量 3, 馆内剩余 2, 借出次数 7 and the rest
        // come back as snapshotted.
        QVariantMap expected = before;
        expected["入库时间"] = today();
        expected["在馆状态"] = "在馆";
        QCOMPARE(copiedColumns("书籍资料", "B'1--]"), expected);
        const QVector<Row> back = db().rows("select [ID],[选中] from [书籍资料] where [书籍编号]=?", {"B'1--]"});
        // The restore inserts a fresh row, so the ID changes, and 选中 starts at 0.
        QVERIFY(back[0][0].toInt() != oldId);
        QCOMPARE(back[0][1].toInt(), 0);
    }

    // Lent: by 在馆状态 with one row per copy, by the counters with counted copies. No clears
    // the dialog and withdraws nothing.
    void lentQuestionUnderBothRules() {
        // oneToOne is the OneToOne setting, state and the counters describe the book, and asks
        // says whether the lent question appears.
        struct Case {
            int oneToOne;
            const char* state;
            int total, remaining;
            bool asks;
        };
        // With one row per copy, any state other than 在馆 asks, including 不可借. With counted copies
        // the state is ignored: 借出 with 5 of 5 left does not ask, while 在馆 with 4 of 5 left does.
        const Case cases[] = {
            {1, "在馆", 5, 4, false}, {1, "借出", 1, 1, true}, {1, "不可借", 1, 1, true},
            {0, "借出", 5, 5, false}, {0, "在馆", 5, 4, true},
        };
        TestHome home;
        home.createDm();
        // One dialog serves every case; it is hidden after each case and shown again for the next.
        TfrmbookZx w;
        int n = 0;
        for (const Case& c : cases) {
            // L1 to L5, so each case looks up its own book.
            const QString number = QString("L%1").arg(++n);
            addBook(number, "书" + number, c.state, c.total, c.remaining);
            // The rule is set before the look-up, which reads it at that moment.
            app::settings().valuesForTest().OneToOne = c.oneToOne;
            w.show();
            home.messages.clear();
            // The lent question, when it is asked, is answered No.
            home.messages.answers = {false};
            lookUp(w, number);
            // A failure label such as "0 在馆 4/5" names the case.
            const QString what = QString("%1 %2 %3/%4").arg(c.oneToOne).arg(c.state).arg(c.remaining).arg(c.total);
            QVERIFY2(home.messages.texts() == (c.asks ? QStringList{"此书已经被借出！是否继续注销？"} : QStringList{}), qPrintable(what));
            // shownBook is nonzero exactly when the look-up kept a book on display.
            QVERIFY2((w.shownBook() != 0) == !c.asks, qPrintable(what));
            QCOMPARE(child<QLineEdit>(w, "Edit1")->text().isEmpty(), c.asks);
            QCOMPARE(child<QLineEdit>(w, "Edit2")->text().isEmpty(), c.asks);
            if (c.asks) {
                home.messages.clear();
                // After a No, 确定 finds no book shown and refuses.
                child<QPushButton>(w, "BitBtn1")->click();
                QCOMPARE(home.messages.texts(), QStringList{"请查找要注销的书籍！"});
            }
            // No case withdraws anything: the book stays on the shelf.
            QCOMPARE(count("书籍资料", number), 1);
            w.hide();
        }
    }

    // Refusals of the dialog: an unknown number, no book shown, No to the confirmation.
    void dialogRefusals() {
        TestHome home;
        home.createDm();
        addBook("A1", "甲", "在馆", 1, 1);
        addBook("A2", "乙", "在馆", 1, 1);
        TfrmbookZx w;
        w.show();
        // 查找 picks a book and looks it up; a cancelled pick leaves the book shown.
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* picker = qobject_cast<TfrmSelBookLd*>(d);
            QVERIFY(picker);
            picker->dataSet()->locate("书籍编号", "A2");
            picker->findChild<QToolButton*>("SpeedButton1")->click();
        }));
        // BitBtn5 opens the picker modally through the registered runner.
        child<QPushButton>(w, "BitBtn5")->click();
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString("A2"));
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("乙"));
        // A rejected pick changes nothing, and 乙 stays shown.
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) { d->reject(); }));
        child<QPushButton>(w, "BitBtn5")->click();
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("乙"));
        // Cleared so that the later clicks open no dialog through the picker lambda.
        registry::set<windows::ModalRunner>(nullptr);
        db().exec("delete from [书籍资料] where [书籍编号]='A2'");

        lookUp(w, "A1");
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("甲"));
        // The number box takes scans: when the focus comes back the number is selected, so the
        // next scan replaces it.
        w.activateWindow();
        // Focus only moves inside an active window, so the test waits for activation before moving
        // focus away from Edit1 and back.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        child<QLineEdit>(w, "Edit11")->setFocus();
        child<QLineEdit>(w, "Edit1")->setFocus();
        QCOMPARE(child<QLineEdit>(w, "Edit1")->selectedText(), QString("A1"));
        // This text matches no book number as typed, so the dialog reports not found, clears the
        // boxes and shows no book.
        lookUp(w, "A1' or '1'='1");
        QCOMPARE(home.messages.texts(), QStringList{"没有找到该书籍编号！"});
        QVERIFY(child<QLineEdit>(w, "Edit2")->text().isEmpty());
        QCOMPARE(w.shownBook(), 0);
        home.messages.clear();
        // 确定 with no book shown gives only the request to look one up.
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList{"请查找要注销的书籍！"});

        // The lower-case a1 finds A1.
        lookUp(w, "a1");  // numbers ignore case
        home.messages.clear();
        // No to the confirmation leaves the book on the shelf and still shown.
        home.messages.answers = {false};
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList{"是否确定注销当前书籍？"});
        QCOMPARE(count("书籍资料", "A1"), 1);
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("甲"));  // still shown

        // Removed elsewhere between look-up and 确定: nothing is written.
        db().exec("delete from [书籍资料]");
        home.messages.clear();
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), (QStringList{"是否确定注销当前书籍？", "没有找到该书籍编号！"}));
        QCOMPARE(db().scalar("select count(*) from [书籍注销]").toInt(), 0);

        // Shown again: every box cleared, the date today.
        child<QLineEdit>(w, "Edit11")->setText("旧");
        child<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2001, 1, 1));
        w.hide();
        w.show();
        QVERIFY(child<QLineEdit>(w, "Edit11")->text().isEmpty());
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate::currentDate());
    }

    // A move is one transaction: when its second half fails, the first is undone.
    void aFailedMoveLeavesTheRowWhereItWas() {
        TestHome home;
        home.createDm();
        const int id = addFullBook("T1");
        // The trigger aborts any delete from the shelf table, so the move fails after its copy
        // into the register; the copy must be rolled back.
        db().exec("create trigger [keep] before delete on [书籍资料] begin select raise(abort, 'kept'); end");
        // The failure reaches the caller as a DbError rather than as a return value.
        QVERIFY_THROWS_EXCEPTION(DbError, withdrawalstore::withdraw(db(), id, {Day(2026, 1, 1), "r", {}, "x"}));
        QCOMPARE(count("书籍资料", "T1"), 1);
        QCOMPARE(count("书籍注销", "T1"), 0);
        // An ID that matches no book returns 0 and throws nothing.
        QCOMPARE(withdrawalstore::withdraw(db(), id + 100, {Day(2026, 1, 1), "r", {}, "x"}), 0);  // no such book

        db().exec("drop trigger [keep]");
        // A register ID greater than 0 means the move succeeded.
        const int reg = withdrawalstore::withdraw(db(), id, {Day(2026, 1, 1), "r", {}, "x"});
        QVERIFY(reg > 0);
        // The restore is now blocked at deleting its register row, so its insert on the shelf must
        // be undone.
        db().exec("create trigger [keep] before delete on [书籍注销] begin select raise(abort, 'kept'); end");
        QVERIFY_THROWS_EXCEPTION(DbError, withdrawalstore::restore(db(), reg, Day::today(), 1));
        QCOMPARE(count("书籍资料", "T1"), 0);
        QCOMPARE(count("书籍注销", "T1"), 1);
    }

    // A lent book withdrawn keeps its loans pointing at its ID; put back (alone or in a batch)
    // it takes them with it and says it is lent, under both rules; a book without loans comes
    // back as it went.
    void openLoansFollowTheBook() {
        struct Case {
            int oneToOne;
            bool batch;
            int loans;
            QString state;   // 在馆状态 when withdrawn → after the restore
            // 藏书总量 is 3 in every case.
            int remaining;   // 馆内剩余 when withdrawn (藏书总量 3)
            QString stateBack;
            int remainingBack;
        };
        // With counted copies, open loans decide 馆内剩余 on the way back: from 3, two loans give 1
        // and four give 0, never a negative number. Without loans it stays at 2. With one row per
        // copy the state follows the loans: 借出 stays 借出 with a loan and becomes 在馆 without one.
        const Case cases[] = {
            {1, false, 1, "借出", 1, "借出", 1},
            {1, true, 1, "借出", 1, "借出", 1},
            {1, false, 0, "借出", 1, "在馆", 1},
            {0, false, 2, "在馆", 3, "在馆", 1},
            {0, true, 4, "在馆", 3, "在馆", 0},
            {0, false, 0, "在馆", 2, "在馆", 2},
        };
        for (const Case& c : cases) {
            // A fresh home per case, so every case starts with empty tables.
            TestHome home;
            home.createDm();
            addBook("B1", "书一", c.state, 3, c.remaining);
            const int oldId = db().scalar("select [ID] from [书籍资料] where [书籍编号]='B1'").toInt();
            // Each loan points at the book through 书籍索引, which holds the old ID.
            for (int i = 0; i < c.loans; ++i)
                db().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期]) values (?,?,'2026-12-01','2026-12-31')",
                          {QString("R%1").arg(i), oldId});
            const int reg = withdrawalstore::withdraw(db(), oldId, {Day(2026, 12, 2), "r", {}, "x"});
            QVERIFY(reg > 0);
            // Withdrawing leaves the loans in place, still on the old ID.
            QCOMPARE(db().scalar("select count(*) from [书籍借阅清单] where [书籍索引]=?", {oldId}).toInt(), c.loans);
            // The batch path is given a list of one register ID and must report one restored.
            if (c.batch) QCOMPARE(withdrawalstore::restoreAll(db(), {reg}, Day::today(), c.oneToOne).restored, 1);
            else QCOMPARE(withdrawalstore::restore(db(), reg, Day::today(), c.oneToOne).outcome, withdrawalstore::Outcome::Restored);
            const Row back = db().rows("select [ID],[在馆状态],[馆内剩余] from [书籍资料] where [书籍编号]='B1'").value(0);
            // After the restore the loans point at the new ID.
            QCOMPARE(db().scalar("select count(*) from [书籍借阅清单] where [书籍索引]=?", {back[0]}).toInt(), c.loans);
            QCOMPARE(back[1].toString(), c.stateBack);
            QCOMPARE(back[2].toInt(), c.remainingBack);
        }
    }

    // 批量上架 restores the rows shown and removes their register rows; a number already on
    // the shelf stops the batch with nothing restored, as it stops a single restore.
    void batchRestore() {
        TestHome home;
        home.createDm();
        for (const QString n : {"C1", "C2", "C3"}) {
            // C3 is titled 其他, so the title search below shows only C1 and C2.
            addBook(n, n == "C3" ? "其他" : "数据结构" + n, "借出", 2, 1);
            withdrawFromRegister(n, "旧");
        }
        TfrmBookZxMan man;
        // In query mode only an operator who may withdraw books puts them back.
        Rights queryOnly;
        // 系统查询 alone does not allow withdrawing, so in query mode 批量上架 is hidden and a click on it
        // shows nothing.
        queryOnly.grant("系统查询");
        app::session().logIn("查询员", queryOnly);
        man.setManagement(false);
        man.show();
        QVERIFY(!tool(man, "ToolButton3")->isVisibleTo(&man));
        tool(man, "ToolButton3")->click();
        QVERIFY(home.messages.shown.isEmpty());
        // setManagement reads the rights again, so after the new login the button becomes visible.
        app::session().logIn("馆员", Rights::all());
        man.setManagement(false);
        QVERIFY(tool(man, "ToolButton3")->isVisibleTo(&man));
        child<QLineEdit>(man, "Edit1")->setText("数据结构");
        QTest::keyClick(child<QLineEdit>(man, "Edit1"), Qt::Key_Return);
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 2);

        // C2 was catalogued again meanwhile: nothing is restored.
        addBook("c2", "新书", "在馆", 1, 1);
        home.messages.clear();
        tool(man, "ToolButton3")->click();
        QCOMPARE(home.messages.texts().size(), 2);
        QCOMPARE(home.messages.texts()[0], QString("是否确定把当前显示的所有书籍都上架吗？"));
        QVERIFY(home.messages.texts()[1].startsWith("书籍编号【C2】已经存在！"));
        // C1 is not restored either: the batch stops with every register row still there.
        QCOMPARE(count("书籍资料", "C1"), 0);
        QCOMPARE(db().scalar("select count(*) from [书籍注销]").toInt(), 3);
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 2);

        // A single restore of C2 is refused the same way and keeps its register row.
        child<DataSet>(man, "ADOQuery1")->locate("书籍编号", "C2");
        home.messages.clear();
        man.setManagement(true);
        tool(man, "ToolButton2")->click();
        // The single restore ends in a message of the Error kind.
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Error);
        QCOMPARE(count("书籍注销", "C2"), 1);

        db().exec("delete from [书籍资料] where [书籍编号]='c2'");
        home.messages.clear();
        // With c2 gone, the batch restores the two shown rows, and only the confirmation appears.
        tool(man, "ToolButton3")->click();
        QCOMPARE(home.messages.texts(), QStringList{"是否确定把当前显示的所有书籍都上架吗？"});  // no box after it
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 0);
        const QVector<Row> back = db().rows("select [书籍编号],[入库时间],[在馆状态],[馆内剩余],[藏书总量] from [书籍资料] order by [书籍编号]");
        // Each book comes back 在馆 with today as 入库时间 and its counters 1 of 2 as they were when
        // withdrawn.
        QCOMPARE(back, (QVector<Row>{{"C1", today(), "在馆", 1, 2}, {"C2", today(), "在馆", 1, 2}}));
        // C3 was not shown, so it stays in the register.
        QCOMPARE(db().rows("select [书籍编号] from [书籍注销]"), QVector<Row>{{"C3"}});
    }

    // A move announces its books when it commits, a batch once for all of them; a batch that
    // stops announces nothing.
    void movesAnnounceTheirBooks() {
        TestHome home;
        home.createDm();
        for (const QString n : {"M1", "M2", "M3"}) addBook(n, "书" + n, "在馆", 1, 1);
        // M1 and M2 are marked in 书籍选中; M3 is not.
        db().exec("insert into [书籍选中] ([ID]) select [ID] from [书籍资料] where [书籍编号]<>'M3'");
        const QVector<Row> marked = db().rows("select [ID] from [书籍选中] order by [ID]");
        QVector<changes::Change> heard;
        // context owns the connection, which is dropped when it goes out of scope at the end of
        // the slot.
        QObject context;
        QObject::connect(&db().changes(), &ChangeNotifier::changed, &context, [&](const changes::Change& c) { heard << c; });
        auto ids = [](const QVector<Row>& rows) {
            QVector<qint64> out;
            for (const Row& r : rows) out << r[0].toLongLong();
            return out;
        };

        // withdrawMarked moves the marked books and announces a single Removed change carrying
        // their old IDs in ID order.
        bookcommandstore::withdrawMarked(db(), {Day(2026, 3, 1), "书库中删除", {}, "admin"});
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].action, changes::Action::Removed);
        QCOMPARE(heard[0].ids, ids(marked));

        QVector<int> registered;
        // The register IDs in number order, M1 then M2.
        for (const Row& r : db().rows("select [ID] from [书籍注销] order by [书籍编号]")) registered << r[0].toInt();
        addBook("m2", "又一本", "在馆", 1, 1);  // the number is on the shelf again: the batch stops
        heard.clear();
        // The lower-case m2 on the shelf stops the batch as NumberTaken, and nothing is announced.
        QCOMPARE(withdrawalstore::restoreAll(db(), registered, Day::today(), 1).outcome, withdrawalstore::Outcome::NumberTaken);
        QVERIFY(heard.isEmpty());
        db().exec("delete from [书籍资料] where [书籍编号]='m2'");
        // The retry announces one Added change with the new IDs, again in number order.
        withdrawalstore::restoreAll(db(), registered, Day::today(), 1);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].action, changes::Action::Added);
        QCOMPARE(heard[0].ids, ids(db().rows("select [ID] from [书籍资料] where [书籍编号]<>'M3' order by [书籍编号]")));
    }

    // The register's list commands: quick search, deletes, advanced search, print; query mode.
    void registerCommands() {
        TestHome home;
        home.createDm();
        TfrmBookZxMan man;
        man.setManagement(true);
        man.show();
        home.messages.clear();
        // Restore, batch restore and both deletes on an empty register ask nothing and show
        // nothing.
        for (const char* b : {"ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5"}) tool(man, b)->click();
        QVERIFY(home.messages.shown.isEmpty());  // an empty register asks nothing

        for (const QString n : {"D1", "D2", "D'3"}) {
            // D2 differs from the others in title and reason, so every search below picks a
            // distinct set.
            addBook(n, n == "D2" ? "操作系统" : "编译原理 " + n, "在馆", 1, 1);
            withdrawFromRegister(n, n == "D2" ? "丢失" : "破损");
        }
        // ToolButton7 reloads the register, which now lists the three rows.
        tool(man, "ToolButton7")->click();
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 3);
        auto* grid = child<ListGrid>(man, "DBGridEh1");
        // Column 2 is headed ISBN; the footer shows 合计 under the number and the row count 3 under
        // the title.
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("ISBN"));
        QCOMPARE(grid->footerText("书籍编号"), QString("合计"));
        QCOMPARE(grid->footerText("书籍名称"), QString("3"));

        struct Search { QString text; QStringList numbers; };
        // An exact number match is tried first, then a part of the title. The leading space in "
        // D2" is kept, so that search finds nothing.
        const Search searches[] = {
            {"D2", {"D2"}},                  // the number first
            {"编译", {"D1", "D'3"}},          // else a part of the title
            {"D'3", {"D'3"}},
            {" D2", {}},                     // as typed
        };
        for (const Search& s : searches) {
            child<QLineEdit>(man, "Edit1")->setText(s.text);
            tool(man, "SpeedButton1")->click();
            QStringList got;
            // Every number in the result is collected and sorted, so the comparison does not
            // depend on row order.
            for (int r = 0; r < child<DataSet>(man, "ADOQuery1")->recordCount(); ++r) got << child<DataSet>(man, "ADOQuery1")->valueAt(r, child<DataSet>(man, "ADOQuery1")->fieldIndex("书籍编号")).toString();
            got.sort();
            QStringList want = s.numbers;
            want.sort();
            QVERIFY2(got == want, qPrintable(s.text + ": " + got.join(",")));
        }
        home.messages.clear();
        // Text made only of spaces is refused with a prompt.
        child<QLineEdit>(man, "Edit1")->setText("   ");
        tool(man, "SpeedButton1")->click();
        QCOMPARE(home.messages.texts(), QStringList{"请输入书籍编号或书籍名称！"});

        // 高级查询 over the register's columns.
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* f = qobject_cast<TfrmFind*>(d);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), QString("书籍注销查询"));
            child<QComboBox>(*f, "ComboBox1")->setCurrentText("注销原因");
            child<QComboBox>(*f, "ComboBox2")->setCurrentText("=");
            child<QLineEdit>(*f, "Edit1")->setText("丢失");
            child<QPushButton>(*f, "BitBtn3")->click();
            child<QPushButton>(*f, "BitBtn1")->click();
        }));
        tool(man, "ToolButton6")->click();
        // Only D2 has the reason 丢失.
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 1);
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->text("书籍编号"), QString("D2"));

        // 删除记录 deletes the register row only; 删除全部 empties the table whatever is shown.
        home.messages.clear();
        // Deleting the current row, D2, removes it from the register and puts nothing back on the
        // shelf.
        tool(man, "ToolButton4")->click();
        QCOMPARE(home.messages.texts(), QStringList{"是否确定删除当前记录？"});
        QCOMPARE(count("书籍注销", "D2"), 0);
        QCOMPARE(count("书籍资料", "D2"), 0);
        child<QLineEdit>(man, "Edit1")->setText("D1");
        tool(man, "SpeedButton1")->click();
        home.messages.clear();
        // No to 删除全部 keeps both remaining rows.
        home.messages.answers = {false};
        tool(man, "ToolButton5")->click();
        QCOMPARE(db().scalar("select count(*) from [书籍注销]").toInt(), 2);
        home.messages.clear();
        // Yes empties the whole table, including D'3, which was not shown.
        tool(man, "ToolButton5")->click();
        QCOMPARE(home.messages.texts(), (QStringList{"是否确定删除全部记录？", "删除全部记录成功！"}));
        QCOMPARE(db().scalar("select count(*) from [书籍注销]").toInt(), 0);
        QCOMPARE(child<DataSet>(man, "ADOQuery1")->recordCount(), 0);

        // Query mode: the management commands hidden, the grid read-only.
        addBook("E1", "甲", "在馆", 1, 1);
        withdrawFromRegister("E1", "r");
        man.setManagement(false);
        man.hide();
        // Hiding and showing again applies query mode to a window already open.
        man.show();
        for (const char* b : {"ToolButton1", "ToolButton2", "ToolButton4", "ToolButton5"})
            QVERIFY2(!tool(man, b)->isVisibleTo(&man), b);
        // The reason column is editable only in management mode, while the number column is never
        // editable.
        const QModelIndex reason = grid->model()->index(0, grid->dataModel()->columnOf("注销原因"));
        QVERIFY(!(grid->model()->flags(reason) & Qt::ItemIsEditable));
        man.setManagement(true);
        QVERIFY(grid->model()->flags(reason) & Qt::ItemIsEditable);
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));  // 书籍编号
        // The edit goes into the model only; clicking ToolButton7 writes it to the table before
        // reloading.
        QVERIFY(grid->model()->setData(reason, "改过的原因"));
        tool(man, "ToolButton7")->click();  // a command writes the change first
        QCOMPARE(db().scalar("select [注销原因] from [书籍注销]").toString(), QString("改过的原因"));

        QString title;
        // The print runner records the document's title instead of showing the preview.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* p = qobject_cast<TfrmYulan2*>(d);
            QVERIFY(p);
            title = static_cast<GridPrintDocument*>(p->document())->title();
        }));
        tool(man, "ToolButton10")->click();
        QCOMPARE(title, QString("书籍注销报表"));
    }

    // The main window's entries open the windows in their modes.
    void entriesOpenTheWindows() {
        TestHome home;
        home.createDm();
        // The entries must be registered before entries::open can find them by name.
        catalogue::registerEntries();
        QList<QDialog*> opened;
        // Every opened dialog is only collected, so the four entries open in turn without
        // blocking.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) { opened << d; }));
        for (const char* e : {"actBookZx", "actBookZxMan", "actBookZxFind", "actBookZL"}) QVERIFY(entries::open(e));
        QCOMPARE(opened.size(), 4);
        QVERIFY(qobject_cast<TfrmbookZx*>(opened[0]));
        auto* man = qobject_cast<TfrmBookZxMan*>(opened[1]);
        // Both register entries give the same window, and the later query entry leaves it in query
        // mode.
        QVERIFY(man && opened[2] == man);
        QVERIFY(!man->isManagement());  // the last opening was the query
        // The register window opens maximized.
        QVERIFY(man->windowState() & Qt::WindowMaximized);
        QCOMPARE(opened[3]->windowTitle(), QString("书籍分类统计"));
    }
};

QTEST_MAIN(TestWithdrawal)
#include "test_withdrawal.moc"
