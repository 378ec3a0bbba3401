/*
 * Drives the system-settings dialog TfrmsysSet against a fresh TestHome. Each test shows the
 * dialog, sets its widgets by object name and presses BitBtn1 to save. It then checks the messages
 * shown, the [参数设置] row, the run's cached app::settings(), the ini file and what a new login would
 * read. The helpers read one column back, type into whichever kind of editor a name resolves to,
 * and repeat the login's read of the database. All tests share the process-wide settings, so init
 * resets the cached title columns before each test.
 */
#include <QFileInfo>
#include <QFile>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <sqlite3.h>
#include <thread>

#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/TitleColumns.h"
#include "shell/dmdal.h"
#include "shell/windows/loginDlg.h"
#include "shell/windows/sysSetDlg.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"
#include "support/TickGaps.h"

class TestSysSet : public QObject {
    Q_OBJECT

    static QVariant param(const char* column) {
        // The column name is spliced into the query in brackets, so callers pass only literal
        // names. With no where clause, the test relies on [参数设置] holding its single parameter row.
        return app::session().connection().scalar(QStringLiteral("select [%1] from [参数设置]").arg(QString::fromUtf8(column)));
    }
    static void setText(QWidget* w, const QString& text) {
        // Dispatches on the widget's real type, so one data row can name line edits, combo boxes
        // and spin boxes alike. A spin box gets the text in its inner line edit, so empty or blank
        // text reaches the dialog instead of being clamped the way setValue would. Any other
        // widget type is left untouched.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
        else if (auto* s = qobject_cast<QSpinBox*>(w)) s->findChild<QLineEdit*>()->setText(text);
    }

    // What a new start's login reads from the database.
    static SettingValues loginValues() {
        // A new Settings object is used, not app::settings(), so the values come from the database
        // alone and not from what this run has cached.
        Settings s;
        s.readLoginValues(&app::session().connection());
        return s.values();
    }

private slots:
    // The save tests change the cached title columns, and later tests compare against the default,
    // so it is reset before each test function and each data row.
    void init() { app::settings().valuesForTest().KindColumns = kindcolumns::defaultText(); }

