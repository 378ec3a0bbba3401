/*
 * Runs the reader card windows (挂失/解挂, 注销, 退卡) through the shell's entries on a fresh test home.
 * Each modal window is driven by a fixture::ModalScript step that runs while the window is shown.
 * Each step looks a reader up, checks the filled boxes, then types another number before
 * confirming, to show that the action follows the reader looked up. Results are read from the
 * recorded messages and the 读者资料 and loan tables. cleanup gives windows::setModalRunner an empty
 * runner after each test.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "ReaderFixture.h"
#include "circulation/CirculationEntries.h"
#include "circulation/windows/ReaderGsdlg.h"
#include "circulation/windows/readerTkDlg.h"
#include "circulation/windows/readerZxdlg.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/DataSet.h"
#include "shell/Entries.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

using fixture::count;
using fixture::db;

namespace {
// The 退卡 row expects an empty result here once the reader row is deleted.
QString stateOf(const QString& number) {
    return fixture::text("select [读者状态] from [读者资料] where [读者编号]=?", {number});
}
}  // namespace

class TestCardServices : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { windows::setModalRunner({}); }

    // Each window on the reader that was looked up (B typed afterwards stays as it was), with
    // its question and success message; 解挂 makes even a cancelled card normal again, and
    // 退卡 removes a reader whose loans stay.
    void servicesActOnTheLookedUpReader_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("found");  // 解挂 selected
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("state");  // A's state afterwards; "" = deleted
        QTest::newRow("挂失") << "actReaderGs" << false
                            << "您选择的操作为：[挂失],当前读者：卡号为A,姓名为甲,是否确定操作？[Y/N]" << "挂失操作成功！" << "挂失";
        QTest::newRow("解挂") << "actReaderGs" << true
                            << "您选择的操作为：[解挂],当前读者：卡号为A,姓名为甲,是否确定操作？[Y/N]" << "解挂操作成功！" << "正常";
        QTest::newRow("注销") << "actReaderZx" << false << "是否确定注销当前读者：卡号为A,姓名为甲？[Y/N]" << "读者注销成功！"
                            << "注销";
        QTest::newRow("退卡") << "actReaderTk" << false
                            << "是否确定当前读者退卡：卡号为A,姓名为甲,退卡后将删除此读者资料，是否确定？[Y/N]" << "读者退卡成功！"
                            << "";
    }
    void servicesActOnTheLookedUpReader() {
        QFETCH(QString, entry);
        QFETCH(bool, found);
        QFETCH(QString, question);
        QFETCH(QString, done);
        QFETCH(QString, state);
        TestHome home;
        home.createDm();
        circulation::registerEntries();
        ShellWindows shell(home);
        // A starts cancelled and with a deposit. This lets the 解挂 row show a cancelled card
        // becoming 正常, and gives 退卡 a nonzero deposit to show. B stays 正常 and is only typed, never
        // looked up.
        fixture::addReader("A", "甲", {{"读者状态", "注销"}, {"押金金额", 2000}});
        fixture::addReader("B", "乙");
        // This loan of A must still exist after every action, including 退卡's deletion of the
        // reader.
        fixture::addLoanRow("书籍借阅清单", "A");
        fixture::ModalScript script;
        QString deposit;
        script.steps << [&](QDialog* d) {
            auto* w = static_cast<ReaderCardDlg*>(d);
            // static_cast reaches the boxes that all card windows share. dynamic_cast picks out
            // parts found only in one window, such as the 挂失/解挂 choice here.
            if (auto* gs = dynamic_cast<TfrmReaderGs*>(d)) child<QRadioButton>(*gs, "RadioButton2")->setChecked(found);
            // Confirming before any look-up must only warn.
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(home.messages.last(), QString("请先输入读者编号！"));
            child<QLineEdit>(*w, "Edit1")->setText("a");  // the number column ignores case: the stored number is shown
            // Return in Edit1 starts the look-up.
            QTest::keyClick(child<QLineEdit>(*w, "Edit1"), Qt::Key_Return);
            QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("A"));
            QCOMPARE(child<QLineEdit>(*w, "Edit2")->text(), QString("甲"));
            QCOMPARE(child<QLineEdit>(*w, "Edit3")->text(), QString("普通读者"));
            if (auto* tk = dynamic_cast<TfrmReaderTk*>(d)) deposit = child<QLineEdit>(*tk, "Edit4")->text();
            // The question the test expects names 卡号为A, so this typed B must change nothing.
            child<QLineEdit>(*w, "Edit1")->setText("B");
            // Clearing the messages leaves only the question and the success message to compare
            // after the window closes.
            home.messages.clear();
            child<QPushButton>(*w, "BitBtn1")->click();
            QVERIFY(!w->isVisible());
        };
        entries::open(entry);
        QCOMPARE(home.messages.texts(), (QStringList{question, done}));
        QCOMPARE(home.messages.shown.last().kind, msg::Kind::Information);
        QCOMPARE(stateOf("A"), state);
        // Only 退卡 removes A's row. Every other row keeps exactly one.
        QCOMPARE(count("select count(*) from [读者资料] where [读者编号]='A'"), state.isEmpty() ? 0 : 1);
        QCOMPARE(stateOf("B"), QString("正常"));
        QCOMPARE(count("select count(*) from [书籍借阅清单] where [读者索引]='A'"), 1);
        // The deposit was read only in the 退卡 window, before the reader was removed.
        if (entry == "actReaderTk") QVERIFY(!deposit.isEmpty() && deposit != "0.00");
    }

    // A number nobody has, a No to the question, and the picker.
    void lookUpAndPicker() {
        TestHome home;
        home.createDm();
        circulation::registerEntries();
        ShellWindows shell(home);
        fixture::addReader("A", "甲");
        fixture::ModalScript script;
        script.steps << [&](QDialog* d) {
            auto* w = static_cast<ReaderCardDlg*>(d);
            child<QLineEdit>(*w, "Edit1")->setText("X");
            // X belongs to no reader. The warning asks for the number again, and Edit1's text is
            // left selected for retyping.
            child<QToolButton>(*w, "SpeedButton1")->click();
            QCOMPARE(home.messages.last(), QString("没有找到该读者，请重新输入读者编号！"));
            QCOMPARE(child<QLineEdit>(*w, "Edit1")->selectedText(), QString("X"));
            // This opens TfrmSelReader, which the second script step answers. With A as the only
            // reader, its choice fills Edit2 with 甲.
            child<QToolButton>(*w, "SpeedButton5")->click();  // the picker, below
            QCOMPARE(child<QLineEdit>(*w, "Edit2")->text(), QString("甲"));
            // A No to the confirmation keeps the window open and leaves A 正常.
            home.messages.answers = {false};
            child<QPushButton>(*w, "BitBtn1")->click();
            QVERIFY(w->isVisible());
            // BitBtn2 closes the window without acting.
            child<QPushButton>(*w, "BitBtn2")->click();
        };
        script.steps << [&](QDialog* d) {
            auto* p = static_cast<TfrmSelReader*>(d);
            child<QToolButton>(*p, "SpeedButton1")->click();
        };
        entries::open("actReaderZx");
        // script.opened lists the window captions in the order they were shown.
        QCOMPARE(script.opened, (QStringList{"读者注销", "选择读者"}));
        QCOMPARE(stateOf("A"), QString("正常"));
        // Shown again: the boxes start empty.
        script.steps << [&](QDialog* d) {
            auto* w = static_cast<ReaderCardDlg*>(d);
            QVERIFY(child<QLineEdit>(*w, "Edit2")->text().isEmpty() && !w->lookedUp());
        };
        entries::open("actReaderZx");
    }
};

QTEST_MAIN(TestCardServices)
#include "test_cardservices.moc"
