/*
 * Tests the library program's main window (frmmain) with QtTest. Most slots build a fresh TestHome
 * and ShellWindows, then check the menus, top buttons, picture buttons, function keys and pop-up
 * against fixed caption lists. Other slots check the windows::open and present helpers, which show
 * a dialog modeless at the background corner or modal through a ModalRunner held in the registry.
 * Further slots cover the skin menu, the background-picture entry writing into photo/ and the INI
 * file, the overdue list opened at login, entries registered by a subsystem table, and
 * mainliststore's new-row presets and today queries against a created database. cleanup() clears
 * the ModalRunner after every slot, so a runner one slot installs cannot answer another slot's
 * dialogs.
 */
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/storage/MainListStore.h"
#include "shell/Entries.h"
#include "shell/SkinEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/loginDlg.h"
#include "shell/windows/mainDlg.h"
#include "support/FindChild.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

namespace {

// A window of the kind the entries open, with some state to keep.
class ProbeWindow : public QDialog {
public:
    // Gives the window a line edit named "Edit1" and a fixed size, so a test can type into it and
    // see whether the text survives a second open of the same window.
    ProbeWindow() {
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit1"));
        resize(300, 200);
    }
    // Owned by the dialog through its Qt parent; tests read, write and disable it to prove they
    // reached the same instance.
    QLineEdit* edit;
};

// A list or query window with its query.
class ProbeList : public QDialog {
public:
    // The query is built on the session's connection with the dialog as its Qt parent, so it is
    // destroyed with the dialog. Entry handlers reopen it with a today query or put it into insert
    // state for a new row.
    ProbeList() : ADOQuery1(new DataSet(&app::session().connection(), this)) {}
    DataSet* ADOQuery1;
};

// Opens the INI file under the test home on every call, so it sees whatever the main window wrote
// since. A missing key gives an empty string, because an invalid QVariant converts to "".
QString iniValue(TestHome& home, const QString& key) {
    QSettings s(home.file("set_ini/init_ini.ini"), QSettings::IniFormat);
    return s.value(key).toString();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls cleanup after every test function. Clearing the runner here keeps the runners
    // installed by topButtons, openModal and registeredEntriesOpen from reaching later slots.
    void cleanup() { registry::set<windows::ModalRunner>(nullptr); }

    // Checks structure rather than text order: all eleven menus are found by object name, one
    // caption is checked, actBookYb is hidden, and the top, picture and pop-up counts and one
    // group-statistics label are fixed.
    void allMenusAndEntries() {
        TestHome home;
        ShellWindows w(home);
        const QStringList menus{"menuSysSet", "menuSysMan", "menuBasic", "menuQuery", "menuToday", "menuRanking",
                                "menuBarcode", "menuMaintain", "menuSms", "menuSkin", "menuHelp"};
        // QVERIFY2 prints the menu's object name on failure, so the missing menu is named.
        for (const auto& m : menus) QVERIFY2(frmmain->menu(m), qPrintable(m));
        QCOMPARE(frmmain->entry("actBookLend")->text(), QStringLiteral("书籍借阅"));
        // QAction::isVisible reports the action's own visible flag, not whether a menu is open, so
        // this proves the entry is switched off.
        QVERIFY(!frmmain->entry("actBookYb")->isVisible());
        QCOMPARE(frmmain->topButtons().size(), 16);
        // minimumSizeHint is the smallest width the layout accepts, so this bounds the window as a
        // whole.
        QVERIFY(frmmain->minimumSizeHint().width() <= 1024);  // all sixteen fit on a 1024-pixel screen
        QCOMPARE(frmmain->pictureButtons().size(), 12);
        QCOMPARE(child<QMenu>(*frmmain, "PopupMenu1")->actions().size(), 5);
        // groupStatistics is static and is read without the window; only one key of its map is
        // checked here.
        QCOMPARE(Tfrmmain::groupStatistics().value("actQikanFenlei6"), QStringLiteral("期刊刊期"));
    }

    // Every menu holds its entries with their captions, in order (submenus as "▸" + title).
    void menuCaptionsInOrder_data() {
        // Each row gives a menu path, the expected title and the captions of its non-separator
        // entries in order.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("系统设置") << "menuSysSet" << "【系统设置】"
            << QStringList{"系统参数设置", "编号宽度设置", "数据字典设置", "读者类型设置", "图书类型设置",
                           "音像制品、电子资料、物品分类", "出版社内容设置", "图书馆名称设置", "预约天数设置",
                           "图书管理员设置", "高级操作", "网站公告栏设置", "退出本系统"};
        QTest::newRow("系统管理") << "menuSysMan" << "【系统管理】"
            << QStringList{"书籍资料管理", "书籍注销管理", "书籍发放管理", "书籍丢失罚款管理", "书籍预编管理",
                           "生成借还流通记录", "读者资料管理", "读者充扣押金管理", "期刊资料管理", "期刊注销管理",
                           "音像制品、电子资料、物品管理", "导入Excel数据", "导入Marc_图书数据", "导入Marc_期刊数据",
                           "导出数据到Marc", "查看读者预定"};
        QTest::newRow("基本操作") << "menuBasic" << "【基本操作】"
            << QStringList{"书籍借阅", "书籍续借", "书籍归还", "期刊借阅", "期刊续借", "期刊归还", "音像物品借阅",
                           "音像物品归还", "新增书籍", "新增期刊", "新增读者", "充扣押金", "读者挂失", "读者注销",
                           "读者退卡", "书籍注销", "期刊注销", "书籍发放", "丢失罚款"};
        QTest::newRow("系统查询") << "menuQuery" << "【系统查询】"
            << QStringList{"书籍资料查询", "书籍借阅查询", "书籍归还查询", "书籍未还超期查询", "期刊资料查询",
                           "期刊借阅查询", "期刊归还查询", "期刊未还超期查询", "音像制品、电子资料、物品查询",
                           "音像制品、电子资料、物品借出查询", "音像制品、电子资料、物品归还查询", "读者资料查询",
                           "读者充押扣金查询", "读者借阅证到期查询", "书籍注销查询", "期刊注销查询", "书籍发放查询"};
        QTest::newRow("今日信息") << "menuToday" << "【今日信息】"
            << QStringList{"今日入库书籍", "今日入库期刊", "今日登记读者", "今日借出图书", "今日归还图书",
                           "今日借出期刊", "今日归还期刊"};
        QTest::newRow("排行统计") << "menuRanking" << "【排行统计】"
            << QStringList{"流通率、借阅率统计", "书籍借出次数排行榜", "期刊借出次数排行榜", "读者借阅排行榜",
                           "读者类型借阅排行榜", "读者部门借阅排行榜", "书籍分类统计", "书籍汇总统计",
                           "▸书籍资料分类统计", "▸期刊资料分类统计", "▸读者资料分类统计",
                           "音像制品、电子出版物分类统计", "租金罚款统计分析"};
        // Submenu rows use "top menu/submenu object name"; the test splits at '/' and looks the
        // submenu up under the top menu by object name.
        QTest::newRow("书籍资料分类统计") << "menuRanking/书籍资料分类统计" << "书籍资料分类统计"
            << QStringList{"按书籍名称统计", "按作者信息统计", "按图书分类统计", "按出版社名统计", "按存放位置统计",
                           "按书籍开本统计", "按所属语种统计", "按印刷版面统计"};
        QTest::newRow("期刊资料分类统计") << "menuRanking/期刊资料分类统计" << "期刊资料分类统计"
            << QStringList{"按期刊名称统计", "按主编信息统计", "按期刊分类统计", "按出版社名统计", "按存放位置统计",
                           "按期刊刊期统计", "按期刊开本统计", "按所属语种统计"};
        QTest::newRow("读者资料分类统计") << "menuRanking/读者资料分类统计" << "读者资料分类统计"
            << QStringList{"按读者性别统计", "按读者类型统计", "按单位部门统计"};
        QTest::newRow("条码打印") << "menuBarcode" << "【条码打印】"
            << QStringList{"打印书籍条形码、书标", "打印期刊资料条形码", "打印读者资料条形码、读者借阅证",
                           "自定义条形码打印"};
        QTest::newRow("系统维护") << "menuMaintain" << "【系统维护】"
            << QStringList{"备份数据库", "还原数据库", "旧数据清理", "管理员密码修改", "代理服务器上网设置",
                           "更改背景图片", "视频照相", "记事本", "计算器", "升级"};
        QTest::newRow("短信管理") << "menuSms" << "【短信管理】"
            << QStringList{"短信发送", "短信帐号设置", "短信密码修改", "短信充值"};
        QTest::newRow("选择皮肤") << "menuSkin" << "【选择皮肤】"
            << QStringList{"办公模式", "春", "夏", "秋", "冬", "橄榄绿", "橘红色", "不用皮肤"};
        QTest::newRow("帮助") << "menuHelp" << "【帮助】" << QStringList{"软件使用手册", "升级程序"};
    }
    // Finds the top menu, descends one level when the path has a slash, and compares the title. It
    // then collects the captions, writing submenu actions with a "▸" prefix, so menuRanking's row
    // can list its three submenus in place.
    void menuCaptionsInOrder() {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        TestHome home;
        ShellWindows w(home);
        const QStringList path = menu.split('/');
        QMenu* m = frmmain->menu(path[0]);
        QVERIFY(m);
        // findChild searches all descendants, so the submenu's object name must equal the text
        // after the slash.
        if (path.size() > 1) m = m->findChild<QMenu*>(path[1]);
        QVERIFY(m);
        QCOMPARE(m->title(), title);
        QStringList seen;
        for (QAction* a : m->actions()) {
            // Separators are skipped, so adding or moving one does not change the expected lists.
            if (a->isSeparator()) continue;
            seen << (a->menu() ? QStringLiteral("▸") + a->text() : a->text());
        }
        QCOMPARE(seen, captions);
    }

    // The menu bar, the sixteen top buttons, the twelve picture buttons and the pop-up, in order.
    void buttonCaptionsInOrder() {
        TestHome home;
        ShellWindows w(home);
        QStringList top;
        // The order of topButtons() is the order the topButtons slot indexes into, for example
        // index 7 for 超期查询.
        for (QToolButton* b : frmmain->topButtons()) top << b->text();
        QCOMPARE(top, (QStringList{"书籍管理", "期刊管理", "读者管理", "书籍查询", "读者查询", "借阅查询", "归还查询",
                                   "超期查询", "充扣押金", "读者挂失", "读者注销", "今日数据", "资金汇总", "借阅排行",
                                   "视频照相", "退出软件"}));
        QStringList pictures;
        // Only the text before the first space is kept, so anything a picture button shows after
        // its caption is not compared.
        for (QToolButton* b : frmmain->pictureButtons()) pictures << b->text().section(' ', 0, 0);
        QCOMPARE(pictures, (QStringList{"书籍借阅", "书籍续借", "书籍归还", "期刊借阅", "期刊续借", "期刊归还",
                                        "新增书籍", "新增期刊", "新增读者", "书籍注销", "期刊注销", "丢失罚款"}));
        QStringList popup;
        for (QAction* a : child<QMenu>(*frmmain, "PopupMenu1")->actions()) popup << a->text();
        QCOMPARE(popup, (QStringList{"书籍借阅排行榜", "期刊借阅排行榜", "读者借阅排行榜", "读者类型借阅排行榜",
                                     "读者部门借阅排行榜"}));
        QStringList bar;
        // The menu bar's actions carry the menus' titles, so this fixes the menus' order left to
        // right.
        for (QAction* a : frmmain->menuBar()->actions()) bar << a->text();
        QCOMPARE(bar, (QStringList{"【系统设置】", "【系统管理】", "【基本操作】", "【系统查询】", "【今日信息】",
                                   "【排行统计】", "【条码打印】", "【系统维护】", "【短信管理】", "【选择皮肤】",
                                   "【帮助】"}));
    }

    // Each function key and each picture button clicks its entry.
    void functionKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("entry");
        // entries[i] belongs both to key F(i+1) and to picture button i. For example, i = 8 gives
        // F9 and actAddReader, matching the ninth picture caption 新增读者.
        const char* entries[] = {"actBookLend", "actBookXuLend", "actBookReturn", "actQikanLend",
                                 "actQikanXuLend", "actQikanReturn", "actAddBook", "actAddQikan",
                                 "actAddReader", "actBookZx", "actQikanZx", "actAddFk"};
        // Qt::Key_F1 through Key_F12 are consecutive key codes, so Key_F1 + i names F(i+1).
        for (int i = 0; i < 12; ++i)
            QTest::newRow(qPrintable(QStringLiteral("F%1").arg(i + 1))) << int(Qt::Key_F1 + i) << QString(entries[i]);
    }
    // One spy counts both routes to the same entry: the key press must bring the count to 1 and
    // the matching picture button click to 2.
    void functionKeys() {
        QFETCH(int, key);
        QFETCH(QString, entry);
        TestHome home;
        ShellWindows w(home);
        QSignalSpy spy(frmmain->entry(entry), &QAction::triggered);
        // Shortcuts reach only an active window; the QVERIFY stops the test if activation never
        // happens, rather than failing later on the count.
        QApplication::setActiveWindow(frmmain);
        QVERIFY(QTest::qWaitForWindowActive(frmmain));
        QTest::keyClick(frmmain, Qt::Key(key));
        QCOMPARE(spy.count(), 1);
        // key - Qt::Key_F1 turns F1…F12 back into indexes 0…11, so F9 clicks pictureButtons()[8].
        frmmain->pictureButtons()[key - Qt::Key_F1]->click();
        QCOMPARE(spy.count(), 2);
    }

