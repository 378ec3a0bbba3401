/*
 * Tests login and main-window startup: which name and password pairs are admitted or refused with
 * which warning, how an operator's right flags enable entries, buttons and keys, how ini values
 * and the parameter table become settings and appearance, and how card and identity-card libraries
 * are loaded. Each test builds its own TestHome, calls createDm, seeds rows through the global dm
 * connection and sets ini values, and only then constructs ShellWindows. The checks show that this
 * construction is where the login and main windows come up and where banner, skin, settings and
 * devices are read and reported, so anything it depends on must be in place before it.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileIconProvider>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "core/App.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/rules/PasswordHash.h"
#include "shell/ProgramMain.h"
#include "shell/SkinEngine.h"
#include "shell/dmdal.h"
#include "shell/windows/loginDlg.h"
#include "shell/windows/mainDlg.h"
#include "support/FakeDevices.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

namespace {

// Adds an operator holding only the given right flags.
void addOperator(const QString& name, const QString& pass, const QStringList& rights) {
    // cols, marks and values grow in step, one entry each per right flag. With two flags the
    // statement becomes "insert into [管理员] ([用户名],[密码],[f1],[f2]) values (?,?,?,?)".
    QStringList cols{QStringLiteral("[用户名]"), QStringLiteral("[密码]")};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    // Only the hash from password::hash is stored, so a login is checked against the hash and
    // never against the plain text.
    Params values{name, password::hash(pass)};
    for (const auto& f : schema::rightFlags()) {
        cols << Dialect::ident(f);
        marks << QStringLiteral("?");
        // Every flag column gets an explicit value: 1 for the rights passed in, 0 for the others,
        // so the operator holds exactly the listed rights.
        values << (rights.contains(f) ? 1 : 0);
    }
    // Uses the global dm, so createDm must have run before any call.
    dm->ADOConnection1.exec(QStringLiteral("insert into [管理员] (%1) values (%2)")
                                .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                            values);
}

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void loginCases_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Each data row is one login attempt. An empty message means the attempt must be admitted;
        // otherwise it is the only warning expected.
        QTest::addColumn<QString>("message");  // empty = admitted
        QTest::newRow("admin") << "admin" << "52716" << "";
        QTest::newRow("password with blanks around") << "admin" << "  52716 " << "";
        // The stored operator name keeps its blanks, "  馆员 ", and typing it with those blanks is
        // admitted.
        QTest::newRow("name kept with its blanks") << "  馆员 " << "abc" << "";
        // Names count without the blanks around them; the name is kept as typed.
        QTest::newRow("name with a blank before") << " admin" << "52716" << "";
        QTest::newRow("name with a blank after") << "admin " << "52716" << "";
        QTest::newRow("trimmed name of blanks-around operator") << "馆员" << "xyz" << "";
        // Name matching is case-sensitive, a longer password is refused, and an unknown name gets
        // the same text as a wrong password, so a refusal never says which of the two was wrong.
        QTest::newRow("other case") << "ADMIN" << "52716" << "密码输入错误！";
        QTest::newRow("password with more") << "admin" << "52716x" << "密码输入错误！";
        QTest::newRow("wrong password") << "admin" << "12345" << "密码输入错误！";
        QTest::newRow("unknown name") << "nobody" << "52716" << "密码输入错误！";
        // Only a truly empty name gets the choose-a-user warning. The all-blank name below gets
        // the password warning instead.
        QTest::newRow("empty name before password") << "" << "" << "请选择用户名！";
        QTest::newRow("blank name") << "   " << "52716" << "密码输入错误！";
        // Two operators share "  馆员 " and differ only by password, so the password picks which of
        // them is admitted.
        QTest::newRow("second of same name") << "  馆员 " << "xyz" << "";
    }
    void loginCases() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TestHome home;
        home.createDm();
        // The operators are added after createDm and before ShellWindows, so they already exist
        // when the login window comes up.
        addOperator(QStringLiteral("  馆员 "), QStringLiteral("abc"), {QStringLiteral("书籍借还")});
        addOperator(QStringLiteral("  馆员 "), QStringLiteral("xyz"), {QStringLiteral("系统查询")});
        ShellWindows w(home, false);
        const bool ok = w.login(name, password);
        QCOMPARE(ok, message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(home.messages.shown.isEmpty());
            // The session keeps the name exactly as typed, blanks included, and the operator label
            // shows the same text.
            QCOMPARE(app::session().OperatorName, name);
            QVERIFY(!frmlogin->isVisible());
            QVERIFY(frmmain->isVisible());
            QCOMPARE(frmmain->operatorLabel->text(), QStringLiteral("操作员：  ") + name);
        } else {
            QCOMPARE(home.messages.texts(), QStringList{message});
            QCOMPARE(home.messages.shown.first().kind, msg::Kind::Warning);
            QVERIFY(frmlogin->isVisible());
            QVERIFY(!frmmain->isVisible());
            // After a refusal, both boxes keep what was typed so it can be corrected.
            QCOMPARE(frmlogin->userName->currentText(), name);  // both boxes keep their text
            QCOMPARE(frmlogin->password->text(), password);
        }
    }

    // Without a database nobody can be checked: the refusal names the cause, not the password.
    void loginWithoutDatabase() {
        TestHome home;
        home.setIni("setnet", "net", 2);
        home.createDm();
        // With net set to 2 in setnet the connection stays closed, which is the state this test
        // needs.
        QVERIFY(!dm->ADOConnection1.isOpen());
        ShellWindows w(home, false);
        QVERIFY(!w.login("", "52716"));
        QVERIFY(!w.login("admin", "52716"));
        // The empty-name check runs before any database access, so it still gives its own warning.
        // With a name, the refusal reports the connection error instead of a wrong password.
        QCOMPARE(home.messages.texts(), (QStringList{"请选择用户名！", "数据库连接错误！"}));
        QVERIFY(frmlogin->isVisible());
    }

    // The rights of the operator decide which entries, buttons and keys work.
    void rightsDisableEntries() {
        TestHome home;
        home.createDm();
        addOperator(QStringLiteral("clerk"), QStringLiteral("pw"), {QStringLiteral("书籍借还"), QStringLiteral("系统查询")});
        ShellWindows w(home, false);
        QVERIFY(w.login(QStringLiteral("clerk"), QStringLiteral("pw")));
        QVERIFY(frmmain->entry(QStringLiteral("actBookLend"))->isEnabled());
        QVERIFY(frmmain->entry(QStringLiteral("actBookFind"))->isEnabled());
        QVERIFY(!frmmain->entry(QStringLiteral("actBookMan"))->isEnabled());
        QVERIFY(!frmmain->entry(QStringLiteral("actAddBook"))->isEnabled());
        QVERIFY(!frmmain->entry(QStringLiteral("actBackup"))->isEnabled());
        QVERIFY(frmmain->entry(QStringLiteral("actExit"))->isEnabled());
        QVERIFY(frmmain->entry(QStringLiteral("actModiPass"))->isEnabled());
        // The indices follow the order of pictureButtons and topButtons, as the trailing notes
        // name them. Reordering those buttons breaks these checks.
        QVERIFY(frmmain->pictureButtons()[0]->isEnabled());   // F1 书籍借阅
        QVERIFY(!frmmain->pictureButtons()[6]->isEnabled());  // F7 新增书籍
        QVERIFY(!frmmain->topButtons()[0]->isEnabled());      // 书籍管理
        QVERIFY(frmmain->topButtons()[3]->isEnabled());       // 书籍查询
        QVERIFY(!frmmain->topButtons()[13]->isEnabled());     // 借阅排行: no 统计分析

        // A disabled entry does not run by its key or its button.
        QAction* add = frmmain->entry(QStringLiteral("actAddBook"));
        int runs = 0;
        // The counter would catch any run of the disabled action, through either its picture
        // button or F7.
        connect(add, &QAction::triggered, this, [&] { ++runs; });
        frmmain->pictureButtons()[6]->click();
        QTest::keyClick(frmmain, Qt::Key_F7);
        QCOMPARE(runs, 0);
    }

    void everyEntryHasAKnownRight() {
        QSet<QString> names;
        for (const auto& e : Tfrmmain::entries()) {
            // An empty right means the entry needs no right. Any other right must be a known flag,
            // and entry names must be unique.
            QVERIFY2(e.right.isEmpty() || schema::rightFlags().contains(e.right), qPrintable(e.name));
            QVERIFY2(!names.contains(e.name), qPrintable(e.name));
            names.insert(e.name);
        }
    }

    void neutralAppearance_data() {
        QTest::addColumn<int>("tc");
        QTest::newRow("tc 1") << 1;
        QTest::newRow("tc 0") << 0;
    }
    void neutralAppearance() {
        QFETCH(int, tc);
        TestHome home;
        home.installData();
        home.setIni("SetUserInfo", "tc", tc);
        home.setIni("skin", "s", "mdd_spring.ssk");
        home.createDm();
        dm->ADOConnection1.exec(QStringLiteral("update [系统信息] set [图书馆名称]=?"), {QStringLiteral("实验中学图书馆")});
        ShellWindows w(home);
        // With tc equal to 1 the skin, the help and skin menus and the status panel are all
        // hidden. The system settings menu stays visible in both cases.
        const bool shown = tc != 1;
        QCOMPARE(frmlogin->se->active(), shown);
        QCOMPARE(frmmain->menu("menuHelp")->menuAction()->isVisible(), shown);
        QCOMPARE(frmmain->menu("menuSkin")->menuAction()->isVisible(), shown);
        QCOMPARE(frmmain->statusPanel->isVisible(), shown);
        QVERIFY(frmmain->menu("menuSysSet")->menuAction()->isVisible());
        // The main title comes from the library name in 系统信息, which is updated here before
        // ShellWindows is built.
        QCOMPARE(frmmain->windowTitle(), QStringLiteral("实验中学图书馆"));
        QVERIFY(!frmlogin->banner->pixmap().isNull());  // the banner of its kind
    }

    // A banner that cannot be loaded is reported, the window names its two boxes itself
    // (their labels are part of the picture), and the skin still comes.
    void missingBannerIsReported() {
        TestHome home;
        home.installData();
        home.setIni("SetUserInfo", "tc", 0);
        home.setIni("skin", "s", "mdd_spring.ssk");
        // The banner is deleted before the windows are built, so the load failure is what gets
        // reported.
        QVERIFY(QFile::remove(home.file("photo/tsgtop.jpg")));
        home.createDm();
        ShellWindows w(home, false);
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
        // The message names the missing file with native separators.
        QVERIFY(home.messages.last().contains(QDir::toNativeSeparators(home.file("photo/tsgtop.jpg"))));
        QStringList labels;
        for (auto* l : frmlogin->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) labels << l->text();
        QVERIFY2(labels.contains("用户名：") && labels.contains("密码："), qPrintable(labels.join('|')));
        QVERIFY(frmlogin->se->active());
        QVERIFY(w.login("admin", "52716"));

        // With its banner the window shows no labels of its own.
        TestHome other;
        // A fresh home still has its banner, so this second construction must show no message and
        // no label of its own.
        other.createDm();
        ShellWindows again(other, false);
        QVERIFY(other.messages.shown.isEmpty());
        for (auto* l : frmlogin->findChildren<QLabel*>()) QVERIFY(!l->isVisible() || l->text() != "用户名：");
    }

    // The program speaks Chinese: date names, and the texts of Qt's own dialogs.
    void chineseForQtsOwnTexts() {
        setupApplication(*qApp);
        // setupApplication installs a Chinese locale, so month and weekday names come out in
        // Chinese.
        QCOMPARE(QLocale().toString(QDate(2026, 12, 14), "d MMM dddd"), QString("14 12月 星期一"));
        QTemporaryDir dir;
        QCOMPARE(QFileIconProvider().type(QFileInfo(dir.path())), QString("文件夹"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QString("打开"));
    }

    // The banners carry the Chinese title only: the band under it holds no lettering.
    void bannersWithoutEnglishSubtitle() {
        for (const char* name : {"tsgtop.jpg", "tsgtopoem.jpg"}) {
            // The images are read from the source tree given by LIBRARY_SOURCE_DIR, not from a
            // test home.
            const QImage banner(qEnvironmentVariable("LIBRARY_SOURCE_DIR") + "/data/photo/" + name);
            QCOMPARE(banner.size(), QSize(464, 328));
            // Each row of the band from x 140 to 329 must be nearly flat. For example, a darkest
            // gray of 200 and a lightest of 210 give a spread of 10, which passes; any lettering
            // would push the spread past 15.
            for (int y = 90; y <= 108; ++y) {
                int low = 255, high = 0;
                for (int x = 140; x < 330; ++x) {
                    const int g = qGray(banner.pixel(x, y));
                    low = qMin(low, g);
                    high = qMax(high, g);
                }
                QVERIFY2(high - low < 16, qPrintable(QString("%1, row %2").arg(name).arg(y)));
            }
        }
    }

    void cachedSettings() {
        TestHome home;
        home.setIni("picturepath", "pathstr", "lib.jpg");
        home.createDm();
        // Each column of 参数设置 written here is checked below against its settings field, along with
        // the picture path from the ini.
        dm->ADOConnection1.exec(QStringLiteral("update [参数设置] set [显示超期]='是',[一对一]=0,[有效期]=5,[还书]=2,"
                                               "[种类条件]='书籍名称,作者信息'"));
        ShellWindows w(home, false);
        QCOMPARE(app::settings()->PicturePath, QStringLiteral("lib.jpg"));
        QCOMPARE(app::settings()->ShowOverdue, QStringLiteral("是"));
        QCOMPARE(app::settings()->OneToOne, 0);
        QCOMPARE(app::settings()->ValidPeriod, 5);
        QCOMPARE(app::settings()->ReturnMode, 2);
        QCOMPARE(app::settings()->KindColumns, QStringLiteral("书籍名称,作者信息"));
        // In this setup the login window starts with an empty name list and an empty password box.
        QCOMPARE(frmlogin->userName->count(), 0);
        QVERIFY(frmlogin->password->text().isEmpty());
    }

    // An older database without 种类条件 and 还书: the defaults, without a message.
    void olderParameterTable() {
        TestHome home;
        home.createDm();
        dm->ADOConnection1.exec(QStringLiteral("alter table [参数设置] drop column [种类条件]"));
        dm->ADOConnection1.exec(QStringLiteral("alter table [参数设置] drop column [还书]"));
        // The cached value is cleared so the default below can only come from reading the trimmed
        // table, not from a leftover.
        app::settings().valuesForTest().KindColumns.clear();
        ShellWindows w(home, false);
        QCOMPARE(app::settings()->KindColumns, QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
        QCOMPARE(app::settings()->ReturnMode, 1);
        QVERIFY(home.messages.shown.isEmpty());
    }

    void cardReaderAtLogin_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("message");
        // Columns are: whether the ini asks for the reader, whether its library loads, what
        // opening the port returns, and whether an error is expected. Only a loaded library that
        // returns nonzero on open, such as 3, is reported.
        QTest::newRow("opened") << true << true << 0 << false;
        QTest::newRow("fails") << true << true << 3 << true;
        QTest::newRow("no library") << true << false << -1 << false;
        QTest::newRow("not asked") << false << true << 3 << false;
    }
    void cardReaderAtLogin() {
        QFETCH(bool, open);
        QFETCH(bool, loaded);
        QFETCH(int, result);
        QFETCH(bool, message);
        TestHome home;
        home.setIni("OpenCard", "IsOpenCard", open ? "true" : "false");
        home.setIni("SetCard", "ComPost", 4);
        home.setIni("device", "cardrw", "/opt/hce/libHCE300.so");
        home.createDm();
        FakeDevices fakes;
        fakes.cardReader.loaded = loaded;
        fakes.cardReader.openResult = result;
        ShellWindows w(home, false);
        QCOMPARE(app::settings()->IsOpenCard, open);
        QCOMPARE(app::settings()->ComPost, 4);
        if (open) {
            // The library path comes from the cardrw ini value and the port from ComPost.
            QCOMPARE(fakes.cardReaderLibrary, QStringLiteral("/opt/hce/libHCE300.so"));
            QCOMPARE(fakes.lastCardReader()->openedPort, 4);
        }
        QCOMPARE(home.messages.texts(),
                 message ? QStringList{QStringLiteral("读卡机初始化失败！请在系统设置里进行设置！")} : QStringList{});
        if (message) QCOMPARE(home.messages.shown.first().kind, msg::Kind::Error);
        // A failing reader is reported, but the login still goes ahead.
        QVERIFY(w.login("admin", "52716"));  // the login goes on
    }

    // The real loaders: a library that is not there is no device, silently.
    void missingLibrariesAreNoDevice() {
        TestHome home;
        home.setIni("device", "idcard", home.file("nothing/libSyn.so"));
        home.setIni("device", "cardrw", home.file("nothing/libHCE.so"));
        home.setIni("OpenCard", "IsOpenCard", "1");
        home.createDm();
        ShellWindows w(home, false);
        // A missing library leaves each device unloaded: FindReader gives -1, Read gives nonzero,
        // and no message is shown.
        QVERIFY(!devices::idCard()->isLoaded());
        QCOMPARE(devices::idCard()->FindReader(), -1);
        QVERIFY(!devices::cardReader()->isLoaded());
        QByteArray text;
        QVERIFY(devices::cardReader()->Read(2, &text) != 0);
        QVERIFY(home.messages.shown.isEmpty());

        // A library without the vendor's exports loads, but leaves every entry point unbound.
        auto other = devices::loadIdCardLibrary(QStringLiteral("libc.so.6"));
        QVERIFY(other->isLoaded());
        QVERIFY(!other->isBound(QStringLiteral("Syn_ReadMsg")));
        QByteArray record;
        QCOMPARE(other->ReadMsg(1001, 0, &record), -1);
        // The global devices are reset so later tests do not see these loaders.
        devices::setIdCard(nullptr);
        devices::setCardReader(nullptr);
    }

    void identityCardLibraryFromSettings() {
        TestHome home;
        home.setIni("device", "idcard", "/opt/syn/libSynIDCardAPI.so");
        home.createDm();
        FakeDevices fakes;
        fakes.idCard.port = 1002;
        ShellWindows w(home, false);
        QCOMPARE(fakes.idCardLibrary, QStringLiteral("/opt/syn/libSynIDCardAPI.so"));
        QCOMPARE(devices::idCard()->FindReader(), 1002);
        // The identity-card binding lists 27 entry points.
        QCOMPARE(devices::idCardEntryPoints().size(), 27);
    }

    // Closing the login window at the end of the run moves the layout files back.
    void layoutFilesMovedAtClose() {
        TestHome home;
        home.createDm();
        // Each file holds its own relative path, so a later read shows which file ended up where.
        auto write = [&](const QString& rel) {
            QFile f(home.file(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(rel.toUtf8());
        };
        write("database/readerls.txt");
        write("database/bookls.txt");
        write("database/book.txt");
        ShellWindows w(home);
        // Closing the login window moves each working file back to its layout name. readerls.txt
        // becomes reader.txt. Because book.txt already exists, bookls.txt stays and book.txt keeps
        // its content.
        frmlogin->close();
        QVERIFY(QFile::exists(home.file("database/reader.txt")));
        QVERIFY(!QFile::exists(home.file("database/readerls.txt")));
        QVERIFY(QFile::exists(home.file("database/bookls.txt")));  // the layout file was there: both stay
        QFile book(home.file("database/book.txt"));
        QVERIFY(book.open(QIODevice::ReadOnly));
        QCOMPARE(book.readAll(), QByteArray("database/book.txt"));
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
