// The return, renewal and lost-fine windows driven as a librarian drives them: keys, scans,
// ticks and the messages in their order.
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "circulation/CounterFixture.h"
#include "circulation/LoanFixture.h"
#include "circulation/ReturnEntries.h"
#include "circulation/windows/addfkDlg.h"
#include "circulation/windows/bookreturnDlg.h"
#include "circulation/windows/bookxulendDlg.h"
#include "circulation/windows/fkdlg.h"
#include "circulation/windows/readerCzDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "support/DrawnTexts.h"
#include "support/FindChild.h"
#include "support/FocusReturn.h"
#include "support/TestHome.h"

namespace {
// Every loan in init is dated relative to this fixed day, and openReturn and the renewal path pin
// the window's clock to it, so days held, days overdue and the charges come out the same on every
// run.
const QDate kToday(2026, 12, 14);
}

// Each test slot runs between init and cleanup on a fresh TestHome. It drives the return, renewal
// and fine windows through key clicks, scans and modal-dialog handlers, then checks both the
// widgets and the database rows.
class TestBookReturn : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }
    // A new CounterFixture is built on each call, always over the session's current connection, so
    // it follows a later logIn.
    CounterFixture fx() { return CounterFixture{c()}; }
    // Returns every message shown so far, in order. Tests compare the whole list or its tail, so
    // each message earlier in a test must still be counted.
    QStringList said() { return home->messages.texts(); }

    // These are the ids of B1–B4, filled in by init. They are used to place extra loans and to
    // query single rows.
    qint64 b1 = 0, b2 = 0, b3 = 0, b4 = 0;

    // The last two arguments pass through to insertLoan. In renewalWindow a loan made with 1, 1
    // reads back with 已经续借 = 1 and counts as exhausted.
    void loan(const QString& reader, qint64 bookId, const QDate& borrowed, const QDate& due, int allowed = 1, int made = 0) {
        insertLoan(c(), reader, bookId, borrowed, due, allowed, made);
    }
    // Counts the reader's open loan rows. A return or a write-off lowers it by one per book.
    int loans(const QString& reader) { return fx().count("select count(*) from [书籍借阅清单] where [读者索引]=?", {reader}); }
    // Counts the rows of the return record. Each book returned adds one, which tells a real return
    // from a row merely removed from the list.
    int history() { return fx().count("select count(*) from [书籍归还清单]"); }

    // Title, visible buttons and starting focus depend on the mode (0 reader then scans, 1 all
    // loans, 2 one-key), so ReturnMode and the clock must be set before the window opens.
    Tfrmbookreturn* openReturn(int mode) {
        app::settings().valuesForTest().ReturnMode = mode;
        Day::setClock([] { return kToday; });
        auto* w = windows::open<Tfrmbookreturn>({windows::Show::Modeless});
        // QVERIFY returns from the enclosing function and so needs a void one. Here a window that
        // fails to activate only warns, and the test's own checks then fail.
        if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
        return w;
    }
    static void type(QWidget* w, const char* box, const QString& text) { typeInto(*w, box, text); }
    static QStringList column(QTreeWidget* t, int col) {
        QStringList out;
        for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(col);
        return out;
    }
    // The totals read as fine, rent and their sum. With B1 and B2 ticked they are 3.00 + 15.50 =
    // 18.50.
    static QStringList totals(Tfrmbookreturn* w) { return {child<QLabel>(*w, "Label6")->text(), child<QLabel>(*w, "Label9")->text(), child<QLabel>(*w, "Label15")->text()}; }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        app::session().logIn("馆员甲", Rights::all());
        // Kept at 1 for every test, before any window opens.
        app::settings().valuesForTest().OneToOne = 1;
        // This student type sets the rates behind the charges checked later. B1's row works out to
        // rent 15.00 and fine 3.00, and B2 held one day adds 0.50 rent.
        fx().type("学生", 5, "30", 1, "0.5", "1");
        fx().reader("R1", "张三", "学生", "正常", "是", {}, "110101199001011234");
        fx().reader("R2", "李四", "学生");
        fx().reader("R9", "挂失者", "学生", "挂失");
        b1 = fx().book("B1", "书一", "借出");
        b2 = fx().book("B2", "书二", "借出");
        b3 = fx().book("B3", "书三", "借出");
        b4 = fx().book("B4", "书四", "借出");
        // B1 was borrowed 33 days ago and was due 30 days later, so it is 3 days overdue today; B2
        // was borrowed yesterday. R2 and the lost-card reader R9 each hold one book.
        const QDate l = kToday.addDays(-33);
        loan("R1", b1, l, l.addDays(30));
        loan("R1", b2, kToday.addDays(-1), kToday.addDays(29));
        loan("R2", b3, kToday.addDays(-10), kToday.addDays(20));
        loan("R9", b4, kToday.addDays(-3), kToday.addDays(27));
    }
    void cleanup() {
        // A dialog handler left in the registry would answer the next test's dialogs, so it is
        // cleared first. The clock is released only after every window is destroyed.
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
        delete home;
        home = nullptr;
        Day::setClock({});
    }

    // In the reader box of the return window (the modes that start at the reader; one-key
    // return starts at the book box) and of the renewal window, a scan after a refusal or after
    // a reader found replaces the number the box kept.
    void nextReaderScanReplacesTheNumber_data() {
        // A negative mode selects the renewal branch, because the return modes start at 0.
        QTest::addColumn<int>("returnMode");  // -1: the renewal window
        QTest::newRow("return, reader then scans") << 0;
        QTest::newRow("return, all loans") << 1;
        QTest::newRow("renewal") << -1;
    }
    void nextReaderScanReplacesTheNumber() {
        QFETCH(int, returnMode);
        QWidget* w = nullptr;
        if (returnMode >= 0) {
            w = openReturn(returnMode);
        } else {
            // The renewal window is opened directly, with the same pinned clock that openReturn
            // sets.
            Day::setClock([] { return kToday; });
            w = windows::open<Tfrmbookxulend>({windows::Show::Modeless});
            QVERIFY(QTest::qWaitForWindowActive(w));
        }
        auto* number = child<QLineEdit>(*w, "Edit1");
        QCOMPARE(QApplication::focusWidget(), number);
        scanIntoFocus(w, "R9");
        QCOMPARE(said(), QStringList({"该读者已经挂失！"}));
        // R2 is found silently. The refusal earlier left R9 in the box, so this scan must replace
        // that text.
        scanIntoFocus(w, "R2");
        // Focus is taken back into the box while it still holds R2, to check that a kept number is
        // replaced and not appended to.
        number->setFocus();
        scanIntoFocus(w, "R1");
        QCOMPARE(number->text(), QString("R1"));
        QCOMPARE(child<QLineEdit>(*w, "Edit2")->text(), QString("张三"));
        // Only the refusal was shown: finding R2 and R1 added no message.
        QCOMPARE(said().size(), 1);
    }

    // All loans listed: the rows, their charges and the totals; unticking lowers the totals,
    // 归还 returns the ticked rows only. The refusals in their order.
    void allLoansMode() {
        auto* w = openReturn(1);
        QCOMPARE(w->windowTitle(), QString("书籍归还-输入读者编号后显示出所有已借图书，点归还确认。"));
        QVERIFY(child<QToolButton>(*w, "SpeedButton6")->isVisible());
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit1"));
        QCOMPARE(totals(w), QStringList({"0.00", "0.00", "0.00"}));
        // F5 with both boxes empty is refused first.
        QTest::keyClick(w, Qt::Key_F5);
        type(w, "Edit1", "R404");
        type(w, "Edit1", "R9");
        type(w, "Edit1", "R1");
        QCOMPARE(said(), QStringList({"请先输入读者编号或书籍编号！", "没有找到该读者编号！", "该读者已经挂失！"}));
        QCOMPARE(child<QLineEdit>(*w, "Edit2")->text(), QString("张三"));
        QCOMPARE(child<QLineEdit>(*w, "Edit10")->text(), QString("2"));
        // Column 1 holds the book number, 6 the borrowing date, 8 to 11 the charge, and 10 reads
        // 未超期 for a loan not overdue.
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->columnCount(), 13);
        QCOMPARE(column(child<QTreeWidget>(*w, "ListView1"), 1), QStringList({"B1", "B2"}));
        const QTreeWidgetItem* overdue = child<QTreeWidget>(*w, "ListView1")->topLevelItem(0);
        QCOMPARE(overdue->checkState(0), Qt::Checked);
        QCOMPARE(overdue->text(6), kToday.addDays(-33).toString("yyyy-MM-dd"));
        QStringList charge;
        for (int col = 8; col <= 11; ++col) charge << overdue->text(col);
        // The charge of B1's row is the 30 of the reader type, rent 15.00, 3 overdue days and a
        // fine of 3.00.
        QCOMPARE(charge, QStringList({"30", "15.00", "3", "3.00"}));
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItem(1)->text(10), QString("未超期"));
        QCOMPARE(totals(w), QStringList({"3.00", "15.50", "18.50"}));
        child<QTreeWidget>(*w, "ListView1")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // Unticking B2 removes only its 0.50 rent, giving 15.00 and 18.00.
        QCOMPARE(totals(w), QStringList({"3.00", "15.00", "18.00"}));
        // After this button no row counts, so all three totals fall to 0.00, and the F5 that
        // follows is refused.
        child<QToolButton>(*w, "SpeedButton3")->click();
        QCOMPARE(totals(w), QStringList({"0.00", "0.00", "0.00"}));
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().last(), QString("请选中要归还的书籍！"));
        // Both rows are ticked again here, then B2 is unticked, leaving B1 alone ticked.
        child<QToolButton>(*w, "SpeedButton2")->click();
        child<QTreeWidget>(*w, "ListView1")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // The reader box typed over: the listed loans of R1 are the ones returned.
        child<QLineEdit>(*w, "Edit1")->setText("R2");
        // Only B1 goes back, although the box now reads R2. R2's loan stays and one return row is
        // written.
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().last(), QString("书籍归还成功！"));
        QCOMPARE(loans("R1"), 1);
        QCOMPARE(loans("R2"), 1);
        QCOMPARE(history(), 1);
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItemCount(), 0);
        QVERIFY(child<QLineEdit>(*w, "Edit1")->text().isEmpty());
        QCOMPARE(totals(w), QStringList({"0.00", "0.00", "0.00"}));
        // A book scan lists its borrower's loans; a reader without loans says so.
        type(w, "Edit7", "B3");
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("R2"));
        QCOMPARE(column(child<QTreeWidget>(*w, "ListView1"), 1), QStringList({"B3"}));
        // B1 was returned above, so it is no longer on loan.
        type(w, "Edit7", "B1");
        QCOMPARE(said().last(), QString("此书还没有借出！"));
        fx().reader("R3", "王五", "学生");
        type(w, "Edit1", "R3");
        QCOMPARE(said().last(), QString("该读者还未借阅书籍！"));
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItemCount(), 0);
    }

    // Reader first, then scans: a scan without a reader is refused, a second scan of one loan
    // is refused, a book the reader does not hold adds nothing; the totals go to the deposit
    // window for deduction.
    void readerThenScansMode() {
        auto* w = openReturn(0);
        QCOMPARE(w->windowTitle(), QString("书籍归还-先输入读者编号，在扫书籍条码，点归还确认"));
        // A scan before any reader is refused.
        type(w, "Edit7", "B1");
        QCOMPARE(said(), QStringList({"请先输入读者编号！"}));
        type(w, "Edit1", "R1");
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItemCount(), 0);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit7"));
        type(w, "Edit7", "B1");
        type(w, "Edit7", "B1");
        // B3 is R2's book, so nothing is added. It also adds no message, since the list below
        // holds just two.
        type(w, "Edit7", "B3");
        type(w, "Edit7", "B2");
        QCOMPARE(said(), QStringList({"请先输入读者编号！", "此书已经在归还列表中！"}));
        QCOMPARE(column(child<QTreeWidget>(*w, "ListView1"), 1), QStringList({"B1", "B2"}));
        // The totals equal those of allLoansMode with both rows ticked.
        QCOMPARE(totals(w), QStringList({"3.00", "15.50", "18.50"}));
        bool deducted = false;
        // The deposit window must open already filled with the reader's name, the second choice
        // and the full 18.50. Rejecting it deducts nothing, and the return below still goes
        // through.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* cz = qobject_cast<TfrmReaderCz*>(d);
            QVERIFY(cz);
            QCOMPARE(child<QLineEdit>(*cz, "Edit2")->text(), QString("张三"));
            QVERIFY(child<QRadioButton>(*cz, "RadioButton2")->isChecked());
            QCOMPARE(child<QLineEdit>(*cz, "Edit4")->text(), QString("18.50"));
            QCOMPARE(child<QPlainTextEdit>(*cz, "memo1")->toPlainText(), QString("书籍租金罚款"));
            deducted = true;
            cz->reject();
        }));
        child<QPushButton>(*w, "Button2")->click();
        QVERIFY(deducted);
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().last(), QString("书籍归还成功！"));
        QCOMPARE(loans("R1"), 0);
        // A returned book is marked 在馆 again.
        QCOMPARE(fx().text("select [在馆状态] from [书籍资料] where [ID]=?", {b2}), QString("在馆"));
        // With an empty list the deduction does nothing.
        deducted = false;
        // With nothing listed, the deposit window never opens.
        child<QPushButton>(*w, "Button2")->click();
        QVERIFY(!deducted);
    }

    // One-key return: each scan returns at once without a message; 归还 is refused; a book not
    // on loan and a lost card's book are refused, the latter's loan staying.
    void oneKeyMode() {
        auto* w = openReturn(2);
        QCOMPARE(w->windowTitle(), QString("书籍归还-扫书籍条码一键还书"));
        QVERIFY(!child<QToolButton>(*w, "SpeedButton6")->isVisible());
        QVERIFY(!child<QToolButton>(*w, "SpeedButton2")->isVisible());
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit7"));
        // Each scan returns its book at once: no messages, the reader filled in from the loan,
        // both books listed, and two return rows written.
        type(w, "Edit7", "B1");
        type(w, "Edit7", "B2");
        QCOMPARE(said(), QStringList());
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("R1"));
        QCOMPARE(child<QLineEdit>(*w, "Edit10")->text(), QString("0"));
        QCOMPARE(column(child<QTreeWidget>(*w, "ListView1"), 1), QStringList({"B1", "B2"}));
        QCOMPARE(totals(w), QStringList({"3.00", "15.50", "18.50"}));
        QCOMPARE(loans("R1"), 0);
        QCOMPARE(history(), 2);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit7"));
        // In this mode F5 is refused, a rescan of B1 finds it no longer on loan, and B4 is refused
        // because R9's card is lost.
        QTest::keyClick(w, Qt::Key_F5);
        type(w, "Edit7", "B1");
        type(w, "Edit7", "B4");
        QCOMPARE(said(), QStringList({"当前还书方式为扫描图书条码后自动还书，不需要点此按钮！", "此书籍还没有借出！", "该读者已经挂失！"}));
        // The lost-card reader's loan stays open.
        QCOMPARE(loans("R9"), 1);
        // A book of another reader replaces the list and the reader panel.
        type(w, "Edit7", "B3");
        QCOMPARE(column(child<QTreeWidget>(*w, "ListView1"), 1), QStringList({"B3"}));
        QCOMPARE(child<QLineEdit>(*w, "Edit2")->text(), QString("李四"));
        // An empty scan clears the list and the reader box.
        type(w, "Edit7", "");
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItemCount(), 0);
        QVERIFY(child<QLineEdit>(*w, "Edit1")->text().isEmpty());
    }

    // The renewal window: loans listed unticked; an exhausted row is unticked and only the
    // renewable one renewed; the refusals in their order.
    void renewalWindow() {
        // This second loan of B4, to R1, is already renewed once. With one renewal allowed, it
        // can't be renewed again.
        loan("R1", b4, kToday.addDays(-3), kToday.addDays(27), 1, 1);
        circulation::registerReturnEntries();
        Day::setClock([] { return kToday; });
        // The window is opened through its main-window entry, which must show it modeless.
        QVERIFY(entries::open("actBookXuLend"));  // F2 of the main window
        auto* w = windows::existing<Tfrmbookxulend>();
        QVERIFY(w && w->isVisible() && !w->isModal());
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QString("书籍续借"));
        QTest::keyClick(w, Qt::Key_F5);
        type(w, "Edit1", "R9");
        type(w, "Edit1", "R1");
        QCOMPARE(said(), QStringList({"请先输入读者编号！", "该读者已经挂失！"}));
        // Edit7 shows the loan period, Edit12 the renewals allowed, and Edit10 the number of loans
        // (3).
        QCOMPARE(child<QLineEdit>(*w, "Edit7")->text(), QString("30"));
        QCOMPARE(child<QLineEdit>(*w, "Edit12")->text(), QString("1"));
        QCOMPARE(child<QLineEdit>(*w, "Edit10")->text(), QString("3"));
        QCOMPARE(column(child<QTreeWidget>(*w, "ListView1"), 0), QStringList({"B1", "B2", "B4"}));
        // Column 9 shows renewals already made, and only the B4 row has one.
        QCOMPARE(column(child<QTreeWidget>(*w, "ListView1"), 9), QStringList({"0", "0", "1"}));
        for (int i = 0; i < 3; ++i) QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItem(i)->checkState(0), Qt::Unchecked);
        // F5 is refused with nothing ticked. It is refused again when only the exhausted row is
        // ticked, and that tick is then removed.
        QTest::keyClick(w, Qt::Key_F5);
        child<QTreeWidget>(*w, "ListView1")->topLevelItem(2)->setCheckState(0, Qt::Checked);
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().mid(2), QStringList({"请选中要续借的书籍！达到续借次数的书籍将不能续借！",
                                             "请选中要续借的书籍！达到续借次数的书籍将不能续借！"}));
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItem(2)->checkState(0), Qt::Unchecked);
        // After ticking all and unticking B2, the exhausted B4 is skipped and only B1 is renewed.
        child<QPushButton>(*w, "BitBtn4")->click();  // 选中全部
        child<QTreeWidget>(*w, "ListView1")->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().last(), QString("书籍续借成功！"));
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItemCount(), 0);
        // A renewed due date is today plus the 30-day period.
        QCOMPARE(fx().text("select [应还日期] from [书籍借阅清单] where [书籍索引]=?", {b1}), kToday.addDays(30).toString("yyyy-MM-dd"));
        QCOMPARE(fx().count("select [已经续借] from [书籍借阅清单] where [书籍索引]=?", {b2}), 0);
        QCOMPARE(fx().count("select [已经续借] from [书籍借阅清单] where [书籍索引]=? and [读者索引]='R1'", {b4}), 1);
        fx().reader("R3", "王五", "学生");
        type(w, "Edit1", "R3");
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().last(), QString("该读者没有续借图书信息！"));
    }

    // The counter's lists show their amounts whole: the dearest book's price (the entry
    // window takes up to 100000), the rent and the fine of a loan kept for years.
    void countersShowAmountsWhole() {
        c().exec("update [书籍资料] set [书籍价格]=? where [ID]=?", {fx().money("99999.99"), b1});
        // Held 3000 days and due 2970 days ago, B1 carries a fine of 2970.00, one per overdue day.
        // That gives the widest fine figure the list must show.
        c().exec("update [书籍借阅清单] set [借阅日期]=?,[应还日期]=? where [书籍索引]=?",
                 {QVariant::fromValue(Day(kToday.addDays(-3000))), QVariant::fromValue(Day(kToday.addDays(-2970))), b1});
        // Each column is scrolled into view before the drawn texts are taken, so an amount off
        // screen can't count as cut. Every amount not drawn whole is gathered into one failure
        // text.
        auto wholeIn = [](QTreeWidget* list, const QList<int>& columns) {
            QStringList cut;
            for (int col : columns) {
                list->scrollTo(list->model()->index(0, col));
                const QString text = list->topLevelItem(0)->text(col);
                const drawn::Texts shown = drawn::Texts::ofWidget(list);
                if (!shown.whole(text)) cut << text + " in " + shown.describe();
            }
            return cut.join("\n");
        };
        auto* w = openReturn(1);
        type(w, "Edit1", "R1");
        auto* returns = child<QTreeWidget>(*w, "ListView1");
        QCOMPARE(returns->topLevelItem(0)->text(4), QString("99999.99"));
        QCOMPARE(returns->topLevelItem(0)->text(11), QString("2970.00"));
        const QString cutReturns = wholeIn(returns, {4, 9, 11});
        QVERIFY2(cutReturns.isEmpty(), qPrintable(cutReturns));
        // The return window is closed before the renewal window opens through its entry.
        w->close();

        circulation::registerReturnEntries();
        QVERIFY(entries::open("actBookXuLend"));
        auto* renewal = windows::existing<Tfrmbookxulend>();
        type(renewal, "Edit1", "R1");
        const QString cutRenewals = wholeIn(child<QTreeWidget>(*renewal, "ListView1"), {3});
        QVERIFY2(cutRenewals.isEmpty(), qPrintable(cutRenewals));
    }

    // The fine window from the main window: empty at each opening; its checks in order; a
    // fine saved with "操作成功！".
    void fineWindow() {
        circulation::registerReturnEntries();
        // The handler runs at each opening of the fine window. Round counts the openings: the
        // first one saves, and later ones only check the fields are empty.
        int round = 0;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* f = qobject_cast<TfrmAddFk*>(d);
            QVERIFY(f);
            QVERIFY(child<QLineEdit>(*f, "Edit1")->text().isEmpty());
            QCOMPARE(child<QLineEdit>(*f, "Edit5")->text(), QString("0"));
            QCOMPARE(child<QDateEdit>(*f, "DateTimePicker1")->date(), QDate::currentDate());
            if (round++ > 0) return f->reject();
            // The saves are refused in order: no reader, an amount of 0, then an amount that is
            // not a number. Only the fourth save goes through.
            child<QPushButton>(*f, "BitBtn1")->click();
            type(f, "Edit1", "R9");  // a lost card can be fined
            QCOMPARE(child<QLineEdit>(*f, "Edit2")->text(), QString("挂失者"));
            // Finding the reader moves focus on to the amount.
            QCOMPARE(f->focusWidget(), child<QLineEdit>(*f, "Edit5"));
            child<QPushButton>(*f, "BitBtn1")->click();
            child<QLineEdit>(*f, "Edit5")->setText("十元");
            child<QPushButton>(*f, "BitBtn1")->click();
            child<QLineEdit>(*f, "Edit5")->setText("12.5");
            child<QLineEdit>(*f, "Edit6")->setText("丢的书");
            child<QPlainTextEdit>(*f, "Memo1")->setPlainText("封面破损");
            child<QPushButton>(*f, "BitBtn1")->click();
        }));
        QVERIFY(entries::open("actAddFk"));
        QCOMPARE(said(), QStringList({"请先输入读者编号！", "请输入罚款金额！", "罚款金额输入错误！", "操作成功！"}));
        QVERIFY(windows::existing<TfrmAddFk>()->Ok);
        const auto row = c().rows("select [读者编号],[读者姓名],[罚款金额],[书籍名称],[罚款日期],[备注] from [丢失罚款]");
        QCOMPARE(row.size(), 1);
        QCOMPARE(asText(row[0][1]), QString("挂失者"));
        // 12.5 entered is stored and read back as 12.50.
        QCOMPARE(Money::fromDb(row[0][2], c().dialect()).toString(), QString("12.50"));
        QCOMPARE(asText(row[0][4]), QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(asText(row[0][5]), QString("封面破损"));
        // Opened again: emptied.
        QVERIFY(entries::open("actAddFk"));
        QVERIFY(!windows::existing<TfrmAddFk>()->Ok);
    }

    // The write-off of a lost loan: the question, the fine window prefilled from the loan; Esc
    // leaves the loan, a saved fine ends it and marks the book "不可借".
    void writeOffLostLoan() {
        // Only the book, reader and price fields are set. The handler checks that they prefill the
        // fine window, with the book number in the memo.
        lostfine::LostLoan lost;
        lost.bookId = b1;
        lost.bookNumber = "B1";
        lost.title = "书一";
        lost.reader = "R1";
        lost.name = "张三";
        lost.type = "学生";
        lost.price = Money::parse("25.80");
        bool save = false;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* f = qobject_cast<TfrmAddFk*>(d);
            QVERIFY(f);
            QCOMPARE(child<QLineEdit>(*f, "Edit1")->text(), QString("R1"));
            QCOMPARE(child<QLineEdit>(*f, "Edit5")->text(), QString("25.80"));
            QCOMPARE(child<QLineEdit>(*f, "Edit6")->text(), QString("书一"));
            QCOMPARE(child<QPlainTextEdit>(*f, "Memo1")->toPlainText(), QString("B1"));
            if (save) child<QPushButton>(*f, "BitBtn1")->click();
            else QTest::keyClick(f, Qt::Key_Escape);
        }));
        // In the first call the question is answered, but Esc in the fine window leaves both loans
        // in place.
        QVERIFY(!::writeOffLostLoan(lost, nullptr));
        QCOMPARE(loans("R1"), 2);
        // This call declines the question, so the fine window doesn't open.
        home->messages.answers = {false};
        QVERIFY(!::writeOffLostLoan(lost, nullptr));
        save = true;
        // Saving the fine adds the two 操作成功！ messages in the list below. It ends B1's loan, marks
        // B1 不可借 and writes one fine carrying B1 in its memo.
        QVERIFY(::writeOffLostLoan(lost, nullptr));
        QCOMPARE(said(), QStringList({"是否确定处理当前图书【书一】进行丢失罚款？", "是否确定处理当前图书【书一】进行丢失罚款？",
                                      "是否确定处理当前图书【书一】进行丢失罚款？", "操作成功！", "操作成功！"}));
        QCOMPARE(loans("R1"), 1);
        QCOMPARE(fx().text("select [在馆状态] from [书籍资料] where [ID]=?", {b1}), QString("不可借"));
        QCOMPARE(fx().count("select count(*) from [丢失罚款] where [备注]='B1'"), 1);
    }

    // A right is checked where the action is, whichever window leads there: 从押金里扣 of the
    // return and fine windows needs 读者续费, a write-off from the queries 丢失罚款.
    void rightsAtTheAction() {
        // Neither set of rights holds 读者续费, and the query set lacks 丢失罚款.
        Rights counterOnly, queryOnly;
        counterOnly.grant("书籍借还");
        counterOnly.grant("丢失罚款");
        queryOnly.grant("系统查询");
        QStringList opened;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            opened << d->windowTitle();
            if (auto* f = qobject_cast<TfrmAddFk*>(d)) {
                type(f, "Edit1", "R1");
                child<QLineEdit>(*f, "Edit5")->setText("12.5");
                // Deducting from the deposit in the fine window is refused, just as Button2 in the
                // return window is refused below. So of the dialogs only the fine window itself
                // ever opens.
                child<QPushButton>(*f, "Button1")->click();
            }
            d->reject();
        }));
        app::session().logIn("馆员乙", counterOnly);
        auto* w = openReturn(1);
        type(w, "Edit1", "R1");
        child<QPushButton>(*w, "Button2")->click();
        circulation::registerReturnEntries();
        QVERIFY(entries::open("actAddFk"));
        QCOMPARE(opened.size(), 1);  // the fine window only
        QCOMPARE(said().mid(said().size() - 2),
                 QStringList({"从押金里扣需要【读者续费】权限！", "从押金里扣需要【读者续费】权限！"}));

        app::session().logIn("馆员丙", queryOnly);
        lostfine::LostLoan lost;
        lost.bookId = b1;
        lost.bookNumber = "B1";
        lost.title = "书一";
        lost.reader = "R1";
        // The write-off is refused before its question. Loans and fines are left untouched.
        QVERIFY(!::writeOffLostLoan(lost, nullptr));
        QCOMPARE(said().last(), QString("丢失处理需要【丢失罚款】权限！"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(loans("R1"), 2);
        QCOMPARE(fx().count("select count(*) from [丢失罚款]"), 0);
    }

    // The register: newest first, exact number search, name part search, dates, delete.
    void fineRegister() {
        // Three fines are saved: 书甲 two days ago and 书乙 today for R1, and 书丙 yesterday for R12.
        returnstore::FineRow f{"R1", "张三", "男", "学生", *Money::parse("5"), "书甲", Day(kToday.addDays(-2)), ""};
        lostfine::save(c(), f);
        f.date = Day(kToday);
        f.title = "书乙";
        lostfine::save(c(), f);
        f = {"R12", "张三丰", "男", "学生", *Money::parse("7"), "书丙", Day(kToday.addDays(-1)), ""};
        lostfine::save(c(), f);
        auto* w = windows::open<Tfrmfk>({windows::Show::Modeless});
        QCOMPARE(w->windowTitle(), QString("丢失罚款管理"));
        DataSet* fines = child<ListGrid>(*w, "DBGridEh1")->dataSet();
        auto titles = [&] {
            QStringList out;
            for (int i = 0; i < fines->recordCount(); ++i) {
                fines->moveTo(i);
                out << fines->text("书籍名称");
            }
            return out;
        };
        // Newest first, by date.
        QCOMPARE(titles(), QStringList({"书乙", "书丙", "书甲"}));
        // Searching the number R1 gives 2 rows, since R12 is not matched by the prefix.
        type(w, "Edit1", "R1");
        QCOMPARE(titles().size(), 2);
        child<QLineEdit>(*w, "Edit2")->setText("三丰");
        QTest::keyClick(child<QLineEdit>(*w, "Edit2"), Qt::Key_Return);
        QCOMPARE(titles(), QStringList({"书丙"}));
        // From two days ago to yesterday, the range holds 书甲 and 书丙.
        child<QDateEdit>(*w, "DateTimePicker1")->setDate(kToday.addDays(-2));
        child<QDateEdit>(*w, "DateTimePicker2")->setDate(kToday.addDays(-1));
        w->searchByDates();
        QCOMPARE(titles().size(), 2);
        // After this, the first row is 书乙, the one deleted below once the question is answered
        // yes.
        w->ToolButton3Click();
        fines->first();
        home->messages.answers = {true};
        w->ToolButton2Click();
        QCOMPARE(said().last(), QString("是否确定删除？"));
        QCOMPARE(fx().count("select count(*) from [丢失罚款]"), 2);
        QCOMPARE(fx().count("select count(*) from [丢失罚款] where [书籍名称]='书乙'"), 0);
    }
};

// Builds main, which creates the application and runs each slot between init and cleanup.
QTEST_MAIN(TestBookReturn)
#include "test_bookreturn.moc"
