/*
 * Tests the settings windows that edit operators and system values. TfrmName and TfrmyyDay, both
 * used through SysInfoFieldDlg, edit the library name and the reservation days. TfrmSetMan lists
 * operators and switches between browse and edit states. TfrmModiPass changes the logged-in
 * operator's password. Each slot builds a fresh TestHome with `createDm`, finds controls by object
 * name through `child`, and clicks them. It reads shown messages from `home.messages`, which also
 * supplies the answers to questions. Passwords are checked as hashes through `password::verify`
 * and the login store, never as stored text.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/rules/PasswordHash.h"
#include "core/storage/LoginStore.h"
#include "core/storage/OperatorStore.h"
#include "shell/dmdal.h"
#include "shell/windows/ModiPassDlg.h"
#include "shell/windows/NameDlg.h"
#include "shell/windows/setmanDlg.h"
#include "shell/windows/yyDayDlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

class TestOperators : public QObject {
    Q_OBJECT

    static void click(QWidget& w, const char* name) { child<QPushButton>(w, name)->click(); }
    // Uses `scalar`, so with several rows of that name only one row's hash is read.
    static QString storedHash(const QString& name) {
        return asText(app::session().connection().scalar("select [密码] from [管理员] where [用户名]=?", {name}));
    }
    // Browse: editors and save/cancel off, add/modify/delete on; editing: the other way.
    static void checkState(TfrmSetMan& w, bool editing) {
        QCOMPARE(w.isEditingState(), editing);
        // The checks pair each control with the state it must follow; the grid is usable only
        // while browsing.
        for (const char* n : {"DBEdit1", "DBEdit2", "DBCheckBox1", "DBCheckBox25", "BitBtn4", "BitBtn5"})
            QCOMPARE(child(w, n)->isEnabled(), editing);
        for (const char* n : {"BitBtn1", "BitBtn2", "BitBtn3", "DBGridEh1"}) QCOMPARE(child(w, n)->isEnabled(), !editing);
    }

private slots:
    void nameAndDays_data() {
        QTest::addColumn<bool>("days");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("stored");
        // A name of blanks alone is refused and the default 图书馆 stays. A name with blanks around
        // it is stored as typed, untrimmed.
        QTest::newRow("name of blanks") << false << "   " << "请输入图书馆名称！" << QVariant("图书馆");
        QTest::newRow("name kept with blanks") << false << " 市图书馆 " << "保存成功！" << QVariant(" 市图书馆 ");
        QTest::newRow("days empty") << true << "" << "请输入预约天数！" << QVariant(7);
        QTest::newRow("days") << true << "14" << "保存成功！" << QVariant(14);
    }
    void nameAndDays() {
        QFETCH(bool, days);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QVariant, stored);
        TestHome home;
        home.createDm();
        std::unique_ptr<SysInfoFieldDlg> w;
        if (days) w.reset(new TfrmyyDay);
        else w.reset(new TfrmName);
        w->show();
        auto* e = child<QLineEdit>(*w, "Edit1");
        QCOMPARE(e->text(), days ? QString("7") : QString("图书馆"));
        e->setText(typed);
        click(*w, "BitBtn1");
        QCOMPARE(home.messages.texts(), QStringList{message});
        // A refusal keeps the window open; a save closes it.
        QCOMPARE(w->isVisible(), message != "保存成功！");
        const QVariant v = app::session().connection().scalar(days ? "select [预约天数] from [系统信息]" : "select [图书馆名称] from [系统信息]");
        QCOMPARE(asText(v), stored.toString());
        if (days) {
            e->clear();
            // The days edit accepts digits only: "1x2" becomes "12".
            QTest::keyClicks(e, "1x2");
            QCOMPARE(e->text(), QString("12"));
        }
    }

    void operatorAddSaveModify() {
        TestHome home;
        home.createDm();
        TfrmSetMan w;
        w.show();
        // The fresh database holds the one operator admin.
        QCOMPARE(w.dataSet()->recordCount(), 1);
        checkState(w, false);
        QCOMPARE(child<QLineEdit>(w, "DBEdit1")->text(), QString("admin"));
        QCOMPARE(child<QCheckBox>(w, "DBCheckBox15")->text(), QString("充扣押金"));

        // Adding clears the row, unticks the rights and puts focus on the user name. Saving checks
        // the name first, then the password, and stays in editing after each refusal.
        click(w, "BitBtn1");  // add
        checkState(w, true);
        QCOMPARE(w.focusWidget(), child(w, "DBEdit1"));
        QVERIFY(!child<QCheckBox>(w, "DBCheckBox1")->isChecked());
        QCOMPARE(child<QLineEdit>(w, "DBEdit2")->text(), QString());
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("请输入用户名！"));
        checkState(w, true);
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), "lib");
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("请输入密码！"));
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit2"), "pw1");
        child<QCheckBox>(w, "DBCheckBox2")->click();
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("保存成功！"));
        checkState(w, false);
        const QString hash = storedHash("lib");
        QVERIFY(password::verify("pw1", hash));
        // Only DBCheckBox2 was ticked, and the sum of these three rights columns is 1.
        QCOMPARE(app::session().connection().scalar("select [书籍借还]+[系统设置]+[短信充值] from [管理员] where [用户名]='lib'").toInt(), 1);

        // Modify the flags only: the password stays; typing replaces it.
        click(w, "BitBtn2");
        checkState(w, true);
        QCOMPARE(child<QLineEdit>(w, "DBEdit2")->text().size(), 8);  // a stand-in, not the hash
        child<QCheckBox>(w, "DBCheckBox1")->click();
        click(w, "BitBtn4");
        // A save that did not touch the password box keeps the earlier hash unchanged, while
        // DBCheckBox1 sets 系统设置.
        QCOMPARE(storedHash("lib"), hash);
        QCOMPARE(app::session().connection().scalar("select [系统设置] from [管理员] where [用户名]='lib'").toInt(), 1);
        click(w, "BitBtn2");
        // The first key replaces what the box held, so the box ends as "pw2" alone.
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit2"), "pw2");
        QCOMPARE(child<QLineEdit>(w, "DBEdit2")->text(), QString("pw2"));
        click(w, "BitBtn4");
        QVERIFY(password::verify("pw2", storedHash("lib")));
        QVERIFY(operatorstore::verify(app::session().connection(), "lib", "pw2"));
        // The login takes the password without blanks around it; so does the store.
        click(w, "BitBtn2");
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit2"), " pw3 ");
        click(w, "BitBtn4");
        QCOMPARE(loginstore::checkLogin(app::session().connection(), "lib", " pw3 ").outcome, loginstore::LoginResult::Accepted);
        click(w, "BitBtn2");
        // Blanks alone count as no password once trimmed, and the save is refused. The cancel then
        // leaves editing.
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit2"), "  ");
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("请输入密码！"));
        click(w, "BitBtn5");

        // Cancel drops a new row.
        click(w, "BitBtn1");
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), "temp");
        click(w, "BitBtn5");
        checkState(w, false);
        // The cancelled new row is gone from both the data set and the table, leaving admin and
        // lib.
        QCOMPARE(w.dataSet()->recordCount(), 2);
        QCOMPARE(app::session().connection().scalar("select count(*) from [管理员]").toInt(), 2);
    }

    // Coming back from minimised is no new showing: the row being typed stays.
    void restoreKeepsTheRowBeingTyped() {
        TestHome home;
        home.createDm();
        TfrmSetMan w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        click(w, "BitBtn1");
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), "lib");
        // The short waits let the minimise and restore events reach the window before the state is
        // checked.
        w.showMinimized();
        QTest::qWait(50);
        w.showNormal();
        QTest::qWait(50);
        checkState(w, true);
        QCOMPARE(child<QLineEdit>(w, "DBEdit1")->text(), QString("lib"));
    }

    void lastOperatorCannotBeDeleted() {
        TestHome home;
        home.createDm();
        // A second operator holding 系统设置 keeps the rights rule from blocking these deletes.
        app::session().connection().exec("insert into [管理员] ([用户名],[密码],[系统设置]) values ('b',?,1)", {password::hash("x")});
        TfrmSetMan w;
        w.show();
        // The first question is answered No, and the count stays 2.
        home.messages.answers = {false};
        click(w, "BitBtn3");
        QCOMPARE(home.messages.last(), QString("是否确定删除当前管理员？"));
        QCOMPARE(w.dataSet()->recordCount(), 2);
        click(w, "BitBtn3");  // answered Yes
        QCOMPARE(app::session().connection().scalar("select count(*) from [管理员]").toInt(), 1);
        home.messages.clear();
        // With one operator left, delete shows nothing at all and removes nothing.
        click(w, "BitBtn3");
        QVERIFY(home.messages.shown.isEmpty());
        QCOMPARE(app::session().connection().scalar("select count(*) from [管理员]").toInt(), 1);
    }

    // Somebody must keep the right to the settings windows: a save or delete that would leave
    // no operator with 系统设置 is refused, and nothing changes.
    void settingsRightKeepsAHolder() {
        TestHome home;
        home.createDm();
        const QString refusal = "至少要有一个管理员拥有【系统设置】权限！";
        // clerk is inserted without 系统设置, leaving admin as the only holder.
        app::session().connection().exec("insert into [管理员] ([用户名],[密码]) values ('clerk',?)", {password::hash("x")});
        auto holders = [] { return app::session().connection().scalar("select count(*) from [管理员] where [系统设置]<>0").toInt(); };
        TfrmSetMan w;
        w.show();
        QCOMPARE(child<QLineEdit>(w, "DBEdit1")->text(), QString("admin"));
        // Unticking it on the only holder.
        click(w, "BitBtn2");
        child<QCheckBox>(w, "DBCheckBox1")->click();
        click(w, "BitBtn4");
        // The refusal is the only message; the window stays in editing and the right is not
        // removed.
        QCOMPARE(home.messages.texts(), QStringList{refusal});
        checkState(w, true);
        QCOMPARE(holders(), 1);
        click(w, "BitBtn5");
        // Deleting the only holder: refused before any question.
        home.messages.clear();
        click(w, "BitBtn3");
        QCOMPARE(home.messages.texts(), QStringList{refusal});
        QCOMPARE(app::session().connection().scalar("select count(*) from [管理员]").toInt(), 2);
        // Once another operator holds it, both go through.
        w.dataSet()->locate("用户名", "clerk");
        click(w, "BitBtn2");
        child<QCheckBox>(w, "DBCheckBox1")->click();
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("保存成功！"));
        QCOMPARE(holders(), 2);
        w.dataSet()->locate("用户名", "admin");
        click(w, "BitBtn3");
        QCOMPARE(app::session().connection().scalar("select count(*) from [管理员]").toInt(), 1);
        // A new operator without it changes nothing for the holder.
        click(w, "BitBtn1");
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), "new");
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit2"), "pw");
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("保存成功！"));
    }

    // A name that differs from another operator's only by blanks around it would log in as
    // that operator: it is refused, for a new operator and for a renamed one alike.
    void namesDifferingOnlyByBlanksRefused() {
        TestHome home;
        home.createDm();
        TfrmSetMan w;
        w.show();
        click(w, "BitBtn1");
        // "admin " trimmed equals admin, so it is refused. " lib" is then accepted, and afterwards
        // renaming admin to "lib" collides with it in turn. The admin row is still there after
        // that refusal.
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), "admin ");
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit2"), "pw");
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("用户名【admin 】与管理员【admin】只差前后的空格，请换一个用户名！"));
        checkState(w, true);
        child<QLineEdit>(w, "DBEdit1")->setText(" lib");
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("保存成功！"));
        w.dataSet()->locate("用户名", "admin");
        click(w, "BitBtn2");
        child<QLineEdit>(w, "DBEdit1")->setText("lib");
        click(w, "BitBtn4");
        QCOMPARE(home.messages.last(), QString("用户名【lib】与管理员【 lib】只差前后的空格，请换一个用户名！"));
        QCOMPARE(app::session().connection().scalar("select count(*) from [管理员] where [用户名]='admin'").toInt(), 1);
    }

    void passwordChange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("typed");  // old, new, confirm
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // An unknown operator gets the same message as a wrong old password. "other" matches only
        // the second admin row, yet the change still succeeds.
        QTest::newRow("wrong old") << "admin" << QStringList{"x", "n", "n"} << "旧密码错误！" << "Edit4";
        QTest::newRow("unknown operator") << "nobody" << QStringList{"52716", "n", "n"} << "旧密码错误！" << "Edit4";
        QTest::newRow("empty new") << "admin" << QStringList{"52716", "", ""} << "密码不能为空！" << "Edit2";
        QTest::newRow("mismatch") << "admin" << QStringList{"52716", "n1", "n2"} << "确认密码不符！" << "Edit3";
        QTest::newRow("changed") << "admin" << QStringList{"52716", "n1", "n1"} << "密码修改成功！" << "";
        QTest::newRow("second row of a name") << "admin" << QStringList{"other", "n1", "n1"} << "密码修改成功！" << "";
        // Blanks around a password count for nothing, as at the login.
        QTest::newRow("blanks only") << "admin" << QStringList{"52716", "  ", "  "} << "密码不能为空！" << "Edit2";
        // Each value is trimmed: " 52716" matches the old password, and " n1 " confirms "n1".
        QTest::newRow("blanks around") << "admin" << QStringList{" 52716", " n1 ", "n1"} << "密码修改成功！" << "";
        // The operator logged in as "admin " (names count without blanks around them).
        QTest::newRow("name typed with a blank") << "admin " << QStringList{"52716", "n1", "n1"} << "密码修改成功！" << "";
    }
    void passwordChange() {
        QFETCH(QString, name);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestHome home;
        home.createDm();
        // Two operators may bear one name; both take the new password.
        app::session().connection().exec("insert into [管理员] ([用户名],[密码]) values ('admin',?)", {password::hash("other")});
        TfrmModiPass w;
        // The login happens after the window is built but before it is shown, and Edit1 still
        // shows that name.
        app::session().logIn(name, Rights::all());
        w.show();
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), name);
        QVERIFY(child<QLineEdit>(w, "Edit1")->isReadOnly());
        child<QLineEdit>(w, "Edit4")->setText(typed[0]);
        child<QLineEdit>(w, "Edit2")->setText(typed[1]);
        child<QLineEdit>(w, "Edit3")->setText(typed[2]);
        click(w, "BitBtn1");
        QCOMPARE(home.messages.texts(), QStringList{message});
        const auto hashes = app::session().connection().rows("select [密码] from [管理员] where [用户名]='admin'");
        if (focus.isEmpty()) {
            QVERIFY(!w.isVisible());
            for (const Row& r : hashes) QVERIFY(password::verify("n1", asText(r[0])));
            // The login trims the typed "n1 ", and it is accepted.
            QCOMPARE(loginstore::checkLogin(app::session().connection(), "admin", "n1 ").outcome, loginstore::LoginResult::Accepted);
            return;
        }
        QCOMPARE(home.messages.shown[0].caption, QString("警告"));
        QCOMPARE(w.focusWidget(), child(w, focus));
        // On refusal, the first row still verifies its old password and the second row still
        // verifies "other".
        QVERIFY(password::verify("52716", asText(hashes[0][0])));
        QVERIFY(password::verify("other", asText(hashes[1][0])));
        // Showing again empties the password boxes.
        w.hide();
        w.show();
        QCOMPARE(child<QLineEdit>(w, "Edit4")->text(), QString());
    }
};

QTEST_MAIN(TestOperators)
#include "test_operators.moc"
