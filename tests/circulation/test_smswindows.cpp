// The SMS windows driven as the librarian uses them, against the test gateway: the sending
// window's number list and checks, the account, password and top-up windows, the entries.

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "SmsFixture.h"
#include "circulation/CirculationEntries.h"
#include "circulation/SmsGateway.h"
#include "circulation/rules/SmsRules.h"
#include "circulation/windows/duanxinAdd.h"
#include "circulation/windows/duanxinCzDlg.h"
#include "circulation/windows/duanxinEditpass.h"
#include "circulation/windows/duanxinManinDlg.h"
#include "circulation/windows/duanxinServer.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/storage/SystemTableStore.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

namespace {

// Drives the SMS windows through their named child widgets, as a librarian would, against the
// fixture's gateway and database. Buttons are clicked and boxes filled through the click and type
// helpers. Each modal dialog a window opens is handed to the ModalRunner in the registry: a test
// sets its own runner for each step, and cleanup clears it after every test. addReader inserts
// rows into 读者资料 for the import and look-up buttons, and account reads stored values back from the
// system table. The checks cover the number rule, the sending window's list, imports and limits,
// the account, password and top-up windows, a missing gateway, and the entries that open each
// window.
void click(QWidget& w, const char* button) { child<QPushButton>(w, button)->click(); }
void type(QWidget& w, const char* box, const QString& text) { child<QLineEdit>(w, box)->setText(text); }

// unlimited defaults to 是 and expiry to none, so a reader added without them is never treated as
// expired.
void addReader(const QString& number, const QString& name, const QString& phone, const QDate& birth,
               const QString& unlimited = "是", const QDate& expiry = {}) {
    // Dates go in as yyyy-MM-dd text; an invalid QDate becomes NULL.
    auto date = [](const QDate& d) { return d.isValid() ? QVariant(d.toString("yyyy-MM-dd")) : QVariant(); };
    // Bound values follow the column order of the insert: number, name, phone, birth date,
    // unlimited, end date.
    app::session().connection().exec("insert into [读者资料] ([读者编号],[读者姓名],[联系电话],[出生日期],[无限制],[截止日期]) "
                            "values (?,?,?,?,?,?)",
                            {number, name, phone, date(birth), unlimited, date(expiry)});
}

// Returns the stored text as it is, so a password read this way is still in its sealed form.
QString account(systemtablestore::InfoText which) { return systemtablestore::readInfo(app::session().connection(), which); }

}  // namespace

class TestSmsWindows : public QObject {
    Q_OBJECT

private slots:
    // Clearing the runner here means that a lambda holding a finished test's locals is never run
    // by the next test.
    void cleanup() { registry::set<windows::ModalRunner>(nullptr); }