    // Gives five of the sixteen top buttons, by index, with the entry each must trigger.
    void topButtons_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("entry");
        QTest::newRow("书籍管理") << 0 << "actBookMan";
        QTest::newRow("超期查询") << 7 << "actShowCq";
        QTest::newRow("今日数据") << 11 << "actToday";
        QTest::newRow("资金汇总") << 12 << "actFaKuan";
        QTest::newRow("视频照相") << 14 << "actCamera";
    }
    void topButtons() {
        QFETCH(int, index);
        QFETCH(QString, entry);
        TestHome home;
        ShellWindows w(home);
        // A runner that rejects every dialog at once lets an entry that opens a modal window
        // return instead of blocking the test.
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) { d->reject(); }));  // a window the entry opens
        QSignalSpy spy(frmmain->entry(entry), &QAction::triggered);
        frmmain->topButtons()[index]->click();
        QCOMPARE(spy.count(), 1);
    }

    // The pop-up's last action must trigger the department ranking entry, which matches the last
    // caption checked in buttonCaptionsInOrder.
    void popupEntriesClickRankings() {
        TestHome home;
        ShellWindows w(home);
        QSignalSpy spy(frmmain->entry("actReaderSortDep"), &QAction::triggered);
        child<QMenu>(*frmmain, "PopupMenu1")->actions().last()->trigger();
        QCOMPARE(spy.count(), 1);
    }

    // Opened twice: one window, at the corner of the background picture, its state kept.
    void openModelessAtCorner() {
        TestHome home;
        ShellWindows w(home);
        windows::OpenOptions o{windows::Show::Modeless, windows::Place::Corner};
        // With Modeless and Corner, open shows the window without blocking, at frmmain's
        // background corner, and hands it to the skin engine.
        ProbeWindow* first = windows::open<ProbeWindow>(o);
        QVERIFY(first->isVisible());
        QCOMPARE(first->pos(), frmmain->backgroundCorner());
        QVERIFY(app::skin().holds(first));
        first->edit->setText("kept");
        // Moving and hiding the window first proves that the second open places and shows it again
        // rather than leaving it as it was.
        first->move(5, 5);
        first->hide();
        int prepared = 0;
        // The prepare callback runs on the reused window, so prepared ends at 1: the first open
        // passed no callback.
        ProbeWindow* second = windows::open<ProbeWindow>(o, [&](ProbeWindow*) { ++prepared; });
        QCOMPARE(second, first);
        QCOMPARE(prepared, 1);
        QCOMPARE(second->pos(), frmmain->backgroundCorner());
        QCOMPARE(second->edit->text(), QStringLiteral("kept"));
        QVERIFY(second->isVisible());
    }

    // Default options open modally: the runner is called once, the dialog is already visible and
    // findable through existing, and accepting it returns control.
    void openModal() {
        TestHome home;
        ShellWindows w(home);
        int runs = 0;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            ++runs;
            // windows::existing already returns the window while the runner runs, so the instance
            // is known before the modal run starts.
            QCOMPARE(d, static_cast<QDialog*>(windows::existing<ProbeWindow>()));
            QVERIFY(d->isVisible());
            d->accept();
        }));
        ProbeWindow* probe = windows::open<ProbeWindow>();
        QCOMPARE(runs, 1);
        // accept() hides a QDialog, so once the runner returns the window is no longer visible.
        QVERIFY(!probe->isVisible());
        // A window made elsewhere is not handed to the skin engine again, and placed as asked.
        windows::present(probe, false, {windows::Show::Modal, windows::Place::ScreenOrigin});
        QCOMPARE(runs, 2);
        // ScreenOrigin puts the window at (0, 0), and the modal run happens once more for this
        // present call.
        QCOMPARE(probe->pos(), QPoint(0, 0));
    }

    // A window that fills the screen leaves room for the frame the desktop draws around it:
    // the title bar stays on the screen and the bottom edge above a panel.
    void fillingGeometryLeavesRoomForTheFrame_data() {
        // Each row gives the area available to the window, the frame margins the desktop adds, and
        // the expected rectangle for the window's inside.
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("inside");
        // Worked example: x = 0 + 1, y = 0 + 24, width = 1024 - 1 - 1 = 1022, height = 768 - 24 -
        // 1 = 743.
        QTest::newRow("title bar") << QRect(0, 0, 1024, 768) << QMargins(1, 24, 1, 1) << QRect(1, 24, 1022, 743);
        // With a 30-pixel panel on top, y = 30 + 20 = 50, width = 1024 - 8 = 1016 and height = 738
        // - 20 - 4 = 714.
        QTest::newRow("panel at the top") << QRect(0, 30, 1024, 738) << QMargins(4, 20, 4, 4) << QRect(4, 50, 1016, 714);
        QTest::newRow("no frame") << QRect(0, 0, 1024, 768) << QMargins() << QRect(0, 0, 1024, 768);
        // Subtracting 30 from 20 would give -10, so width and height stop at 0, and the result
        // keeps the area's own top-left (10, 10) rather than (25, 25).
        QTest::newRow("frame larger than the area") << QRect(10, 10, 20, 20) << QMargins(15, 15, 15, 15) << QRect(10, 10, 0, 0);
    }
    void fillingGeometryLeavesRoomForTheFrame() {
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(QRect, inside);
        QCOMPARE(windows::fillingGeometry(area, frame), inside);
    }

    // The installed data provides the skin files. Switching on a skin writes its file name under
    // skin/s, activates the login window's engine, and gives the main window the same style sheet.
    // Labels are marked with skin = "on". "不用皮肤" writes 无 and clears the sheet.
    void skinMenu() {
        TestHome home;
        home.installData();
        home.setIni("SetUserInfo", "tc", 0);
        ShellWindows w(home);
        QVERIFY(!frmlogin->se->active());
        frmmain->entry("actSkin2")->trigger();
        QCOMPARE(iniValue(home, "skin/s"), QStringLiteral("mdd_spring.ssk"));
        QVERIFY(frmlogin->se->active());
        // The sheet styles widgets through the [skin="on"] property selector, which is why Label1
        // gets that property below.
        QVERIFY(frmlogin->se->styleSheet().contains("[skin=\"on\"]"));
        QCOMPARE(frmmain->styleSheet(), frmlogin->se->styleSheet());
        QCOMPARE(child<QLabel>(*frmmain, "Label1")->property("skin").toString(), QStringLiteral("on"));
        QVERIFY(!frmmain->topButtons()[0]->property("skin").isValid() ||
                frmmain->topButtons()[0]->property("skin").toString().isEmpty());  // Tag 9999 keeps its look
        frmmain->entry("actSkinNone")->trigger();
        QCOMPARE(iniValue(home, "skin/s"), QStringLiteral("无"));
        QVERIFY(!frmlogin->se->active());
        QVERIFY(frmmain->styleSheet().isEmpty());
    }

    void changeBackground() {
        TestHome home;
        ShellWindows w(home);
        QTemporaryDir elsewhere;
        const QString src = elsewhere.filePath("花园.png");
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(src));
        frmmain->pictureChooser = [&] { return src; };
        frmmain->entry("actBackground")->trigger();
        QVERIFY(QFile::exists(home.file("photo/花园.png")));
        QCOMPARE(iniValue(home, "picturepath/pathstr"), QStringLiteral("花园.png"));
        QCOMPARE(child<QLabel>(*frmmain, "Image1")->pixmap().size(), QSize(40, 30));
        // The next showing takes the picture from photo/.
        img.fill(Qt::red);
        QVERIFY(img.save(src));  // the original changes; the copy does not
        // Hiding and showing again runs the window's show path, which reloads the label's picture.
        frmmain->hide();
        frmmain->show();
        QCOMPARE(child<QLabel>(*frmmain, "Image1")->pixmap().toImage().pixelColor(1, 1), QColor(Qt::darkGreen));

        // A file that is no picture changes nothing.
        QFile bad(elsewhere.filePath("x.jpg"));
        // A file with a .jpg name but text content: loading fails, so the INI keeps the previous
        // name, nothing is copied into photo/ and exactly one message is shown.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        frmmain->pictureChooser = [&] { return bad.fileName(); };
        frmmain->entry("actBackground")->trigger();
        QCOMPARE(iniValue(home, "picturepath/pathstr"), QStringLiteral("花园.png"));
        QVERIFY(!QFile::exists(home.file("photo/x.jpg")));
        // shown collects every message the program raised through the test home, so exactly one
        // came from the failed load.
        QCOMPARE(home.messages.shown.size(), 1);
    }

    // A chosen picture named like one the program installed (the login button's) is kept
    // under a name of its own: the program's pictures stay as installed.
    void backgroundNeverReplacesInstalledPictures() {
        TestHome home;
        home.installData();
        ShellWindows w(home);
        QFile installed(home.file("photo/login.png"));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        // The installed login.png bytes are kept so that, after the loop, the test can prove the
        // file was not overwritten.
        const QByteArray original = installed.readAll();
        installed.close();
        QTemporaryDir elsewhere;
        // "LOGIN.png" differs from the installed name only in case, so the kept name is compared
        // ignoring case, as on file systems that ignore it.
        for (const QString name : {"login.png", "LOGIN.png", "back.jpg"}) {
            const QString src = elsewhere.filePath(name);
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            // PNG is forced so that the file named back.jpg still holds a loadable picture despite
            // its suffix.
            QVERIFY(img.save(src, "PNG"));
            frmmain->pictureChooser = [&] { return src; };
            frmmain->entry("actBackground")->trigger();
            const QString kept = iniValue(home, "picturepath/pathstr");
            // The stored name must differ from the chosen one; the next line proves a file under
            // that new name really exists in photo/.
            QVERIFY2(kept.compare(name, Qt::CaseInsensitive) != 0, qPrintable(kept));
            QVERIFY(QFile::exists(home.file("photo/" + kept)));
            QCOMPARE(child<QLabel>(*frmmain, "Image1")->pixmap().size(), QSize(40, 30));
        }
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), original);
        // The installed back.jpg still loads and is not 40×30, so the chosen picture of the same
        // name did not replace it.
        QVERIFY(!QImage(home.file("photo/back.jpg")).size().isEmpty());
        QVERIFY(QImage(home.file("photo/back.jpg")).size() != QSize(40, 30));
    }

    void showOverdueAtShowing_data() {
        // show is written into the 显示超期 parameter; opened is how many times actShowCq must trigger
        // during login.
        QTest::addColumn<QString>("show");
        QTest::addColumn<int>("opened");
        QTest::newRow("是") << "是" << 1;
        QTest::newRow("否") << "否" << 0;
    }
    void showOverdueAtShowing() {
        QFETCH(QString, show);
        QFETCH(int, opened);
        TestHome home;
        home.createDm();
        // The parameter is written before the windows are built, so login reads the updated value.
        app::session().connection().exec(QStringLiteral("update [参数设置] set [显示超期]=?"), {show});
        ShellWindows w(home, false);
        // The spy is attached before w.login, so an overdue list opened by the login itself is
        // counted.
        QSignalSpy spy(frmmain->entry("actShowCq"), &QAction::triggered);
        QVERIFY(w.login("admin", "52716"));
        QCOMPARE(spy.count(), opened);
        // After login the main window holds the same DateQuote as dm.
        QCOMPARE(frmmain->DateQuote, dm->DateQuote);
    }

    // An entry whose window is not part of the program yet tells the librarian so.
    void unconnectedEntrySaysSo() {
        TestHome home;
        ShellWindows w(home);
        QString name;
        for (const auto& e : Tfrmmain::entries())
            if (!frmmain->isConnected(e.name) && frmmain->entry(e.name)->isVisible()) {
                name = e.name;
                break;
            }
        // QSKIP ends the slot as skipped, not failed, when every visible entry already has its
        // window.
        if (name.isEmpty()) QSKIP("every entry opens its window");
        frmmain->entry(name)->trigger();
        // Comparing the whole list proves exactly one message was shown, with the not-provided
        // text.
        QCOMPARE(home.messages.texts(), QStringList{"该功能尚未提供！"});
        QVERIFY(frmmain->isConnected("actRestore"));  // a connected entry shows only its own message (below)
    }

    void restoreMessage() {
        TestHome home;
        ShellWindows w(home);
        frmmain->entry("actRestore")->trigger();
        // The whole list is compared, so the restore entry must show only this text and nothing
        // else.
        QCOMPARE(home.messages.texts(),
                 QStringList{"请使用《数据库还原工具》,在安装图书管理软件的文件夹下，还原时请关闭图书管理软件！"});
        QCOMPARE(home.messages.shown.first().kind, msg::Kind::Information);
    }

    // A subsystem's entries, registered by name, open through the main window: a list on its
    // own query (a today list) and the add window on a new row (新增读者).
    void registeredEntriesOpen() {
        TestHome home;
        home.createDm();
        // A reader registered today is the one row the today readers list must find.
        app::session().connection().exec("insert into [读者资料] ([读者编号],[读者姓名],[办证日期]) values ('R1','甲',?)",
                                {Day::today().toString()});
        ShellWindows w(home);
        auto table = std::make_shared<entries::Table>();
        // The handler builds today's reader query, opens the ProbeList, and in the prepare
        // callback reruns its query with that SQL and parameters and titles it with the query's
        // caption.
        table->add("actTodayReaders", [] {
            const mainliststore::ListQuery q = mainliststore::today("actTodayReaders", Day::today().date());
            windows::open<ProbeList>({}, [&q](ProbeList* l) {
                // Closing first lets a ProbeList reused from an earlier open drop its old query
                // before the new one runs.
                l->ADOQuery1->close();
                l->ADOQuery1->open(q.sql, q.params);
                l->setWindowTitle(q.caption);
            });
        });
        // The add handler puts the list's query into insert state with the reader presets, then
        // opens a ProbeWindow titled with the new-row caption and its edit disabled.
        table->add("actAddReader", [] {
            ProbeList* list = windows::instance<ProbeList>();
            mainliststore::prepareNewRow(*list->ADOQuery1, mainliststore::NewRow::Reader, Day::today().date());
            windows::open<ProbeWindow>({}, [](ProbeWindow* add) {
                add->setWindowTitle(mainliststore::newRowCaption(mainliststore::NewRow::Reader));
                add->edit->setEnabled(false);
            });
        });
        // The table is registered before any entry is triggered, so isConnected and the triggers
        // below find its two handlers.
        registry::Added<entries::Table> subsystem(table);
        QString seenCaption;
        int seenRows = -1;
        // This runner closes nothing: it records the last dialog's title and, for a list, its row
        // count. seenRows stays -1 until a list is seen.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            seenCaption = d->windowTitle();
            if (auto* l = dynamic_cast<ProbeList*>(d)) seenRows = l->ADOQuery1->recordCount();
        }));
        QVERIFY(frmmain->isConnected("actTodayReaders"));
        frmmain->entry("actTodayReaders")->trigger();
        QCOMPARE(seenRows, 1);
        // The caption starts with today's date in brackets, so only its fixed tail is compared.
        QVERIFY(seenCaption.endsWith(QStringLiteral("】 办证读者")));
        emit frmmain->pictureButtons()[8]->clicked();  // 新增读者 F9
        QCOMPARE(seenCaption, QStringLiteral("添加新读者"));
        QVERIFY(!windows::existing<ProbeWindow>()->edit->isEnabled());
        ProbeList* list = windows::existing<ProbeList>();
        // prepareNewRow, called inside the handler, left the list's query in insert state with the
        // reader preset 正常; no message was raised on the way.
        QCOMPARE(list->ADOQuery1->state(), DataSet::State::Insert);
        QCOMPARE(list->ADOQuery1->text("读者状态"), QStringLiteral("正常"));
        QVERIFY(home.messages.shown.isEmpty());
    }

    void newRowPresets_data() {
        // kind is carried as int and turned back into mainliststore::NewRow in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("values");
        const QString today = Day::today().toString();
        QTest::newRow("book") << int(mainliststore::NewRow::Book) << "添加新书籍资料"
                              << QStringList{"入库时间", "在馆状态", "藏书总量", "馆内剩余"}
                              << QStringList{today, "在馆", "1", "1"};
        QTest::newRow("periodical") << int(mainliststore::NewRow::Periodical) << "添加新期刊资料"
                                    << QStringList{"入库时间", "在馆状态", "馆藏总量", "馆内剩余"}
                                    << QStringList{today, "在馆", "1", "1"};
        QTest::newRow("reader") << int(mainliststore::NewRow::Reader) << "添加新读者"
                                << QStringList{"办证日期", "读者状态", "押金金额", "无限制"}
                                << QStringList{today, "正常", "0.00", "是"};
    }
    void newRowPresets() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, values);
        TestHome home;
        home.createDm();
        // The data set first holds another table's rows, so prepareNewRow must work on whatever
        // query the list held before.
        DataSet ds(&app::session().connection());
        ds.open(QStringLiteral("select * from [读者类型]"));  // the list showed something else before
        const auto k = mainliststore::NewRow(kind);
        mainliststore::prepareNewRow(ds, k, Day::today().date());
        QCOMPARE(ds.state(), DataSet::State::Insert);
        // After preparing, the data set holds exactly one record, and the fields listed in the row
        // hold the presets.
        QCOMPARE(ds.recordCount(), 1);
        for (int i = 0; i < fields.size(); ++i) QCOMPARE(ds.text(fields[i]), values[i]);
        QCOMPARE(mainliststore::newRowCaption(k), caption);
    }

    // Every today list runs on the database and finds the rows of the day only.
    void todayLists() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // A fixed day makes the captions predictable. Every table gets a row on that day, and
        // books and readers also get one on the day before, which the today queries must leave
        // out.
        const QDate day(2026, 5, 4);
        const QString d = Day(day).toString();
        const QString before = Day(day).addDays(-1).toString();
        // insert returns the new row's key, which the loan rows below use as 书籍索引, and later 期刊索引
        // for the issue.
        const QVariant book = c.insert("insert into [书籍资料] ([书籍编号],[书籍名称],[入库时间]) values ('B1','一',?)", {d});
        c.exec("insert into [书籍资料] ([书籍编号],[书籍名称],[入库时间]) values ('B2','二',?)", {before});
        const QVariant issue = c.insert("insert into [期刊资料] ([期刊编号],[期刊名称],[入库时间]) values ('Q1','刊',?)", {d});
        c.exec("insert into [读者资料] ([读者编号],[读者姓名],[办证日期],[无限制],[截止日期]) values ('R1','甲',?,'否',?)",
               {d, before});
        c.exec("insert into [读者资料] ([读者编号],[读者姓名],[办证日期],[无限制],[截止日期]) values ('R2','乙',?,'是',?)",
               {before, before});
        c.exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期]) values ('R1',?,?,?)", {book, d, d});
        // The return row was borrowed the day before but returned on the day, so the return lists
        // must match on the return date, not the loan date.
        c.exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期]) values ('R1',?,?,?)", {book, before, d});
        c.exec("insert into [期刊借阅清单] ([读者索引],[期刊索引],[借阅日期],[应还日期]) values ('R1',?,?,?)", {issue, d, d});
        c.exec("insert into [期刊归还清单] ([读者索引],[期刊索引],[借阅日期],[归还日期]) values ('R1',?,?,?)", {issue, before, d});
        const QStringList entries{"actTodayBooks", "actTodayQikan", "actTodayReaders", "actTodayBookLend",
                                  "actTodayBookReturn", "actTodayQikanLend", "actTodayQikanReturn"};
        for (const auto& e : entries) {
            const auto q = mainliststore::today(e, day);
            QVERIFY2(q.caption.startsWith("【2026-05-04】 "), qPrintable(e));
            // Each today query, run with its own parameters, must find exactly one row.
            QCOMPARE(c.rows(q.sql, q.params).size(), 1);
        }
        QCOMPARE(mainliststore::today("actTodayBooks", day).caption, QStringLiteral("【2026-05-04】 入库书籍"));
        // R1 has a limited card that expired the day before, so it is the one row found; R2
        // expired on the same date but has 无限制 set to 是.
        const auto expired = mainliststore::expiredCards(day);
        const auto rows = c.rows(expired.sql, expired.params);
        QCOMPARE(rows.size(), 1);  // the unlimited card R2 is not listed
        QCOMPARE(expired.caption, QStringLiteral("读者借阅证到期查询"));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot. The moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
