/*
 * Tests the proxy settings dialog TfrmDaiLi by ticking its checkbox, filling the address and port
 * boxes and pressing the save button, then checking the messages shown, the in-memory settings and
 * the ini file. Each test builds its own TestHome, and the dm must be created before the dialog is
 * constructed. Refused input must leave Dl at 0 and write no setnet/dl key. An accepted save must
 * store trimmed values and leave other setnet keys alone.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/dmdal.h"
#include "shell/windows/dailiDlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

class TestDaiLi : public QObject {
    Q_OBJECT


private slots:
    // Each row names one refused input and the single message it must raise: a blank address, or a
    // port that is blank, non-numeric, outside 1 to 65535, or signed.
    void refusals_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("no address") << " " << "8080" << "请输入代理服务器地址！";
        QTest::newRow("no port") << "10.0.0.1" << " " << "请输入代理服务器端口！";
        QTest::newRow("port not a number") << "10.0.0.1" << "80a" << "请输入代理服务器端口！";
        QTest::newRow("port 0") << "10.0.0.1" << "0" << "请输入代理服务器端口！";
        QTest::newRow("port too big") << "10.0.0.1" << "65536" << "请输入代理服务器端口！";
        // A leading plus sign is refused even though its digits form a valid port.
        QTest::newRow("signed port") << "10.0.0.1" << "+80" << "请输入代理服务器端口！";
    }
    void refusals() {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, message);
        TestHome home;
        home.createDm();
        TfrmDaiLi w;
        w.show();
        // The dialog opens with the proxy off and the address box disabled, so the checkbox must
        // be clicked before the boxes take text.
        QVERIFY(!child<QCheckBox>(w, "CheckBox1")->isChecked());
        QVERIFY(!child(w, "Edit1")->isEnabled());
        child<QCheckBox>(w, "CheckBox1")->click();
        child<QLineEdit>(w, "Edit1")->setText(address);
        child<QLineEdit>(w, "Edit2")->setText(port);
        child<QPushButton>(w, "BitBtn1")->click();
        // Exactly one message is expected, so a refusal must stop the save before any success
        // message.
        QCOMPARE(home.messages.texts(), QStringList{message});
        QCOMPARE(app::settings()->Dl, 0);
        // Checking the ini file as well as the in-memory value shows that nothing was written on
        // refusal.
        QVERIFY(!app::settings().hasIniKey("setnet", "dl"));
    }

    void saveOnAndOff() {
        TestHome home;
        // Preset credentials that the dialog does not edit, which must survive the save untouched.
        home.setIni("setnet", "dlname", "user1");
        home.setIni("setnet", "dlpass", "secret");
        home.createDm();
        TfrmDaiLi w;
        w.show();
        child<QCheckBox>(w, "CheckBox1")->click();
        // The padded address must come back as "proxy.lib", so the save trims it.
        child<QLineEdit>(w, "Edit1")->setText(" proxy.lib ");
        child<QLineEdit>(w, "Edit2")->setText("8080");
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList{"保存成功！"});
        QVERIFY(w.isVisible());
        QCOMPARE(app::settings()->Dl, 1);
        QCOMPARE(app::settings()->DlIp, QString("proxy.lib"));
        QCOMPARE(app::settings()->DlSort, QString("8080"));
        {
            // Scoped so that the later check opens a new QSettings after the second save.
            QSettings ini(home.file("set_ini/init_ini.ini"), QSettings::IniFormat);
            QCOMPARE(ini.value("setnet/dl").toInt(), 1);
            QCOMPARE(ini.value("setnet/dlip").toString(), QString("proxy.lib"));
            QCOMPARE(ini.value("setnet/dlsort").toString(), QString("8080"));
            QCOMPARE(ini.value("setnet/dlname").toString(), QString("user1"));
            QCOMPARE(ini.value("setnet/dlpass").toString(), QString("secret"));  // left as it was
        }

        // Switching off empties the boxes but keeps the stored proxy.
        child<QCheckBox>(w, "CheckBox1")->click();
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString());
        QVERIFY(!child(w, "Edit2")->isEnabled());
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(app::settings()->Dl, 0);
        QCOMPARE(app::settings()->DlIp, QString("proxy.lib"));
        QSettings ini(home.file("set_ini/init_ini.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("setnet/dl").toInt(), 0);
        QCOMPARE(ini.value("setnet/dlip").toString(), QString("proxy.lib"));
        // Hiding and showing again refills the boxes from the stored settings, not from the
        // cleared text.
        w.hide();
        w.show();
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString("proxy.lib"));
        QCOMPARE(child<QLineEdit>(w, "Edit2")->text(), QString("8080"));
    }
};

QTEST_MAIN(TestDaiLi)
#include "test_daili.moc"
