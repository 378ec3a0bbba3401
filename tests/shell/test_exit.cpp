/*
 * Qt Test suite for the exit dialog, database backups and the signed auto-upgrade path. Each test
 * builds a TestHome and creates the database with createDm; window tests then open ShellWindows.
 * answerExit installs a ModalRunner that scripts the exit dialog, and cleanup removes it after
 * every test. Backup tests open the written files on their own "backupcheck" connection through
 * rowsIn, and upgrade tests sign a version and hash with a fresh Ed25519 key from Publisher before
 * feeding update info and packages to AutoUpgrader. Some tests rely on Linux calls: inotify to
 * watch deletions, and fork with waitpid to leave behind the lock of a dead process.
 */
#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLockFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <openssl/evp.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/App.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/BackupStore.h"
#include "shell/AutoUpgrade.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/exitDlg.h"
#include "shell/windows/loginDlg.h"
#include "shell/windows/mainDlg.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

namespace {

// Opens `file` as a database of its own and counts the rows of a table.
int rowsIn(const QString& file, const QString& table) {
    // -1 means the file could not be opened or the query failed, which keeps it apart from the 0
    // of an empty table.
    int n = -1;
    {
        // The inner scope destroys db before removeDatabase, because Qt keeps the connection and
        // warns while a QSqlDatabase handle to it is still alive; the named connection keeps the
        // backup apart from the session's own connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "backupcheck");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // The table name is bracket-quoted, so Chinese table names like 书籍资料 work as
            // identifiers.
            if (q.exec("select count(*) from [" + table + "]") && q.next()) n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("backupcheck");
    return n;
}

// A publisher's Ed25519 key pair: signs what the update information vouches for.
struct Publisher {
    // Every construction makes a new key, so each test signs with a key of its own; the raw
    // 32-byte public key is what the tests base64 into the ini and pass to verifyPackage.
    Publisher() {
        EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (EVP_PKEY_keygen_init(kctx) != 1 || EVP_PKEY_keygen(kctx, &key) != 1) qFatal("no Ed25519 key");
        EVP_PKEY_CTX_free(kctx);
        publicKey = QByteArray(32, '\0');
        size_t len = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(publicKey.data()), &len);
    }
    ~Publisher() { EVP_PKEY_free(key); }
    // Copying is deleted because the destructor frees key, and a copy would free it a second time.
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Signs exactly the bytes that AutoUpgrader::signedText builds from version and hash, so the
    // signature binds both; Ed25519 signs the whole message in one EVP_DigestSign call with no
    // digest named, giving 64 bytes.
    QByteArray sign(const QString& version, const QString& sha256Hex) const {
        const QByteArray text = AutoUpgrader::signedText(version, sha256Hex);
        QByteArray sig(64, '\0');
        size_t len = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(text.constData()), text.size());
        EVP_MD_CTX_free(ctx);
        return sig;
    }

    EVP_PKEY* key = nullptr;
    QByteArray publicKey;
};

// Inserts n books with ids B0 to B(n-1); for example, addBooks(3) adds B0, B1 and B2, and rowsIn
// later expects 3.
void addBooks(int n) {
    for (int i = 0; i < n; ++i)
        app::session().connection().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,?)",
                                {QString("B%1").arg(i), QString("书%1").arg(i)});
}

// Answers the exit dialog with a button, Esc, or its title bar (nullptr).
void answerExit(const char* button) {
    // The runner stands in for showing the modal dialog: it checks that the dialog is a TfrmExit
    // whose preset ExitChoice is 直接退出, then answers it.
    registry::set<windows::ModalRunner>(windows::modalRunner([button](QDialog* d) {
        auto* e = qobject_cast<TfrmExit*>(d);
        QVERIFY(e);
        QCOMPARE(e->ExitChoice, QStringLiteral("直接退出"));
        // close() acts like the title-bar button, "Esc" sends the key, and any other string is the
        // objectName of a push button, such as "Button2".
        if (!button) e->close();
        else if (QByteArray(button) == "Esc") QTest::keyClick(e, Qt::Key_Escape);
        else e->findChild<QPushButton*>(button)->click();
    }));
}

// Exit backups are named after this string with .db appended, as exitFile shows in
// backupFileNames.
QString today() { return Day::today().toString(); }

}  // namespace

