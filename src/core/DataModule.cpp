/*
 * Opens the settings and the database connections and collects the messages of what failed. The
 * constructor registers both connections with the session, and the destructor unregisters them
 * only while the session still points at them. open() reads the settings and opens the main
 * connection as the embedded file or as SQL Server, by the net setting. It opens the reference
 * connection when Lhb is 1, and last purges expired reservations.
 */
#include "core/DataModule.h"

#include <QDir>
#include <atomic>

#include "core/App.h"
#include "core/AppPaths.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/ReservationPurgeStore.h"

namespace {
QString connectionName(const char* role) {
    // The counter gives each connection a distinct name, such as "main-1" and "masternew-2", even
    // when data modules are made more than once.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2").arg(QString::fromLatin1(role)).arg(++counter);
}
}  // namespace

DataModule::DataModule(QObject* parent)
    : QObject(parent),
      ADOConnection1(connectionName("main")),
      ADOConnection2(connectionName("masternew")) {
    setProperty("Tag", 9999);
    app::session().setConnection(&ADOConnection1);
    app::session().setReferenceConnection(&ADOConnection2);
}

DataModule::~DataModule() {
    // A later data module may have set its own connection by now; only this module's connection is
    // cleared.
    if (app::session().hasConnection(&ADOConnection1)) app::session().setConnection(nullptr);
    if (app::session().referenceConnection() == &ADOConnection2) app::session().setReferenceConnection(nullptr);
}

void DataModule::openMain() {
    const QString path = paths::file(QStringLiteral("excel/excel.cab"));
    paths::createPrivateFile(path);  // a new database is SQLite's empty file, readable by its owner only
    ADOConnection1.openSqlite(path);
    schemastore::ensureSchema(ADOConnection1, seedOptions(), upgradeProgress, upkeepProgress);
}

schemastore::SeedOptions DataModule::seedOptions() {
    schemastore::SeedOptions seeds;
    const Settings& s = app::settings();
    // Both seeds come from the [pw] section of the settings file, with a fixed default when a key
    // is missing.
    seeds.adminPassword = s.iniText(QStringLiteral("pw"), QStringLiteral("login"), QStringLiteral("52716"));
    seeds.webUserPassword = s.iniText(QStringLiteral("pw"), QStringLiteral("webpass"), QStringLiteral("52716"));
    return seeds;
}

QString DataModule::dateQuoteFor(int net) { return net == 0 || net == 1 ? QStringLiteral("'") : QString(); }

QStringList DataModule::open() {
    QStringList errors;
    Settings& settings = app::settings();
    if (!settings.openFile(paths::iniFile())) {
        errors << QStringLiteral("INI文件连接错误！");
        // Without the settings no database can be chosen, so this is the only message returned.
        return errors;
    }
    settings.readStartValues();
    const SettingValues& v = settings.values();

    DateQuote = dateQuoteFor(v.Net);
    // A net value other than 0 or 1 opens no main connection: IsJetDatabase stays false and the
    // purge then returns false.
    if (v.Net == 0) {
        IsJetDatabase = true;
        try {
            openMain();
        } catch (const DbError& e) {
            ADOConnection1.close();
            // A reason the librarian can act on (read-only, full disk, busy, an upgrade
            // refused) follows the message; a damaged file's English text does not.
            errors << (e.kind() == DbError::Kind::Other ? QStringLiteral("数据库连接错误！")
                                                        : QStringLiteral("数据库连接错误！\n") + e.message());
            // Returns at once, so the reference connection and the purge are skipped when the
            // embedded file fails to open.
            return errors;
        }
        if (ADOConnection1.isReadOnly()) {
            // Said once here; each save that fails later says so again in its own words.
            errors << QStringLiteral("数据库文件【%1】是只读的：可以查看数据，但不能保存任何修改！请检查这个文件和它所在文件夹的写入权限。")
                          .arg(QDir::toNativeSeparators(paths::file(QStringLiteral("excel/excel.cab"))));
        }
    } else if (v.Net == 1) {
        IsJetDatabase = false;
        try {
            // A failure here is reported, and start-up goes on to the reference connection and the
            // purge.
            ADOConnection1.openSqlServer(v.ServerName, v.ServerUser, v.ServerPassword, v.ServerCatalogue);
        } catch (const DbError&) {
            errors << QStringLiteral("数据库连接错误！");
        }
    }

    if (v.Lhb == 1) {
        try {
            ADOConnection2.openSqlServer(v.ServerName, v.ServerUser, v.ServerPassword, QStringLiteral("masternew"));
        } catch (const DbError&) {
            errors << QStringLiteral("澜瀚版数据库连接错误！");
        }
    }

    purgeExpiredReservations();
    return errors;
}

bool DataModule::purgeExpiredReservations() {
    // A closed or read-only database is left alone and gives false, so start-up never fails on the
    // purge.
    if (!ADOConnection1.isOpen() || ADOConnection1.isReadOnly()) return false;
    try {
        reservationpurgestore::purgeExpired(ADOConnection1, Day::today());
        return true;
    } catch (const DbError&) {
        return false;
    }
}
