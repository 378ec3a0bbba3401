// The deposit window and the movements list.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "circulation/CounterFixture.h"
#include "circulation/windows/readerCzDlg.h"
#include "circulation/windows/readerczManDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/yulan2Dlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

// Qt Test case for the deposit window and the movements list. The init and cleanup slots bracket
// every test function, so each one starts on a fresh database with a logged-in operator and two
// readers of one type. Each one ends with no windows and no modal runner left behind.
class TestDeposits : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    // Builds a new fixture on the session's current connection each time it is called, so it
    // always uses the database that init created.
    CounterFixture fx() { return CounterFixture{app::session().connection()}; }
    // Reads the stored balance and formats it through Money with the connection's dialect. Tests
    // therefore compare two-decimal text such as "-30.00" rather than the raw database value.
    QString balance(const QString& reader) {
        return Money::fromDb(app::session().connection().scalar("select [押金金额] from [读者资料] where [读者编号]=?", {reader}),
                             app::session().connection().dialect())
            .toString();
    }
    // Lists the movement rows ordered by the sequence column, each as reader, formatted amount,
    // note and operator joined by single spaces. An empty note gives two adjacent spaces, as in
    // the second expected entry of topUpAndDeduct.
    QStringList movements() {
        QStringList out;
        for (const Row& r : app::session().connection().rows("select [读者编号],[充押金额],[备注],[操作员] from [读者充押金] order by [序号]"))
            out << QString("%1 %2 %3 %4")
                       .arg(r[0].toString(), Money::fromDb(r[1], app::session().connection().dialect()).toString(), r[2].toString(),
                            r[3].toString());
        return out;
    }
    // Writes the balance directly without going through the window and without adding a movement.
    // Tests can then start from a known balance while movements() stays empty.
    void setBalance(const QString& reader, const QString& amount) {
        app::session().connection().exec("update [读者资料] set [押金金额]=? where [读者编号]=?", {fx().money(amount), reader});
    }
    // Shows the shared instance modelessly, so the test drives the window itself rather than
    // through a modal runner.
    TfrmReaderCz* openDeposit() {
        auto* w = windows::instance<TfrmReaderCz>();
        w->show();
        return w;
    }
    void save(TfrmReaderCz* w) { child<QPushButton>(*w, "BitBtn1")->click(); }