    void numberRule_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("taken");
        QTest::newRow("new") << QStringList{"13800000001"} << "13800000002" << true;
        QTest::newRow("listed") << QStringList{"13800000001"} << "13800000001" << false;
        // A candidate that is the start of a listed number is refused too, not only an exact
        // match.
        QTest::newRow("a listed number begins with it") << QStringList{"138000000012"} << "13800000001" << false;
        // One character short of the 11 a mobile number needs.
        QTest::newRow("10 characters") << QStringList{} << "1380000000" << false;
        // The trailing blank makes 12 characters, so the candidate is refused rather than trimmed.
        QTest::newRow("blank after: 12") << QStringList{} << "13800000001 " << false;
        QTest::newRow("fixed line") << QStringList{} << "010-66668888" << false;
        QTest::newRow("empty") << QStringList{} << "" << false;
    }
    void numberRule() {
        QFETCH(QStringList, listed);
        QFETCH(QString, candidate);
        QFETCH(bool, taken);
        // takesNumber returns true only when the candidate may join the listed numbers.
        QCOMPARE(sms::takesNumber(listed, candidate), taken);
    }

    void typedNumbersAndTextFile() {
        SmsHome s;
        TfrmDuanXinMain w;
        w.show();
        // Typed numbers, one per line; 取消 adds nothing, 确定 without numbers is refused.
        QStringList runs;
        // Runs each time the window opens its input dialog. The first run cancels; the second
        // tries a blank box, then a full list.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* input = qobject_cast<TfrmDuanxinAdd*>(d);
            QCOMPARE(input->windowTitle(), QString("输入手机号码"));
            auto* memo = child<QPlainTextEdit>(*input, "Memo1");
            QCOMPARE(memo->toPlainText(), QString());
            runs << "shown";
            // The first run: a number is typed but 取消 is pressed, so nothing may reach the list.
            if (runs.size() == 1) {
                memo->setPlainText("13800000009");
                click(*input, "BitBtn2");
                return;
            }
            memo->setPlainText("  \n");
            click(*input, "BitBtn1");
            // A blank box is refused and the dialog stays open, so a second 确定 on the same dialog
            // is possible.
            QVERIFY(input->isVisible());
            // Duplicates, blanks around numbers and a 10-character entry. Only 13800000001, once,
            // and 13800000004 are taken; the entries with a leading or trailing blank are dropped,
            // not trimmed.
            memo->setPlainText("13800000001\n13800000001\n 13800000002\n13800000003 \n1380000000\n13800000004\n");
            click(*input, "BitBtn1");
        }));
        click(w, "BitBtn1");
        // The canceled dialog left the list empty.
        QCOMPARE(w.numbers(), QStringList());
        click(w, "BitBtn1");
        // The one message comes from the blank attempt in the second run.
        QCOMPARE(s.home.messages.texts(), QStringList{"请输入手机号码！"});
        QCOMPARE(w.numbers(), (QStringList{"13800000001", "13800000004"}));
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QString("手机号码数量：2"));

        // A text file (with a byte-order mark and Windows line ends): the same rule, added to the list.
        QFile f(s.home.file("numbers.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // After the mark: 13900000001 is taken once, 13800000004 is already listed, the trailing
        // blank drops 13900000002, and the last line is read even without a line end.
        f.write("\xEF\xBB\xBF" "13900000001\r\n13800000004\r\n13900000001\r\n13900000002 \r\n13900000003");
        f.close();
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* dlg = qobject_cast<QFileDialog*>(d);
            QVERIFY(dlg);
            QCOMPARE(dlg->objectName(), QString("OpenDialog1"));
            dlg->selectFile(s.home.file("numbers.txt"));
            d->accept();
        }));
        click(w, "BitBtn4");
        QCOMPARE(w.numbers(), (QStringList{"13800000001", "13800000004", "13900000001", "13900000003"}));
        // The file import leaves the content box untouched.
        QCOMPARE(child<QPlainTextEdit>(w, "Memo2")->toPlainText(), QString());

        // A double click deletes the selected row; 清空号码列表 empties the list and the box.
        auto* list = child<QTreeWidget>(w, "ListView1");
        // Row 1 holds 13800000004, the number the double click removes.
        list->setCurrentItem(list->topLevelItem(1));
        w.ListView1DblClick();
        QCOMPARE(w.numbers(), (QStringList{"13800000001", "13900000001", "13900000003"}));
        // Edit1 is given text so that the clearing of the box can be seen.
        type(w, "Edit1", "R1");
        click(w, "BitBtn3");
        QCOMPARE(w.numbers(), QStringList());
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString());
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QString("手机号码数量：0"));
    }

    void readerImportsAndLookUp() {
        SmsHome s;
        const QDate today = QDate::currentDate();
        // Year 2000 with today's month and day. The "this month" date uses day 1, or day 2 when
        // today is the 1st, so it never falls on today.
        const QDate birthdayToday(2000, today.month(), today.day());
        const QDate birthdayThisMonth(2000, today.month(), today.day() == 1 ? 2 : 1);
        // The last day of the current month: the first of next month less one day.
        const QDate monthEnd = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
        addReader("R001", "张一", "13900000001", birthdayToday);
        addReader("R002", "李二", "13900000002", birthdayThisMonth, "否", QDate(2020, 1, 15));
        addReader("R003", "王三", "0106666888", birthdayToday);  // a fixed line: never added
        addReader("R004", "赵四", "13900000004", {}, "否", monthEnd);
        addReader("R005", "孙五", "13900000001", {});
        // R006: birthday in the month after today's month, end date today.
        addReader("R006", "周六", "13900000006", birthdayToday.addYears(-1).addMonths(1), "否", today);
        addReader("R007", "吴七", "13900000007", {}, "是", QDate(2020, 1, 15));  // unlimited: not expired

        TfrmDuanXinMain w;
        w.show();
        // Button1 lists every mobile once, so R005's repeat of R001's number and R003's fixed line
        // are left out. Button2 keeps only R002, the limited reader whose end date has passed.
        // Button3 keeps the birthdays this month, Button4 today's birthday, and Button5 the end
        // dates of today and the month's last day.
        const std::pair<const char*, QStringList> imports[] = {
            {"Button1", {"13900000001", "13900000002", "13900000004", "13900000006", "13900000007"}},
            {"Button2", {"13900000002"}},
            {"Button3", {"13900000001", "13900000002"}},
            {"Button4", {"13900000001"}},
            {"Button5", {"13900000004", "13900000006"}},
        };
        for (const auto& [button, expected] : imports) {
            click(w, button);  // each replaces what the list held
            QCOMPARE(w.numbers(), expected);
        }
        // The tree's second column holds the reader's name; after Button5, row 0 is R004.
        QCOMPARE(child<QTreeWidget>(w, "ListView1")->topLevelItem(0)->text(1), QString("赵四"));

        // The reader look-up by number.
        auto* box = child<QLineEdit>(w, "Edit1");
        box->setText("  ");
        // Return starts the look-up; the blank box gives the first message below.
        QTest::keyClick(box, Qt::Key_Return);
        box->setText("R999");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(s.home.messages.texts(), (QStringList{"请输入读者编号！", "没有找到该读者编号！"}));
        // The unknown number is left selected, ready to be typed over.
        QCOMPARE(box->selectedText(), QString("R999"));
        box->setText(" R002 ");
        QTest::keyClick(box, Qt::Key_Return);
        // " R002 " is trimmed, looked up and appended to the Button5 list, and the box is emptied
        // afterwards.
        QCOMPARE(w.numbers(), (QStringList{"13900000004", "13900000006", "13900000002"}));
        QCOMPARE(child<QTreeWidget>(w, "ListView1")->topLevelItem(2)->text(1), QString("李二"));
        QCOMPARE(box->text(), QString());

        // The reader picker fills the box and looks the chosen reader up.
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* picker = qobject_cast<TfrmSelReader*>(d);
            QVERIFY(picker);
            // Moving the picker's data set to R007 and pressing SpeedButton1 chooses that reader.
            child<DataSet>(*picker, "ADOQuery1")->locate("读者编号", "R007");
            child<QToolButton>(*picker, "SpeedButton1")->click();
        }));
        child<QToolButton>(w, "SpeedButton5")->click();
        QCOMPARE(w.numbers().last(), QString("13900000007"));
    }

    void sending() {
        SmsHome s;
        // 250 answers the account test, 0 the first send and -3 the second.
        s.gateway.replies = {"250", "0", "-3"};
        TfrmDuanXinMain w;
        w.show();
        auto* memo = child<QPlainTextEdit>(w, "Memo1");
        // With no numbers yet, the send is refused before the content is looked at.
        click(w, "BitBtn11");
        w.offerNumber("13800000001");
        w.offerNumber("13800000002");
        memo->setPlainText("   ");
        click(w, "BitBtn11");
        // 129 characters (Chinese ones count 1) are refused; 128 are sent.
        memo->setPlainText(QString(128, QChar(0x4E66)) + "x");
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QString("129"));
        click(w, "BitBtn11");
        QCOMPARE(s.home.messages.texts(), (QStringList{"请输入手机号码！", "请输入短信内容！", "短信内容最大为128个字符！"}));
        QVERIFY(s.gateway.requests.isEmpty());

        // Enter does not break the message into lines.
        memo->setPlainText(QString(127, QChar(0x4E66)));
        memo->moveCursor(QTextCursor::End);
        // Return adds no line break, so with the & the count reaches 128, not 129, and the text
        // may be sent.
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "&");
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QString("128"));

        s.home.messages.clear();
        // BitBtn8 tests the account through SelSum, as the path checked below shows.
        click(w, "BitBtn8");
        click(w, "BitBtn11");
        click(w, "BitBtn11");
        QCOMPARE(s.home.messages.texts(), (QStringList{"剩余短信数量：250 条，测试通过，可以发短信！", "短信发送成功！",
                                                       "帐号或密码错误，请重新输入！"}));
        // Success is shown under the warning icon, the refused second send as a plain message.
        QCOMPARE(s.home.messages.shown[1].kind, msg::Kind::Warning);
        QCOMPARE(s.home.messages.shown[2].kind, msg::Kind::Plain);
        QCOMPARE(s.gateway.requests[0].path, QByteArray("/WS/SelSum.aspx"));
        QCOMPARE(s.gateway.requests[0].field("Pwd"), QString("p&ss=1"));
        const auto& sent = s.gateway.requests[1];
        QCOMPARE(sent.path, QByteArray("/WS/BatchSend.aspx"));
        QCOMPARE(sent.field("CorpID"), QString("corp1"));
        QCOMPARE(sent.field("Mobile"), QString("13800000001,13800000002"));  // one request for all
        QCOMPARE(sent.field("Content"), QString(127, QChar(0x4E66)) + "&");
        QCOMPARE(w.numbers().size(), 2);  // the list stays
    }

    // A gateway that never answers: the time-out in the error dialog.
    void sendingTimesOut() {
        // Built with 1, the same value whose one-second wait the time-out message names.
        SmsHome quiet(1);
        quiet.gateway.silent = true;
        TfrmDuanXinMain w2;
        w2.show();
        w2.offerNumber("13800000001");
        child<QPlainTextEdit>(w2, "Memo1")->setPlainText("明天闭馆");
        click(w2, "BitBtn11");
        QCOMPARE(quiet.home.messages.shown.size(), 1);
        // The window shows the time-out as an error, though sendNotices shows the same kind of
        // failure as a plain message.
        QCOMPARE(quiet.home.messages.shown[0].kind, msg::Kind::Error);
        QVERIFY(quiet.home.messages.last().startsWith("连接短信服务器超时"));
    }

    void accountWindow_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("no user") << " " << "pw" << "sms.provider.cn" << "输入短信用户名！";
        QTest::newRow("no password") << "corp1" << "  " << "sms.provider.cn" << "输入短信密码！";
        QTest::newRow("no address") << "corp1" << "pw" << " " << "请输入短信服务器地址！";
        QTest::newRow("not an address") << "corp1" << "pw" << "ftp://sms.provider.cn" << "短信服务器地址不是有效的网址！";
        // User and password are trimmed and the address loses its trailing slash and gains https.
        QTest::newRow("saved") << " corp2 " << " pw2 " << "sms.provider.cn/" << "保存成功！请点击【测试】按钮！";
    }
    void accountWindow() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, address);
        QFETCH(QString, message);
        TestHome home;
        home.createDm();
        TfrmDuanXinServer w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("连接服务器"));
        type(w, "Edit2", user);
        type(w, "Edit3", password);
        type(w, "Edit5", address);
        click(w, "BitBtn1");
        QCOMPARE(home.messages.texts(), QStringList{message});
        // Only the "saved" row may write anything; every other row must leave both stores empty.
        const bool saved = message.startsWith("保存成功");
        QCOMPARE(account(systemtablestore::InfoText::SmsUser), saved ? QString("corp2") : QString());
        // A refused row writes no gateway address to the settings.
        QCOMPARE(app::settings().iniText("sms", "gateway"), saved ? QString("https://sms.provider.cn") : QString());
        if (!saved) return;
        // The password is stored sealed, and reading the account opens it again.
        QVERIFY(account(systemtablestore::InfoText::SmsPassword).startsWith("aes256gcm:"));
        QCOMPARE(sms::readAccount(app::session().connection()).password, QString("pw2"));
    }

    // The stored password never comes back into the window; an empty box keeps it.
    void accountWindowKeepsThePassword() {
        SmsHome s;
        // -1 answers the test with the wrong password, 42 the test with the stored one.
        s.gateway.replies = {"-1", "42"};
        TfrmDuanXinServer w;
        w.show();
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("corp1"));
        // The password box starts empty even though a password is stored.
        QCOMPARE(child<QLineEdit>(w, "Edit3")->text(), QString());
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), s.gateway.address());
        // 【测试】 with the boxes as typed: the typed password, then the stored one.
        type(w, "Edit3", "wrong");
        click(w, "BitBtn2");
        // With the box empty again, the stored password is used, as requests[1] shows.
        type(w, "Edit3", "");
        click(w, "BitBtn2");
        QCOMPARE(s.home.messages.texts(),
                 (QStringList{"帐号或密码错误，请重新输入在保存！", "剩余短信数量：42 条，测试通过，可以发短信，请点击保存！"}));
        QCOMPARE(s.home.messages.shown[0].kind, msg::Kind::Plain);
        QCOMPARE(s.gateway.requests[0].field("Pwd"), QString("wrong"));
        QCOMPARE(s.gateway.requests[1].field("Pwd"), QString("p&ss=1"));
        // A typed address is tested before it is saved.
        type(w, "Edit5", "not a url at all");
        click(w, "BitBtn2");
        // The typed address is rejected before any post, so the count stays at 2.
        QCOMPARE(s.home.messages.last(), QString("短信服务器地址不是有效的网址！"));
        QCOMPARE(s.gateway.requests.size(), 2);

        type(w, "Edit5", s.gateway.address());
        type(w, "Edit2", "corp9");
        // Saving with the password box empty keeps the stored password and changes only the user.
        click(w, "BitBtn1");
        const sms::Account a = sms::readAccount(app::session().connection());
        QCOMPARE(a.user, QString("corp9"));
        QCOMPARE(a.password, QString("p&ss=1"));
        // No shown message reveals the stored password.
        for (const msg::Shown& m : s.home.messages.shown) QVERIFY(!m.text.contains("p&ss=1"));
    }

    void passwordWindow_data() {
        QTest::addColumn<QStringList>("boxes");  // user, old, new, confirmation
        QTest::addColumn<QString>("message");
        QTest::newRow("no user") << QStringList{"", "a", "b", "b"} << "输入短信用户名！";
        QTest::newRow("no old") << QStringList{"corp1", " ", "b", "b"} << "输入短信旧密码！";
        QTest::newRow("no new") << QStringList{"corp1", "a", "", ""} << "输入短信新密码！";
        QTest::newRow("mismatch") << QStringList{"corp1", "a", "b", "c"} << "新密码确认不符！";
        // The confirmation differs from the new password only by a trailing blank, so the check
        // passes and the request is posted; the gateway's -1 refuses it.
        QTest::newRow("refused") << QStringList{"corp1", "a", "b", "b "} << "帐号或密码错误，请重新输入！";
        // The new password is posted as typed, blanks included, but stored trimmed, and it matches
        // a confirmation without blanks.
        QTest::newRow("changed") << QStringList{"corp1", "p&ss=1", " new&pw ", "new&pw"} << "密码修改成功！";
    }
    void passwordWindow() {
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        SmsHome s;
        // Only the changed row gets 0; every other row that posts gets -1.
        s.gateway.replies = {message == "密码修改成功！" ? "0" : "-1"};
        TfrmDuanxinEditpass w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("短信帐号密码修改"));
        const char* names[] = {"Edit2", "Edit3", "Edit4", "Edit1"};
        for (int i = 0; i < 4; ++i) type(w, names[i], boxes[i]);
        click(w, "BitBtn1");
        QCOMPARE(s.home.messages.texts(), QStringList{message});
        // Only the two rows that pass every box check reach the gateway.
        const bool posted = message == "密码修改成功！" || message.startsWith("帐号");
        QCOMPARE(s.gateway.requests.size(), posted ? 1 : 0);
        if (posted) QCOMPARE(s.gateway.requests[0].field("NewPwd"), boxes[2]);  // as typed
        const sms::Account a = sms::readAccount(app::session().connection());
        // The stored password changes only on success; every other row keeps the fixture's
        // password.
        QCOMPARE(a.password, message == "密码修改成功！" ? QString("new&pw") : QString("p&ss=1"));
        QCOMPARE(a.user, QString("corp1"));
        w.hide();
        w.show();
        // Showing the window again empties the confirmation box.
        QCOMPARE(child<QLineEdit>(w, "Edit4")->text(), QString());
    }

    void topUpWindow_data() {
        QTest::addColumn<QStringList>("boxes");  // user, password, card, card password
        QTest::addColumn<QString>("message");
        QTest::newRow("no user") << QStringList{" ", "p", "c", "cp"} << "输入短信用户名！";
        QTest::newRow("no password") << QStringList{"u", "", "c", "cp"} << "输入短信密码！";
        QTest::newRow("no card") << QStringList{"u", "p", " ", "cp"} << "输入充值卡卡号！";
        QTest::newRow("no card password") << QStringList{"u", "p", "c", ""} << "输入充值卡密码！";
        QTest::newRow("refused") << QStringList{"u", "p", "c", "cp"} << "充值失败！请检查帐号或密码！";
        QTest::newRow("charged") << QStringList{" u ", "p", " c1 ", "cp"} << "充值成功！";
    }
    void topUpWindow() {
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        SmsHome s;
        // The reply envelope's ChargeUpResult is 100 for the charged row and -1 for every other
        // row.
        const QByteArray result = message == "充值成功！" ? "100" : "-1";
        s.gateway.replies = {"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                             "<ChargeUpResponse xmlns=\"http://tempuri.org/\"><ChargeUpResult>" + result +
                             "</ChargeUpResult></ChargeUpResponse></soap:Body></soap:Envelope>"};
        TfrmDuanxinCz w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("短信充值"));
        const char* names[] = {"Edit2", "Edit3", "Edit4", "Edit1"};
        for (int i = 0; i < 4; ++i) type(w, names[i], boxes[i]);
        click(w, "BitBtn1");
        QCOMPARE(s.home.messages.texts(), QStringList{message});
        // Empty boxes are refused before anything is posted; the other rows post exactly once.
        QCOMPARE(s.gateway.requests.size(), message.startsWith("输入") ? 0 : 1);
        if (message == "充值成功！") {
            QVERIFY(s.gateway.requests[0].body.contains("<CardNo>c1</CardNo>"));  // trimmed
            // Success appears under the warning icon.
            QCOMPARE(s.home.messages.shown[0].kind, msg::Kind::Warning);
        }
    }

    // Without a gateway address every request is refused under the warning icon of these
    // windows, before anything is posted.
    void noGatewayIsRefused() {
        SmsHome s;
        // An empty address in the settings, so that no request from these windows can be sent.
        s.home.setIni("sms", "gateway", "");
        TfrmDuanXinMain send;
        send.show();
        send.offerNumber("13800000001");
        child<QPlainTextEdit>(send, "Memo1")->setPlainText("明天闭馆");
        // The account test and the send are both refused, which gives two of the four warnings.
        click(send, "BitBtn8");
        click(send, "BitBtn11");
        TfrmDuanxinEditpass password;
        password.show();
        const char* passwordBoxes[] = {"Edit2", "Edit3", "Edit4", "Edit1"};
        for (const char* box : passwordBoxes) type(password, box, "a");
        click(password, "BitBtn1");
        TfrmDuanxinCz topUp;
        topUp.show();
        // The top-up boxes are all filled with "a", so the order they are named in does not
        // matter.
        for (const char* box : {"Edit1", "Edit2", "Edit3", "Edit4"}) type(topUp, box, "a");
        click(topUp, "BitBtn1");
        // One refusal for each of the four attempts, all with the same message.
        QCOMPARE(s.home.messages.texts(), QStringList(4, sms::noGatewayMessage()));
        for (const msg::Shown& m : s.home.messages.shown) QCOMPARE(m.kind, msg::Kind::Warning);
        QVERIFY(s.gateway.requests.isEmpty());
    }

    void entriesOpenTheWindows() {
        SmsHome s;
        circulation::registerEntries();
        QStringList titles;
        // The runner only records each title, so every window opened through an entry closes again
        // without being used.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) { titles << d->windowTitle(); }));
        for (const char* e : {"actDuanXin", "actDuanXinServer", "actDuanxinEditpass", "actDuanxinCz"})
            QVERIFY(entries::open(QString::fromLatin1(e)));
        QCOMPARE(titles, (QStringList{"发送短信", "连接服务器", "短信帐号密码修改", "短信充值"}));
        // Closes whatever windows the entries left open, so none outlives the test.
        windows::destroyAll();
    }
};

QTEST_MAIN(TestSmsWindows)
#include "test_smswindows.moc"
