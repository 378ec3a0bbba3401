#include "shell/dmdal.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <atomic>

#include "shell/App.h"
#include "shell/AppPaths.h"
#include "shell/Settings.h"
#include "shell/storage/Dictionaries.h"
#include "shell/storage/Reservations.h"
#include "shell/Messages.h"
#include "shell/Schema.h"
#include "shell/storage/SchemaSql.h"

Tdm* dm = nullptr;

namespace {
QString connectionName(const char* role) {
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2").arg(QString::fromLatin1(role)).arg(++counter);
}
}  // namespace

Tdm::Tdm(QObject* parent)
    : QObject(parent),
      ADOConnection1(connectionName("main")),
      ADOConnection2(connectionName("masternew")) {
    setProperty("Tag", 9999);
    DataModuleCreate();
}

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

void Tdm::openMain() {
    const QString path = paths::file(QStringLiteral("excel/excel.cab"));
    paths::createPrivateFile(path);  // a new database is SQLite's empty file, readable by its owner only
    ADOConnection1.openSqlite(path);
    schema::ensureSchema(ADOConnection1, seedOptions());
}

schema::SeedOptions Tdm::seedOptions() {
    schema::SeedOptions seeds;
    const Settings& s = app::settings();
    seeds.adminPassword = s.iniText(QStringLiteral("pw"), QStringLiteral("login"), QStringLiteral("52716"));
    seeds.webUserPassword = s.iniText(QStringLiteral("pw"), QStringLiteral("webpass"), QStringLiteral("52716"));
    return seeds;
}

void Tdm::DataModuleCreate() {
    Settings& settings = app::settings();
    if (!settings.openFile(paths::iniFile())) {
        msg::error(QStringLiteral("INI文件连接错误！"));
        return;
    }
    settings.readStartValues();
    const SettingValues& v = settings.values();

    if (v.Net == 0) {
        DateQuote = QStringLiteral("'");
        IsJetDatabase = true;
        try {
            openMain();
        } catch (const DbError& e) {
            ADOConnection1.close();
            // A reason the librarian can act on (read-only, full disk, busy, an upgrade
            // refused) follows the message; a damaged file's English text does not.
            msg::error(e.kind() == DbError::Kind::Other ? QStringLiteral("数据库连接错误！")
                                                        : QStringLiteral("数据库连接错误！\n") + e.message());
            return;
        }
        if (ADOConnection1.isReadOnly()) {
            // Said once here; each save that fails later says so again in its own words.
            msg::error(QStringLiteral("数据库文件【%1】是只读的：可以查看数据，但不能保存任何修改！请检查这个文件和它所在文件夹的写入权限。")
                           .arg(QDir::toNativeSeparators(paths::file(QStringLiteral("excel/excel.cab")))));
        }
    } else if (v.Net == 1) {
        DateQuote = QStringLiteral("'");
        IsJetDatabase = false;
        try {
            ADOConnection1.openSqlServer(v.ServerName, v.ServerUser, v.ServerPassword, v.ServerCatalogue);
        } catch (const DbError&) {
            msg::error(QStringLiteral("数据库连接错误！"));
        }
    }

    if (v.Lhb == 1) {
        try {
            ADOConnection2.openSqlServer(v.ServerName, v.ServerUser, v.ServerPassword, QStringLiteral("masternew"));
        } catch (const DbError&) {
            msg::error(QStringLiteral("澜瀚版数据库连接错误！"));
        }
    }

    purgeExpiredReservations();
}

bool Tdm::purgeExpiredReservations() {
    if (!ADOConnection1.isOpen() || ADOConnection1.isReadOnly()) return false;
    try {
        reservations::purgeExpired(ADOConnection1, QDate::currentDate());
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Tdm::FillComboFromDictionary(QComboBox* combo, const QString& dictionary) {
    combo->clear();
    combo->addItems(dictionaries::values(ADOConnection1, dictionary));
}