private slots:
    // Runs before each test function. The home and its data module must exist first, because the
    // login and the fixture rows go through the session's connection.
    void init() {
        home = new TestHome;
        home->createDm();
        app::session().logIn("馆员甲", Rights::all());
        fx().type("学生", 3, "30", 2);
        fx().reader("R1", "张三", "学生");
        fx().reader("R2", "李四", "学生");
    }
    // Clears the modal runner before destroying windows, so a lambda that captured a finished
    // test's locals cannot run later. Deleting home then discards the data made in init.
    void cleanup() {
        windows::setModalRunner({});
        windows::destroyAll();
        delete home;
        home = nullptr;
    }

    // Top-up and deduction: the balance may go below zero; each is a signed movement.
    void topUpAndDeduct() {
        // A successful save hides the window and clears its fields, so the reader is entered and
        // looked up again before the second save.
        auto* w = openDeposit();
        QCOMPARE(child<QLineEdit>(*w, "Edit6")->text(), QString("馆员甲"));
        child<QLineEdit>(*w, "Edit1")->setText("R1");
        QTest::keyClick(child<QLineEdit>(*w, "Edit1"), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(*w, "Edit2")->text(), QString("张三"));
        QCOMPARE(child<QLineEdit>(*w, "Edit5")->text(), QString("0.00"));
        child<QLineEdit>(*w, "Edit4")->setText("20");
        child<QPlainTextEdit>(*w, "memo1")->setPlainText("开卡押金");
        save(w);
        QCOMPARE(home->messages.texts(), QStringList({"是否确定充押金？", "操作成功！"}));
        QVERIFY(!w->isVisible());
        QVERIFY(child<QLineEdit>(*w, "Edit1")->text().isEmpty() && child<QLineEdit>(*w, "Edit4")->text().isEmpty());
        w->show();
        child<QLineEdit>(*w, "Edit1")->setText("R1");
        QTest::keyClick(child<QLineEdit>(*w, "Edit1"), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(*w, "Edit5")->text(), QString("20.00"));
        child<QRadioButton>(*w, "RadioButton2")->setChecked(true);
        child<QLineEdit>(*w, "Edit4")->setText("50");
        save(w);
        QCOMPARE(home->messages.texts().mid(2), QStringList({"是否确定扣押金？", "操作成功！"}));
        // 20 topped up, then 50 deducted: 20 - 50 = -30.00, which shows there is no lower limit.
        // The deduction is stored as the movement -50.00.
        QCOMPARE(balance("R1"), QString("-30.00"));
        QCOMPARE(movements(), QStringList({"R1 20.00 开卡押金 馆员甲", "R1 -50.00  馆员甲"}));
    }

    // The save's checks in order; nothing is written by a refused save.
    void saveChecks_data() {
        // Each row gives whether the reader is looked up, the mode, the amount text, the expected
        // messages and the balance that should result from a start of 10.00.
        QTest::addColumn<bool>("lookUp");
        QTest::addColumn<bool>("deduct");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("balance");
        QTest::newRow("no reader") << false << false << "5" << QStringList{"请先输入读者编号！"} << "10.00";
        QTest::newRow("empty amount") << true << false << " " << QStringList{"请输入充扣金额！"} << "10.00";
        QTest::newRow("zero") << true << false << "0" << QStringList{"请输入充扣金额！"} << "10.00";
        QTest::newRow("not a number") << true << false << "5元" << QStringList{"金额输入错误！"} << "10.00";
        QTest::newRow("three decimals") << true << false << "0.125" << QStringList{"金额输入错误！"} << "10.00";
        QTest::newRow("minus in deduct mode") << true << true << "-5" << QStringList{"金额输入错误！"} << "10.00";
        // "0.00" passes even though "0" is refused. The balance stays at 10.00, yet one movement
        // is still written.
        QTest::newRow("0.00 passes") << true << false << "0.00" << QStringList{"是否确定充押金？", "操作成功！"} << "10.00";
        // Deducting "0.1" from 10.00 gives 9.90.
        QTest::newRow("0.1 is 0.10") << true << true << "0.1" << QStringList{"是否确定扣押金？", "操作成功！"} << "9.90";
    }
    void saveChecks() {
        QFETCH(bool, lookUp);
        QFETCH(bool, deduct);
        QFETCH(QString, amount);
        QFETCH(QStringList, messages);
        QFETCH(QString, balance);
        setBalance("R1", "10");
        auto* w = openDeposit();
        child<QLineEdit>(*w, "Edit1")->setText("R1");
        // Only the lookup binds the reader. A number typed without it is refused, as the "no
        // reader" row shows.
        if (lookUp) w->SpeedButton1Click();
        child<QRadioButton>(*w, "RadioButton2")->setChecked(deduct);
        child<QLineEdit>(*w, "Edit4")->setText(amount);
        save(w);
        QCOMPARE(home->messages.texts(), messages);
        QCOMPARE(this->balance("R1"), balance);
        // One movement when the save went through (the confirmation plus the success message),
        // none when it was refused.
        QCOMPARE(movements().size(), messages.size() == 2 ? 1 : 0);
    }

    // The deduction other windows hand over acts on the reader looked up; the number box
    // edited afterwards leaves no reader to charge. A question answered No writes nothing.
    void handedOverDeduction() {
        setBalance("R1", "100");
        auto* w = windows::instance<TfrmReaderCz>();
        // Fills the window for R1 with a deduction of 21.25 and a note before it is shown.
        w->prepareDeduction("R1", *Money::parse("21.25"), "书籍租金罚款");
        // Stands in for the modal loop: checks the prefilled state, then answers No to the
        // confirmation so the save writes nothing.
        windows::setModalRunner([&](QDialog* d) {
            QCOMPARE(d, w);
            QVERIFY(child<QRadioButton>(*w, "RadioButton2")->isChecked());
            QCOMPARE(child<QLineEdit>(*w, "Edit2")->text(), QString("张三"));
            QCOMPARE(child<QLineEdit>(*w, "Edit4")->text(), QString("21.25"));
            home->messages.answers = {false};
            save(w);
        });
        windows::execModal(w);
        QCOMPARE(balance("R1"), QString("100.00"));
        // Closed without saving: opened again it still holds the deduction.
        windows::setModalRunner([&](QDialog*) {
            QVERIFY(child<QRadioButton>(*w, "RadioButton2")->isChecked());
            QCOMPARE(child<QPlainTextEdit>(*w, "memo1")->toPlainText(), QString("书籍租金罚款"));
            // Typing a new number clears the looked-up name, so the following save is refused.
            // Only after the lookup does the deduction go to R2.
            child<QLineEdit>(*w, "Edit1")->setText("R2");  // typed over, not looked up
            QVERIFY(child<QLineEdit>(*w, "Edit2")->text().isEmpty());
            save(w);
            QCOMPARE(home->messages.last(), QString("请先输入读者编号！"));
            w->SpeedButton1Click();
            save(w);
        });
        windows::open<TfrmReaderCz>();
        QCOMPARE(balance("R1"), QString("100.00"));
        // R2 started at zero and is charged 21.25, while R1 keeps 100.00.
        QCOMPARE(balance("R2"), QString("-21.25"));
        QCOMPARE(movements(), QStringList({"R2 -21.25 书籍租金罚款 馆员甲"}));
    }

    // A movement and the balance change are one transaction.
    void failedMovementLeavesTheBalance() {
        setBalance("R1", "10");
        // The trigger aborts every insert into the movements table, so the save fails at the
        // movement. The balance staying at 10.00 shows the balance update was rolled back with it.
        app::session().connection().exec("create trigger no_movement before insert on [读者充押金] begin select raise(abort,'满了'); end");
        auto* w = openDeposit();
        child<QLineEdit>(*w, "Edit1")->setText("R1");
        w->SpeedButton1Click();
        child<QLineEdit>(*w, "Edit4")->setText("5");
        save(w);
        QCOMPARE(home->messages.shown.last().kind, msg::Kind::Error);
        QCOMPARE(balance("R1"), QString("10.00"));
        // On failure the window stays open, unlike after a successful save.
        QVERIFY(w->isVisible());
    }

    // The movements list: newest first, amounts as "￥,0.00", a movement deleted leaves the balance; query mode
    // hides the two writing buttons; a search lists the movements it finds.
    void movementsList() {
        setBalance("R1", "30");
        // Rows are inserted directly, in an order that differs from their dates. The grid must put
        // R2's row, which has the latest date, first.
        for (const auto& [reader, amount, day] : {std::tuple{"R1", "1234.5", "2026-12-01"}, std::tuple{"R2", "-5.5", "2026-12-03"},
                                                  std::tuple{"R1", "10", "2026-12-02"}})
            app::session().connection().exec("insert into [读者充押金] ([读者编号],[读者姓名],[充押金额],[充值日期]) values (?,?,?,?)",
                                    {reader, "某", fx().money(amount), day});
        auto* w = windows::open<TfrmReaderCzMan>({windows::Show::Modeless}, [](TfrmReaderCzMan* m) { m->setManagement(true); });
        QVERIFY(child<QToolButton>(*w, "ToolButton2")->isVisible());
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->cellText(0, "读者编号"), QString("R2"));
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->cellText(0, "充押金额"), QString("￥-5.50"));
        // The footer under the name column shows the record count, here 3.
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("读者姓名"), QString("3"));
        home->messages.answers = {true};
        // Deletes the current row. Both R1 rows are still found by the later search, and R1's
        // balance stays 30.00.
        child<QToolButton>(*w, "ToolButton3")->click();
        QCOMPARE(home->messages.last(), QString("是否确定删除当前记录？"));
        QCOMPARE(fx().count("select count(*) from [读者充押金]"), 2);
        QCOMPARE(balance("R1"), QString("30.00"));

        // Fills the find dialog as if it were confirmed with a condition on R1, so the search
        // returns R1's two rows.
        windows::setModalRunner([](QDialog* d) {
            auto* f = qobject_cast<TfrmFind*>(d);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), QString("读者充押金查询"));
            f->Ok = true;
            f->Condition.sql = "([读者编号]=?)";
            f->Condition.params = {"R1"};
        });
        child<QToolButton>(*w, "ToolButton5")->click();
        QCOMPARE(w->dataSet()->recordCount(), 2);
        // Row 1 is R1's older movement: 1234.5 shown with a thousands separator and two decimals.
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->cellText(1, "充押金额"), QString("￥1,234.50"));
        QString printed;
        // Captures the title of the preview's document instead of showing the preview.
        windows::setModalRunner([&](QDialog* d) {
            printed = static_cast<GridPrintDocument*>(qobject_cast<TfrmYulan2*>(d)->document())->title();
        });
        child<QToolButton>(*w, "ToolButton9")->click();
        QCOMPARE(printed, QString("读者充押金报表"));
        // Leaving management mode hides the two writing buttons that were visible before.
        w->setManagement(false);
        QVERIFY(!child<QToolButton>(*w, "ToolButton2")->isVisible());
        QVERIFY(!child<QToolButton>(*w, "ToolButton3")->isVisible());
    }
};

QTEST_MAIN(TestDeposits)
#include "test_deposits.moc"