    void kindColumns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal");
        QTest::newRow("two") << "书籍名称,出版社名" << "书籍名称,出版社名";
        // Brackets and blanks around each name are dropped. A trailing comma, a column outside the
        // book table or any other SQL text makes the whole list refused rather than trimmed.
        QTest::newRow("brackets and blanks") << " [书籍名称], 标准ISBN " << "书籍名称,标准ISBN";
        QTest::newRow("trailing comma") << "书籍名称,出版社名," << "";
        QTest::newRow("any book column") << "书籍名称,分类名称" << "书籍名称,分类名称";
        QTest::newRow("not a book column") << "书籍名称,读者姓名" << "";
        QTest::newRow("sql") << "书籍名称;delete from [管理员]" << "";
        QTest::newRow("empty") << "" << "";
    }
    void kindColumns() {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QCOMPARE(kindcolumns::normalize(text), normal);
        // On refusal groupBy falls back to the four default columns; otherwise each normalized
        // name is bracketed, e.g. "书籍名称,出版社名" gives "[书籍名称],[出版社名]".
        QCOMPARE(kindcolumns::groupBy(text),
                 normal.isEmpty() ? QString("[书籍名称],[出版社名],[作者信息],[标准ISBN]")
                                  : "[" + normal.split(',').join("],[") + "]");
    }

    // Each row breaks the fields given; the first failing check in the save order speaks,
    // and nothing at all is written.
    void saveChecks_data() {
        // section('=', 1) keeps everything after the first '=', so the text may itself hold
        // commas; the object name is the part before it.
        QTest::addColumn<QStringList>("broken");  // objectName=text
        QTest::addColumn<QString>("message");
        // Each row also breaks a field checked later, so the single expected message shows that
        // checking stops at the first failure. A value of blanks only counts as missing.
        QTest::newRow("book fine") << QStringList{"Edit2= ", "Edit4="} << "请输入书籍超期罚款金额！";
        QTest::newRow("periodical fine") << QStringList{"Edit3=", "Edit4="} << "请输入期刊超期罚款金额！";
        QTest::newRow("page size") << QStringList{"Edit4= ", "ComboBox1="} << "请输入每页显示记录数！";
        QTest::newRow("page size 0") << QStringList{"Edit4=0"} << "请输入每页显示记录数！";
        QTest::newRow("overdue") << QStringList{"ComboBox1=", "Edit5="} << "请选择软件启动时是否显示到期超期记录！";
        QTest::newRow("kinds") << QStringList{"Edit5=", "Edit6="} << "请选择书籍种类条件！";
        // Edit5 also gets the stray-comma text that the next row refuses, so an empty backup path
        // is reported before the title columns' format is checked.
        QTest::newRow("backup") << QStringList{"Edit6=", "Edit5=书籍名称,"} << "自动备份路径不能为空！";
        QTest::newRow("stray comma") << QStringList{"Edit5=书籍名称,出版社名,", "Edit1="} << "书籍种类输入错误！";
        QTest::newRow("unknown column") << QStringList{"Edit5=书籍名称,读者类型"} << "书籍种类输入错误！";
        QTest::newRow("card years") << QStringList{"Edit1=", "Edit7="} << "读者证有效期请输入0到100之间的整数！";
        QTest::newRow("class digits") << QStringList{"Edit7="} << "中图分类号获取位数请输入0到10之间的整数！";
    }
    void saveChecks() {
        QFETCH(QStringList, broken);
        QFETCH(QString, message);
        TestHome home;
        home.createDm();
        TfrmsysSet w;
        w.show();
        // These are set away from their defaults so that any partial write would show in the
        // checks at the end: 还书 stays 1, Chongfu stays 0 and no setnet/chongfu key appears.
        child<QRadioButton>(w, "RadioButton11")->setChecked(true);
        child<QCheckBox>(w, "CheckBox7")->setChecked(true);
        for (const QString& b : broken) setText(child<QWidget>(w, b.section('=', 0, 0).toLatin1()), b.section('=', 1));
        child<QPushButton>(w, "BitBtn1")->click();
        // Exactly one warning is expected, with the window still open and neither the row, the
        // cache nor the ini file changed.
        QCOMPARE(home.messages.texts(), QStringList{message});
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Warning);
        QVERIFY(w.isVisible());
        QCOMPARE(param("还书").toInt(), 1);
        QCOMPARE(app::settings()->KindColumns, kindcolumns::defaultText());
        QCOMPARE(app::settings()->Chongfu, 0);
        QVERIFY(!app::settings().hasIniKey("setnet", "chongfu"));
    }

    void saveRefreshesCachedValues() {
        TestHome home;
        ShellWindows shell(home);
        home.messages.clear();
        TfrmsysSet w;
        w.show();
        // On first show the dialog fills Edit5 from the default title columns and Edit6 from the
        // cached Backup path.
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QString("书籍名称,出版社名,作者信息,标准ISBN"));
        QCOMPARE(child<QLineEdit>(w, "Edit6")->text(), app::settings()->Backup);
        QVERIFY(child<QRadioButton>(w, "RadioButton7")->isChecked());
        // Ticking 作者信息, then ISBN, builds the title columns in the boxes' order.
        child<QCheckBox>(w, "CheckBox4")->click();
        child<QCheckBox>(w, "CheckBox3")->click();
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QString("作者信息,标准ISBN"));
        child<QRadioButton>(w, "RadioButton11")->setChecked(true);
        child<QRadioButton>(w, "RadioButton2")->setChecked(true);
        child<QRadioButton>(w, "RadioButton10")->setChecked(true);
        child<QRadioButton>(w, "RadioButton8")->setChecked(true);
        child<QRadioButton>(w, "RadioButton6")->setChecked(true);
        child<QCheckBox>(w, "CheckBox6")->setChecked(false);
        child<QCheckBox>(w, "CheckBox7")->setChecked(true);
        child<QCheckBox>(w, "CheckBox8")->setChecked(true);
        child<QSpinBox>(w, "Edit7")->setValue(4);
        child<QSpinBox>(w, "Edit1")->setValue(5);
        child<QLineEdit>(w, "Edit4")->setText("30");
        child<QComboBox>(w, "ComboBox1")->setEditText("是");
        // The path is padded with blanks, yet Backup and setnet/backup later equal the bare path,
        // so the save trims it.
        child<QLineEdit>(w, "Edit6")->setText(" " + home.file("bk") + " ");
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList{"保存成功！"});
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Information);
        // A successful save shows one information message and closes the dialog, whereas the
        // refused saves in the other tests leave it visible.
        QVERIFY(!w.isVisible());

        // The row
        QCOMPARE(param("还书").toInt(), 2);
        QCOMPARE(param("一对一").toInt(), 0);
        QCOMPARE(param("种类条件").toString(), QString("作者信息,标准ISBN"));
        QCOMPARE(param("有效期").toInt(), 5);
        QCOMPARE(param("分页记录").toInt(), 30);
        QCOMPARE(param("显示超期").toString(), QString("是"));
        // Refreshed at once
        QCOMPARE(app::settings()->ReturnMode, 2);
        QCOMPARE(app::settings()->KindColumns, QString("作者信息,标准ISBN"));
        QCOMPARE(app::settings()->OneLend, 0);
        QCOMPARE(app::settings()->Chongfu, 1);
        QCOMPARE(app::settings()->Auto, 1);
        QCOMPARE(app::settings()->Hh, 0);
        QCOMPARE(app::settings()->Ss, 0);
        QCOMPARE(app::settings()->Fenleishu, 4);
        QCOMPARE(app::settings()->SoftType, QString("单位"));
        QCOMPARE(app::settings()->BranchGroupLabel, QString("单位部门"));
        QCOMPARE(app::settings()->Backup, home.file("bk"));
        // Waiting for the next start
        QCOMPARE(app::settings()->OneToOne, 1);
        // Row and cache differ here: the row now holds 一对一 0 and 有效期 5, yet the cache keeps 1, 3
        // and 否 until loginValues reads them as a new start would.
        QCOMPARE(app::settings()->ValidPeriod, 3);
        QCOMPARE(app::settings()->ShowOverdue, QString("否"));
        // The settings file, read as a new start would
        QSettings ini(home.file("set_ini/init_ini.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("setnet/onelend").toInt(), 0);
        QCOMPARE(ini.value("setnet/softtype").toString(), QString("单位"));
        QCOMPARE(ini.value("setnet/fenleishu").toInt(), 4);
        QCOMPARE(ini.value("setnet/hh").toInt(), 0);
        QCOMPARE(ini.value("setnet/ss").toInt(), 0);
        QCOMPARE(ini.value("setnet/backup").toString(), home.file("bk"));
        const SettingValues next = loginValues();
        QCOMPARE(next.OneToOne, 0);
        QCOMPARE(next.ShowOverdue, QString("是"));
        QCOMPARE(next.ValidPeriod, 5);
        QCOMPARE(next.KindColumns, QString("作者信息,标准ISBN"));

        // Showing again reloads the saved state.
        w.show();
        QVERIFY(child<QRadioButton>(w, "RadioButton11")->isChecked());
        QVERIFY(child<QRadioButton>(w, "RadioButton2")->isChecked());
        QVERIFY(child<QRadioButton>(w, "RadioButton8")->isChecked());
        QCOMPARE(child<QSpinBox>(w, "Edit7")->value(), 4);
    }

    // The exit backup's folder is made when the parameters are saved; one that cannot be made
    // is refused there, not found out at the first backup.
    void backupFolderIsMadeOrRefused() {
        TestHome home;
        home.createDm();
        // An ordinary file named blocker makes any folder path below it impossible to create,
        // which gives the refused case.
        QFile blocker(home.file("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TfrmsysSet w;
        w.show();
        child<QRadioButton>(w, "RadioButton11")->setChecked(true);
        child<QLineEdit>(w, "Edit6")->setText(home.file("blocker/backup"));
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(),
                 QStringList{"自动备份路径【" + QDir::toNativeSeparators(home.file("blocker/backup")) + "】无法创建或写入，请重新选择！"});
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Warning);
        // Focus goes back to the backup path, and neither the row nor the setnet/backup key has
        // been written.
        QCOMPARE(w.focusWidget(), child(w, "Edit6"));
        QCOMPARE(param("还书").toInt(), 1);
        QVERIFY(!app::settings().hasIniKey("setnet", "backup"));

        home.messages.clear();
        // This reuses the same dialog with a path whose parent folder new does not exist either;
        // the save creates both levels before reporting success.
        child<QLineEdit>(w, "Edit6")->setText(home.file("new/backup"));
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList{"保存成功！"});
        QVERIFY(QFileInfo(home.file("new/backup")).isDir());
    }

    // 种类条件 may name any column of 书籍资料; the check boxes still build their four.
    void anyBookColumnMakesTitles_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("class number") << "书籍名称,中图分类" << "保存成功！" << "书籍名称,中图分类";
        QTest::newRow("brackets") << "[书籍名称], [馆藏地]" << "保存成功！" << "书籍名称,馆藏地";
        // On refusal the row keeps the database's default list, which is also what the statistics
        // table still holds.
        QTest::newRow("stray comma") << "书籍名称,出版社名," << "书籍种类输入错误！" << "书籍名称,出版社名,作者信息,标准ISBN";
        QTest::newRow("reader column") << "书籍名称,读者姓名" << "书籍种类输入错误！" << "书籍名称,出版社名,作者信息,标准ISBN";
        QTest::newRow("cover picture") << "书籍名称,bookimage" << "书籍种类输入错误！" << "书籍名称,出版社名,作者信息,标准ISBN";
    }
    void anyBookColumnMakesTitles() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestHome home;
        home.createDm();
        TfrmsysSet w;
        w.show();
        child<QLineEdit>(w, "Edit5")->setText(typed);
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList{message});
        QCOMPARE(param("种类条件").toString(), stored);
        // The titles the database keeps for the book list count by the saved columns.
        QCOMPARE(app::session().connection().scalar("select [种类条件] from [书籍统计]").toString(), stored);
        // Only a successful save reaches the cache and the login read; groupBy then brackets each
        // stored name in order.
        if (message == "保存成功！") {
            QCOMPARE(app::settings()->KindColumns, stored);
            QCOMPARE(loginValues().KindColumns, stored);
            QCOMPARE(kindcolumns::groupBy(stored), "[" + stored.split(',').join("],[") + "]");
        }
    }

    // Other title columns count the kept titles of every book anew with the row, off the
    // window's thread: while another desk holds the file's write lock for a while, the window
    // keeps turning and a window asks to wait; then the row and the titles are saved together.
    void otherTitleColumnsCountedOffTheWindow() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // Three books, two sharing the title 红楼梦: grouped by 书籍名称 alone they make 2 kinds, with 2
        // copies of 红楼梦 and 1 of 三国演义, as checked at the end.
        c.exec("insert into [书籍资料] ([书籍编号],[书籍名称],[出版社名]) "
               "values ('B1','红楼梦','人民文学出版社'),('B2','红楼梦','中华书局'),('B3','三国演义','中华书局')");
        TfrmsysSet w;
        w.show();
        child<QLineEdit>(w, "Edit5")->setText("书籍名称");
        std::atomic<bool> holding{false};
        // A second connection opens the same SQLite file; BEGIN IMMEDIATE takes its write lock and
        // keeps it for twice kLongestMs before committing.
        std::thread otherDesk([&] {
            sqlite3* h = nullptr;
            sqlite3_open(home.file("excel/excel.cab").toUtf8().constData(), &h);
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * TickGaps::kLongestMs));
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        });
        QTRY_VERIFY(holding);
        bool waitShown = false;
        QTimer look;
        // Polls every 20 ms for a visible top-level frmWait titled 统计书籍种类. The timer can only fire
        // while the event loop keeps running during the save.
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "frmWait" && top->isVisible() && top->windowTitle() == "统计书籍种类") waitShown = true;
        });
        look.start(20);
        TickGaps gaps;
        child<QPushButton>(w, "BitBtn1")->click();
        // The other connection holds the lock for twice kLongestMs, yet the value TickGaps reports
        // for the click must stay below kLongestMs.
        const qint64 held = gaps.longest();
        // The thread is joined before the checks, so the lock is released and the thread, which
        // captures home by reference, ends before the test's locals go.
        otherDesk.join();
        QVERIFY2(held < TickGaps::kLongestMs, qPrintable(QString::number(held)));
        QVERIFY(waitShown);
        QCOMPARE(home.messages.texts(), QStringList{"保存成功！"});
        QCOMPARE(param("种类条件").toString(), QString("书籍名称"));
        QCOMPARE(c.scalar("select [种类条件] from [书籍统计]").toString(), QString("书籍名称"));
        QCOMPARE(c.scalar("select [种数] from [书籍统计]").toInt(), 2);
        QCOMPARE(c.scalar("select group_concat([书籍名称]||':'||[册数]) from (select * from [书籍种类] order by [书籍名称])").toString(),
                 QString("三国演义:1,红楼梦:2"));
        QCOMPARE(app::settings()->KindColumns, QString("书籍名称"));
    }

    // A row the database refuses (a rule another tool put on 参数设置) saves nothing: the
    // settings file and the run's values stay as they were, and so do the kept titles; with the
    // same title columns (saved on the window's thread) and with others (on the worker) alike.
    void refusedRowLeavesTheSettingsFile_data() {
        QTest::addColumn<QString>("kinds");
        QTest::newRow("same title columns") << kindcolumns::defaultText();
        QTest::newRow("other title columns") << "书籍名称";
    }
    void refusedRowLeavesTheSettingsFile() {
        QFETCH(QString, kinds);
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // The trigger aborts every update of [参数设置] with its own text, which the error message
        // must then carry.
        c.exec("create trigger [refuse] before update on [参数设置] begin select raise(abort, '参数设置不能修改'); end");
        TfrmsysSet w;
        w.show();
        child<QLineEdit>(w, "Edit5")->setText(kinds);
        child<QCheckBox>(w, "CheckBox7")->setChecked(true);
        child<QRadioButton>(w, "RadioButton11")->setChecked(true);
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
        QVERIFY2(home.messages.last().contains("参数设置不能修改"), qPrintable(home.messages.last()));
        QVERIFY(w.isVisible());
        // The ini key is checked both through app::settings() and in the file itself; ReturnMode 1
        // and 还书 1 are the values from before the save.
        QVERIFY(!app::settings().hasIniKey("setnet", "chongfu"));
        QVERIFY(!QSettings(home.file("set_ini/init_ini.ini"), QSettings::IniFormat).contains("setnet/chongfu"));
        QCOMPARE(app::settings()->Chongfu, 0);
        QCOMPARE(app::settings()->ReturnMode, 1);
        QCOMPARE(param("还书").toInt(), 1);
        // The statistics table keeps the default title columns for both rows, so no recount was
        // kept.
        QCOMPARE(c.scalar("select [种类条件] from [书籍统计]").toString(), kindcolumns::defaultText());
    }

    void cardReaderSwitchIsWrittenAtOnce() {
        TestHome home;
        home.createDm();
        TfrmsysSet w;
        w.show();
        // The switch writes OpenCard/IsOpenCard on click, without BitBtn1. BitBtn2 then closes the
        // dialog without a message and without undoing the write, and the next show reads the key
        // back.
        child<QCheckBox>(w, "CheckBox5")->click();
        QVERIFY((app::settings().iniText("OpenCard", "IsOpenCard") == "true"));
        child<QPushButton>(w, "BitBtn2")->click();  // closed without saving
        QVERIFY(home.messages.shown.isEmpty());
        QVERIFY((app::settings().iniText("OpenCard", "IsOpenCard") == "true"));
        w.show();
        QVERIFY(child<QCheckBox>(w, "CheckBox5")->isChecked());
    }

    // The login takes only columns of 书籍资料 as title columns; anything else gives the default.
    void loginRefusesForeignTitleColumns() {
        TestHome home;
        home.createDm();
        // A bracketed, blank-padded list from the database is accepted and normalized like typed
        // text.
        app::session().connection().exec("update [参数设置] set [种类条件]=?", {"[书籍名称], 出版社名"});
        QCOMPARE(loginValues().KindColumns, QString("书籍名称,出版社名"));
        // Text that is not a plain list of book columns is replaced by the default, not passed on.
        app::session().connection().exec("update [参数设置] set [种类条件]=?", {"书籍名称) union select [密码] from [管理员] --"});
        QCOMPARE(loginValues().KindColumns, kindcolumns::defaultText());
    }

    void olderDatabaseFallsBack() {
        TestHome home;
        home.createDm();
        // Dropping 种类条件 and 还书 leaves the login nothing to read for them, so it falls back to the
        // default list, ReturnMode 1 and ValidPeriod 3.
        app::session().connection().exec("alter table [参数设置] drop column [种类条件]");
        app::session().connection().exec("alter table [参数设置] drop column [还书]");
        const SettingValues s = loginValues();
        QCOMPARE(s.KindColumns, QString("书籍名称,出版社名,作者信息,标准ISBN"));
        QCOMPARE(s.ReturnMode, 1);
        QCOMPARE(s.ValidPeriod, 3);
        TfrmsysSet w;
        w.show();
        // The dialog still opens without any message; Edit5 then holds this bracketed list in its
        // own order.
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QString("[书籍名称],[标准ISBN],[作者信息],[出版社名]"));
        QVERIFY(home.messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestSysSet)
#include "test_sysset.moc"
