/*
 * Tests that drive the main window's settings menu entries and check what each one opens, saves or
 * refuses to save. Every test builds a TestHome and ShellWindows and registers a modal runner
 * lambda. The runner receives each dialog the entry opens, so it can read or fill the dialog and
 * then close it, which lets `trigger()` return. After the trigger returns, the test compares the
 * recorded dialog captions, the messages collected by `home.messages`, the values in
 * `app::settings()` and the main window's picture. `cleanup` removes the runner again once each
 * test function has run.
 */
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/App.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "shell/SkinEngine.h"
#include "shell/Windows.h"
#include "shell/windows/mainDlg.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

// Each settings entry of the main menu opens its window modally.
class TestSettingsMenu : public QObject {
    Q_OBJECT
private slots:
    // The runner lambdas capture the test's locals by reference. Clearing the runner after each
    // test means no later dialog is handed to a lambda whose captured variables have already been
    // destroyed.
    void cleanup() { registry::set<windows::ModalRunner>(nullptr); }

    void entriesOpenTheirWindows_data() {
        // Each row gives the action name used by `frmmain->entry` and the exact window title that
        // action must open.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("parameters") << "actSysSet" << "系统参数设置";
        QTest::newRow("numbering") << "actSetNumLength" << "设置编号宽度";
        QTest::newRow("dictionaries") << "actSetZd" << "设置数据字典";
        QTest::newRow("library name") << "actLibraryName" << "图书馆名称设置";
        QTest::newRow("reservation days") << "actYyDay" << "预约天数设置";
        QTest::newRow("operators") << "actSetMan" << "管理员设置";
        QTest::newRow("bulletins") << "actGongGao" << "网站公告栏设置";
        // The expected caption starts with a space. `QCOMPARE` on the list is exact, so the title
        // must keep that leading space.
        QTest::newRow("password") << "actModiPass" << " 管理员密码修改";
        QTest::newRow("proxy") << "actDaiLi" << "代理服务器上网设置";
        QTest::newRow("free labels") << "actPSelf" << "自定义条码打印";
        QTest::newRow("today") << "actToday" << "今日数据";
        QTest::newRow("clean-up") << "actClear" << "旧数据清理";
        QTest::newRow("advanced") << "actClearAll" << "高级操作";
    }
    void entriesOpenTheirWindows() {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        TestHome home;
        ShellWindows shell(home);
        QStringList seen;
        QString user;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            seen << d->windowTitle();
            // `Edit1` is read only in the password row, while the dialog is still alive; after
            // `reject()` it may be gone.
            if (auto* e = d->findChild<QLineEdit*>("Edit1"); e && entry == "actModiPass") user = e->text();
            d->reject();
        }));
        QAction* a = frmmain->entry(entry);
        // A disabled `QAction` ignores `trigger()`. Without this check, that case would surface
        // only as an empty `seen` list.
        QVERIFY(a->isEnabled());
        a->trigger();
        QCOMPARE(seen, QStringList{caption});
        if (entry == "actModiPass") QCOMPARE(user, QString("admin"));  // the logged-in operator
    }

    // Enter in a box of the small settings windows saves, as their save button is the default.
    void enterSaves_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("typed");  // objectName=text, the last box gets the Enter
        QTest::addColumn<QString>("message");
        QTest::newRow("library name") << "actLibraryName" << QStringList{"Edit1=市图书馆"} << "保存成功！";
        QTest::newRow("reservation days") << "actYyDay" << QStringList{"Edit1=9"} << "保存成功！";
        QTest::newRow("numbering") << "actSetNumLength" << QStringList{"Edit2=TS"} << "保存成功！";
        QTest::newRow("proxy") << "actDaiLi" << QStringList{"Edit1="} << "保存成功！";
        QTest::newRow("password") << "actModiPass" << QStringList{"Edit4=52716", "Edit2=n1", "Edit3=n1"} << "密码修改成功！";
    }
    void enterSaves() {
        QFETCH(QString, entry);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        TestHome home;
        ShellWindows shell(home);
        home.messages.clear();
        bool closed = false;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            QLineEdit* last = nullptr;
            for (const QString& t : typed) {
                last = child<QLineEdit>(*d, t.section('=', 0, 0));
                last->setText(t.section('=', 1));
            }
            // The last listed box gets focus and the Return key; in the password row that is
            // Edit3, after Edit4 and Edit2 are filled.
            last->setFocus();
            QTest::keyClick(last, Qt::Key_Return);
            // Visibility is read inside the runner, right after the key press, while the dialog
            // still exists.
            closed = !d->isVisible();
        }));
        frmmain->entry(entry)->trigger();
        QCOMPARE(home.messages.texts(), QStringList{message});
        QCOMPARE(closed, entry != "actDaiLi");  // the proxy window stays open after a save
    }

    // A settings file that cannot be written: every save path says so, and neither the run's
    // values nor what the window shows pretend that something was saved.
    void unwritableSettingsFileSavesNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("proxy") << "proxy";
        QTest::newRow("parameters") << "parameters";
        QTest::newRow("card reader") << "card reader";
        QTest::newRow("background") << "background";
        QTest::newRow("skin") << "skin";
    }
    void unwritableSettingsFileSavesNothing() {
        QFETCH(QString, path);
        TestHome home;
        // `installData` and the `setIni` call happen before `ShellWindows` is built, so the window
        // starts from that data and ini value.
        home.installData();
        home.setIni("SetUserInfo", "tc", 0);
        ShellWindows shell(home);
        const SettingValues before = app::settings().values();
        const QPixmap shownBefore = child<QLabel>(*frmmain, "Image1")->pixmap();
        QTemporaryDir elsewhere;
        const QString picture = elsewhere.filePath("花园.png");
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(picture));
        // Replaces the file chooser, so the background path gets this picture without a dialog
        // opening.
        frmmain->pictureChooser = [&] { return picture; };
        // The ini file becomes unwritable only after startup and the snapshot, so only the save
        // actions meet the failure.
        home.makeIniUnwritable();
        home.messages.clear();
        bool boxStillTicked = false;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            if (path == "proxy") {
                child<QCheckBox>(*d, "CheckBox1")->click();
                child<QLineEdit>(*d, "Edit1")->setText("proxy.lib");
                child<QLineEdit>(*d, "Edit2")->setText("8080");
                child<QPushButton>(*d, "BitBtn1")->click();
            } else if (path == "parameters") {
                child<QRadioButton>(*d, "RadioButton11")->setChecked(true);
                child<QCheckBox>(*d, "CheckBox7")->setChecked(true);
                child<QPushButton>(*d, "BitBtn1")->click();
            } else {
                child<QCheckBox>(*d, "CheckBox5")->click();
                boxStillTicked = child<QCheckBox>(*d, "CheckBox5")->isChecked();
            }
            QVERIFY(d->isVisible());  // the librarian can try again
            d->reject();
        }));
        // The card reader and parameters rows both go through the system parameters window
        // (actSysSet).
        const QString entry = path == "proxy"        ? "actDaiLi"
                              : path == "background" ? "actBackground"
                              : path == "skin"       ? "actSkin2"
                                                     : "actSysSet";
        frmmain->entry(entry)->trigger();

        // Exactly one message, the settings module's own not-written text, and it must be an
        // error.
        QCOMPARE(home.messages.texts(), QStringList{Settings::notWrittenMessage()});
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
        const SettingValues& now = app::settings().values();
        // All these fields are checked in every row, so each save path must also leave the fields
        // it does not touch unchanged.
        QCOMPARE(now.Dl, before.Dl);
        QCOMPARE(now.ReturnMode, before.ReturnMode);
        QCOMPARE(now.Chongfu, before.Chongfu);
        QCOMPARE(now.IsOpenCard, before.IsOpenCard);
        QVERIFY(!boxStillTicked);
        QCOMPARE(now.PicturePath, before.PicturePath);
        QCOMPARE(child<QLabel>(*frmmain, "Image1")->pixmap().cacheKey(), shownBefore.cacheKey());
        QVERIFY(!QFile::exists(home.file("photo/花园.png")));
        // The skin row's failed save must not switch a skin on.
        QVERIFY(!app::skin().active());
    }
};

QTEST_MAIN(TestSettingsMenu)
#include "test_settingsmenu.moc"