class TestExit : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and data row, so a runner installed by answerExit cannot
    // answer dialogs in the next test.
    void cleanup() { registry::set<windows::ModalRunner>(nullptr); }

    // Each row gives the button to press, whether the main window ends up closed, and whether a
    // backup for today appears.
    void exitChoices_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("backup");
        QTest::newRow("直接退出") << "Button1" << true << false;
        QTest::newRow("备份退出") << "Button2" << true << true;
        QTest::newRow("取消退出") << "Button3" << false << false;
        // Esc and 取消退出 keep the program open, while the empty name closes through the title bar
        // and acts like 直接退出.
        QTest::newRow("Esc cancels") << "Esc" << false << false;
        QTest::newRow("title bar exits") << "" << true << false;
    }
    void exitChoices() {
        QFETCH(QString, button);
        QFETCH(bool, closes);
        QFETCH(bool, backup);
        TestHome home;
        home.createDm();
        addBooks(3);
        // Each run starts with an empty bookls.txt layout file in the database folder.
        QFile::remove(home.file("database/bookls.txt"));
        QFile layout(home.file("database/bookls.txt"));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.close();
        ShellWindows w(home);
        // b keeps the Latin-1 bytes alive, since the lambda captures only the pointer and runs
        // later, inside close().
        const QByteArray b = button.toLatin1();
        answerExit(button.isEmpty() ? nullptr : b.constData());
        // close() runs the exit dialog through the runner before it returns, so the results can be
        // checked right after.
        frmmain->close();
        QCOMPARE(frmmain->isVisible(), !closes);
        QCOMPARE(windows::instance<TfrmExit>()->windowTitle(), QStringLiteral("退出选项"));
        // Closing the main window closes the login window, which moves the layouts back.
        QCOMPARE(QFile::exists(home.file("database/book.txt")), closes);
        // With no backup setting in the ini, exit backups go to the home's backup folder, as
        // backupFileNames confirms.
        const QString file = home.file("backup/" + today() + ".db");
        QCOMPARE(QFile::exists(file), backup);
        // Three books were added before the run, so the backup must hold exactly 3 rows.
        if (backup) QCOMPARE(rowsIn(file, "书籍资料"), 3);
        // No path through the dialog may show a message box.
        QVERIFY(home.messages.shown.isEmpty());
    }

    // A second exit backup of the day replaces the first with the newer state.
    void exitBackupReplacesTheDaysFile() {
        TestHome home;
        // The ini setting sends backups to elsewhere/bk instead of the default folder.
        home.setIni("setnet", "backup", home.file("elsewhere/bk"));
        home.createDm();
        addBooks(2);
        QVERIFY(backupstore::exitBackup());
        app::session().connection().exec("insert into [书籍资料] ([书籍编号]) values ('X')");
        // The old backup is replaced in one step: the folder never sees it removed, so a run
        // killed at any moment leaves the old backup or the new one.
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(home.file("elsewhere/bk")).constData(), IN_DELETE) >= 0);
        QVERIFY(backupstore::exitBackup());
        char events[4096];
        QStringList removed;
        // Each record is a fixed inotify_event header followed by len bytes of name, so p steps
        // over both; read fails once the queue is drained, which ends the loop.
        for (ssize_t n = read(watch, events, sizeof events); n > 0; n = read(watch, events, sizeof events))
            for (char* p = events; p < events + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                removed << QFile::decodeName(reinterpret_cast<inotify_event*>(p)->name);
        close(watch);
        const QString file = home.file("elsewhere/bk/" + today() + ".db");
        // Today's file name must never appear among the deletions; on failure, the list of removed
        // names is printed.
        QVERIFY2(!removed.contains(today() + ".db"), qPrintable(removed.join(',')));
        // Two books plus 'X' make 3, which shows the second backup holds the newer state.
        QCOMPARE(rowsIn(file, "书籍资料"), 3);
        // The temporary .part file written before the swap is gone.
        QVERIFY(!QFile::exists(file + ".part"));
    }

    // What killed backups left in the folder goes at the next backup there: their part files and
    // journals, with or without the lock of the dead run. A copy under way and the files of other
    // programs stay; a second copy of the same name is refused while the first runs.
    void killedBackupsLeaveNothingBehind() {
        TestHome home;
        home.setIni("setnet", "backup", home.file("bk"));
        home.createDm();
        QVERIFY(QDir().mkpath(home.file("bk")));
        // Each file holds one byte, enough to stand for the leftovers of a killed backup.
        auto make = [&](const QString& name) {
            QFile f(home.file("bk/" + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        };
        make("2026-01-01.db.part");
        make("2026-01-01.db.part-journal");
        // A run killed while it held its lock.
        const pid_t child = fork();
        if (child == 0) {
            QLockFile lock(home.file("bk/2026-01-02.db.part.lock"));
            QFile part(home.file("bk/2026-01-02.db.part"));
            // The exit status is 0 only if both the lock and the part file were made, which the
            // parent checks through waitpid.
            _exit(lock.tryLock(0) && part.open(QIODevice::WriteOnly) ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(status, 0);
        QVERIFY(QFile::exists(home.file("bk/2026-01-02.db.part.lock")));
        // A run still copying.
        QLockFile busy(home.file("bk/mine.db.part.lock"));
        QVERIFY(busy.tryLock(0));
        make("mine.db.part");
        // A .part file whose name does not end in .db.part belongs to another program and stays.
        make("film.mkv.part");

        QVERIFY(backupstore::exitBackup());
        // The list is sorted by name: the dead run's part and lock and the unlocked leftovers are
        // gone, and Hidden also counts dot files.
        const QStringList kept{today() + ".db", "film.mkv.part", "mine.db.part", "mine.db.part.lock"};
        QCOMPARE(QDir(home.file("bk")).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);

        // Holding the lock of today's own part name stands for a second copy of the same name
        // running at the same time.
        QLockFile same(home.file("bk/" + today() + ".db.part.lock"));
        QVERIFY(same.tryLock(0));
        QString why;
        QVERIFY(!backupstore::exitBackup(&why));
        QCOMPARE(why, QString("另一个程序正在写入同名的备份文件，请稍后再试"));
        // The refused call leaves the earlier backup of today untouched, and it has 0 books
        // because none were added.
        QCOMPARE(rowsIn(home.file("bk/" + today() + ".db"), "书籍资料"), 0);
    }

    void exitBackupFailureIsReported() {
        TestHome home;
        // A plain file where the backup folder should be makes the folder impossible to create.
        QFile blocker(home.file("notafolder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        home.setIni("setnet", "backup", home.file("notafolder/backup"));
        home.createDm();
        ShellWindows w(home);
        answerExit("Button2");
        frmmain->close();
        // The program stays open, so that the librarian can mend the folder and try again,
        // or leave with 直接退出.
        QVERIFY(frmmain->isVisible());
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown.first().kind, msg::Kind::Error);
        QVERIFY(home.messages.last().startsWith("退出时备份数据库出现错误"));
        // The error names the backup folder in native separators.
        QVERIFY(home.messages.last().contains(QDir::toNativeSeparators(home.file("notafolder/backup"))));
        // Removing the blocker lets the second attempt create the folder, back up and close.
        QFile::remove(home.file("notafolder"));
        answerExit("Button2");
        frmmain->close();
        QVERIFY(!frmmain->isVisible());
        QVERIFY(QFile::exists(home.file("notafolder/backup/" + today() + ".db")));
        // The count is still one, because the successful retry shows no message.
        QCOMPARE(home.messages.shown.size(), 1);
    }

    void menuBackup() {
        TestHome home;
        home.createDm();
        addBooks(4);
        ShellWindows w(home);
        QString folder, proposed, filter;
        // backupChooser replaces the save dialog: it gets the start folder, proposed name and
        // filter, and returns the chosen path; "backup/mine" comes back with .db appended.
        frmmain->backupChooser = [&](const QString& f, const QString& p, const QString& x) {
            folder = f;
            proposed = p;
            filter = x;
            return home.file("backup/mine");
        };
        frmmain->entry("actBackup")->trigger();
        QCOMPARE(folder, home.file("backup"));
        QCOMPARE(proposed, today());
        QCOMPARE(filter, QStringLiteral("*.db"));
        const QString file = home.file("backup/mine.db");
        QCOMPARE(home.messages.texts(), QStringList{"备份文件成功！文件路径为：" + file});
        QCOMPARE(rowsIn(file, "书籍资料"), 4);
        // 管理员 has one row after createDm, so the whole database is copied, not only the books.
        QCOMPARE(rowsIn(file, "管理员"), 1);

        // Cancelled: nothing; a folder that cannot be written: the error, not success.
        home.messages.clear();
        // An empty path means the chooser was cancelled.
        frmmain->backupChooser = [](const QString&, const QString&, const QString&) { return QString(); };
        frmmain->entry("actBackup")->trigger();
        QVERIFY(home.messages.shown.isEmpty());
        QFile blocker(home.file("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // blocker is a file, so blocker/x cannot be written.
        frmmain->backupChooser = [&](const QString&, const QString&, const QString&) { return home.file("blocker/x"); };
        frmmain->entry("actBackup")->trigger();
        QCOMPARE(home.messages.texts(), QStringList{"数据库备份出现错误，请重新启动软件！"});
    }

    void backupFileNames() {
        TestHome home;
        home.createDm();
        QCOMPARE(backupstore::extension(app::session().connection()), QStringLiteral(".db"));
        QCOMPARE(backupstore::exitFile(app::session().connection(), "/b", Day(2026, 1, 2)), QStringLiteral("/b/2026-01-02.db"));
        QCOMPARE(app::settings()->Backup, home.path() + "/backup");
        // The database name is bracket-quoted into a SQL Server backup statement, with the disk
        // path left as a parameter; a name containing ']', or an empty one, gives an empty
        // statement.
        QCOMPARE(backupstore::sqlServerStatement("library2024"), QStringLiteral("backup database [library2024] to disk=?"));
        QVERIFY(backupstore::sqlServerStatement("x];drop table t;--").isEmpty());
        QVERIFY(backupstore::sqlServerStatement("").isEmpty());
    }

    // Versions compare numerically part by part against the running version, which the "same" row
    // shows is 12.9: 12.10 and 12.9.1 are newer, and unparsable or empty strings never are.
    void upgradeVersions_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("newer");
        QTest::newRow("13.0") << "13.0" << true;
        QTest::newRow("12.10") << "12.10" << true;
        QTest::newRow("12.9.1") << "12.9.1" << true;
        QTest::newRow("same") << "12.9" << false;
        QTest::newRow("older") << "12.8" << false;
        QTest::newRow("garbage") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void upgradeVersions() {
        QFETCH(QString, offered);
        QFETCH(bool, newer);
        QCOMPARE(AutoUpgrader::isNewer(offered, AutoUpgrader::version()), newer);
    }

    // Only a download whose hash and signature verify is installed, and only with a yes.
    void upgradePackage() {
        TestHome home;
        const Publisher publisher;
        const QByteArray pub = publisher.publicKey;
        const QByteArray package("new program bytes");
        // The hex SHA-256 of the package is what gets signed together with the version.
        const QString sha = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
        const QByteArray sig = publisher.sign("13.1", sha);

        QVERIFY(AutoUpgrader::verifyPackage(package, "13.1", sha, sig.toBase64(), pub.toBase64()));
        // Changed bytes break the hash, one flipped bit breaks the signature, and a missing public
        // key rejects everything.
        QVERIFY(!AutoUpgrader::verifyPackage(package + "x", "13.1", sha, sig.toBase64(), pub.toBase64()));
        QByteArray badSig = sig;
        badSig[0] = char(badSig[0] ^ 1);
        QVERIFY(!AutoUpgrader::verifyPackage(package, "13.1", sha, badSig.toBase64(), pub.toBase64()));
        QVERIFY(!AutoUpgrader::verifyPackage(package, "13.1", sha, sig.toBase64(), QString()));

        // The upgrader verifies against the public key stored in the ini.
        home.setIni("upgrade", "publickey", QString::fromLatin1(pub.toBase64()));
        home.createDm();
        AutoUpgrader up;
        const QString target = home.file("library");
        // The install target is the home's library file, not the running program.
        up.setInstallTarget(target);
        const QByteArray info = "version=13.1\nfile=http://127.0.0.1:9/library\nsha256=" + sha.toLatin1() +
                                "\nsignature=" + sig.toBase64() + "\n";
        // The queued false answers the upgrade question shown by handleInfo.
        home.messages.answers = {false};
        up.handleInfo(info);  // the librarian says no: nothing is fetched or installed
        QCOMPARE(home.messages.texts(), QStringList{AutoUpgrader::upgradeMessage()});
        // handlePackage is called directly with the info kept from handleInfo: tampered bytes fail
        // the check and write nothing, while the genuine bytes are written to target.
        QVERIFY(!up.handlePackage(package + "tampered"));
        QVERIFY(!QFile::exists(target));
        QVERIFY(up.handlePackage(package));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), package);
    }

    // A genuine package of an older (or this) version, signed by the real key, is never
    // installed: announced as a newer version its signature no longer verifies, announced as
    // what it is it is not newer.
    void genuineOldPackageRefused_data() {
        QTest::addColumn<QString>("signedAs");
        QTest::addColumn<QString>("announced");
        QTest::newRow("old announced as 99") << "12.8" << "99";
        QTest::newRow("old as itself") << "12.8" << "12.8";
        // The last row uses whatever version is running, so it holds after version changes.
        QTest::newRow("running version") << AutoUpgrader::version() << AutoUpgrader::version();
    }
    void genuineOldPackageRefused() {
        QFETCH(QString, signedAs);
        QFETCH(QString, announced);
        TestHome home;
        const Publisher publisher;
        const QByteArray package("old program bytes");
        const QString sha = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
        home.setIni("upgrade", "publickey", QString::fromLatin1(publisher.publicKey.toBase64()));
        home.createDm();
        AutoUpgrader up;
        const QString target = home.file("library");
        up.setInstallTarget(target);
        // The signature covers signedAs while the info announces announced: when they differ the
        // signature fails, and when they match the version is not newer.
        up.handleInfo("version=" + announced.toLatin1() + "\nfile=http://127.0.0.1:9/library\nsha256=" + sha.toLatin1() +
                      "\nsignature=" + publisher.sign(signedAs, sha).toBase64() + "\n");
        QVERIFY(!up.handlePackage(package));
        QVERIFY(!QFile::exists(target));
    }
};

// QTEST_MAIN creates the QApplication the windows need and runs every private slot; the moc
// include supplies the Q_OBJECT code for a class defined in this .cpp.
QTEST_MAIN(TestExit)
#include "test_exit.moc"
