// A database that cannot take a write (a read-only file, a full disk, another program holding
// the lock too long) is reported in Chinese, in the window where the librarian saved: the
// driver's English text never reaches a message box. A read-only file is also said once at
// start-up.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/Db.h"
#include "shell/DlgKit.h"
#include "shell/dmdal.h"
#include "shell/windows/NameDlg.h"
#include "support/FilePermissions.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

bool hasLatinLetters(const QString& s) {
    for (QChar c : s)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) return true;
    return false;
}

}  // namespace

class TestDbErrors : public QObject {
    Q_OBJECT
private slots:
    void faultShownInChinese_data() {
        QTest::addColumn<DbError::Kind>("kind");
        QTest::newRow("read-only file") << DbError::Kind::ReadOnly;
        QTest::newRow("full disk") << DbError::Kind::DiskFull;
        QTest::newRow("busy database") << DbError::Kind::Busy;
    }
    void faultShownInChinese() {
        QFETCH(DbError::Kind, kind);
        TestHome home;
        home.createDm();
        home.destroyDm();
        const QString file = home.file("excel/excel.cab");

        std::unique_ptr<PermissionsApply> modes;
        std::unique_ptr<Connection> holder;
        if (kind == DbError::Kind::ReadOnly) {
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            modes = std::make_unique<PermissionsApply>();
            if (!modes->active()) QSKIP("file permissions cannot be made to apply here");
        }
        Tdm* d = home.createDm();
        QVERIFY(d->ADOConnection1.isOpen());
        if (kind == DbError::Kind::ReadOnly) {
            // Said once, at start-up; the data can still be read.
            QCOMPARE(home.messages.shown.size(), 1);
            QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
            QVERIFY(home.messages.last().startsWith("数据库文件【"));
            QVERIFY(home.messages.last().contains("是只读的"));
            QVERIFY(d->ADOConnection1.isReadOnly());
            home.messages.clear();
        } else {
            QCOMPARE(home.messages.texts(), QStringList{});
            QVERIFY(!d->ADOConnection1.isReadOnly());
        }
        if (kind == DbError::Kind::DiskFull) {
            // The file may not grow by a page: as a disk without room.
            const int pages = d->ADOConnection1.scalar("PRAGMA page_count").toInt();
            d->ADOConnection1.exec(QString("PRAGMA max_page_count = %1").arg(pages));
        }
        if (kind == DbError::Kind::Busy) {
            // Another program holds the write lock longer than this one waits.
            d->ADOConnection1.exec("PRAGMA busy_timeout = 100");
            holder = std::make_unique<Connection>("holder");
            holder->openSqlite(file);
            holder->exec("BEGIN IMMEDIATE");
        }

        TfrmName w;
        w.show();
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString("图书馆"));
        child<QLineEdit>(w, "Edit1")->setText(QString(20000, QChar(0x9986)));  // a name that needs new pages
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(home.messages.texts(), QStringList{DbError::textOf(kind)});
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
        QVERIFY(!hasLatinLetters(home.messages.last()));
        QVERIFY(w.isVisible());  // the librarian can try again
        if (holder) holder->exec("ROLLBACK");
        modes.reset();
        QCOMPARE(asText(d->ADOConnection1.scalar("select [图书馆名称] from [系统信息]")), QString("图书馆"));
    }

    // A statement the database refuses for another reason is said in Chinese in a "提示" box:
    // what was not done and why; the driver's text stays for the log.
    void refusalShownInChinese() {
        TestHome home;
        const Connection& c = home.createDm()->ADOConnection1;
        QVERIFY(!dlgkit::guarded(nullptr, [&] { c.exec("insert into [书籍资料] ([书籍编号],[选中]) values ('B1',NULL)"); }));
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].caption, QString("提示"));
        QVERIFY(home.messages.last().startsWith("数据库没有接受这次修改，数据没有保存："));
        QVERIFY(!hasLatinLetters(home.messages.last()));
        try {
            c.scalar("select [没有这一列] from [书籍资料]");
            QFAIL("no refusal");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("读取资料没有成功！"));
            QVERIFY(!e.driverText().isEmpty());
        }
    }

    // The codes the test above cannot provoke: SQLite's extended codes (the primary code is
    // their low byte) and SQL Server's error numbers; anything else keeps the driver's text.
    void kindsFromDriverCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("sqlServer");
        QTest::addColumn<DbError::Kind>("kind");
        QTest::newRow("SQLite readonly, extended") << (8 | (3 << 8)) << false << DbError::Kind::ReadOnly;
        QTest::newRow("SQLite busy snapshot") << (5 | (2 << 8)) << false << DbError::Kind::Busy;
        QTest::newRow("SQLite constraint") << 19 << false << DbError::Kind::Other;
        QTest::newRow("SQL Server read-only") << 3906 << true << DbError::Kind::ReadOnly;
        QTest::newRow("SQL Server log full") << 9002 << true << DbError::Kind::DiskFull;
        QTest::newRow("SQL Server lock time-out") << 1222 << true << DbError::Kind::Busy;
        QTest::newRow("SQL Server syntax") << 102 << true << DbError::Kind::Other;
    }
    void kindsFromDriverCodes() {
        QFETCH(int, code);
        QFETCH(bool, sqlServer);
        QFETCH(DbError::Kind, kind);
        QCOMPARE(DbError::kindOfCode(code, sqlServer), kind);
    }
};

QTEST_MAIN(TestDbErrors)
#include "test_dberrors.moc"
