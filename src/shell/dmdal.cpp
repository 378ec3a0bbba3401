#include "shell/dmdal.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <atomic>

#include "shell/AppPaths.h"
#include "shell/Messages.h"
#include "shell/Schema.h"
#include "shell/SchemaSql.h"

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
      ADOConnection2(connectionName("masternew")),
      ADOConnection3(connectionName("lookup")) {
    setProperty("Tag", 9999);
    DataModuleCreate();
}

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

int Tdm::iniInt(const QString& section, const QString& key, int def) const {
    if (!ini_) return def;
    const QVariant v = ini_->value(section + QLatin1Char('/') + key);
    if (!v.isValid()) return def;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : def;
}

QString Tdm::iniText(const QString& section, const QString& key, const QString& def) const {
    if (!ini_) return def;
    const QVariant v = ini_->value(section + QLatin1Char('/') + key);
    if (!v.isValid()) return def;
    // A value with a comma comes back as a list from the INI format; keep it as typed.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void Tdm::iniWrite(const QString& section, const QString& key, const QVariant& value) {
    if (!ini_) return;
    ini_->setValue(section + QLatin1Char('/') + key, value);
    ini_->sync();
}

void Tdm::readSettings() {
    const QString setnet = QStringLiteral("setnet");
    ServerName = iniText(setnet, QStringLiteral("sn"));
    ServerPassword = iniText(setnet, QStringLiteral("pw"));
    Tc = iniInt(QStringLiteral("SetUserInfo"), QStringLiteral("tc"), 1);
    ServerUser = iniText(setnet, QStringLiteral("sa"));
    ServerCatalogue = iniText(setnet, QStringLiteral("dn"));
    Lhb = iniInt(setnet, QStringLiteral("lhb"), 0);
    Hh = iniInt(setnet, QStringLiteral("hh"), 1);
    Ss = iniInt(setnet, QStringLiteral("ss"), 1);
    Dl = iniInt(setnet, QStringLiteral("dl"), 0);
    DlIp = iniText(setnet, QStringLiteral("dlip"));
    DlSort = iniText(setnet, QStringLiteral("dlsort"));
    DlName = iniText(setnet, QStringLiteral("dlname"));
    DlPass = iniText(setnet, QStringLiteral("dlpass"));
    Chongfu = iniInt(setnet, QStringLiteral("chongfu"), 0);
    Auto = iniInt(setnet, QStringLiteral("auto"), 0);
    OneLend = iniInt(setnet, QStringLiteral("onelend"), 1);
    Fenleishu = iniInt(setnet, QStringLiteral("fenleishu"), 0);
    Backup = iniText(setnet, QStringLiteral("backup"));
    SoftType = iniText(setnet, QStringLiteral("softtype"), QStringLiteral("学校"));
    StatisticsMode = iniText(QStringLiteral("pw"), QStringLiteral("pass"), QStringLiteral("52716"));
    Net = iniInt(setnet, QStringLiteral("net"), 0);

    if (Backup.isEmpty()) Backup = paths::programFolder() + QStringLiteral("/backup");
    BranchGroupLabel = SoftType == QStringLiteral("学校") ? QStringLiteral("学生班级") : QStringLiteral("单位部门");

    const QString z = QStringLiteral("z3950");
    Z3950Host = iniText(z, QStringLiteral("host"));
    Z3950Port = iniText(z, QStringLiteral("port"));
    Z3950Database = iniText(z, QStringLiteral("database"));
    Z3950User = iniText(z, QStringLiteral("user"));
    Z3950Password = iniText(z, QStringLiteral("password"));
}

void Tdm::openMain() {
    const QString path = paths::file(QStringLiteral("excel/excel.cab"));
    paths::createPrivateFile(path);  // a new database is SQLite's empty file, readable by its owner only
    ADOConnection1.openSqlite(path);
    schema::SeedOptions seeds;
    seeds.adminPassword = iniText(QStringLiteral("pw"), QStringLiteral("login"), QStringLiteral("52716"));
    seeds.webUserPassword = iniText(QStringLiteral("pw"), QStringLiteral("webpass"), QStringLiteral("52716"));
    schema::ensureSchema(ADOConnection1, seeds);
}

void Tdm::DataModuleCreate() {
    const QString iniPath = paths::iniFile();
    paths::createPrivateFile(iniPath);  // the settings writer keeps the mode of the file it finds
    ini_ = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    const QFileInfo fi(iniPath);
    if (ini_->status() == QSettings::AccessError || (fi.exists() && !fi.isReadable())) {
        ini_.reset();
        msg::error(QStringLiteral("INI文件连接错误！"));
        return;
    }
    readSettings();

    if (Net == 0) {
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
    } else if (Net == 1) {
        DateQuote = QStringLiteral("'");
        IsJetDatabase = false;
        try {
            ADOConnection1.openSqlServer(ServerName, ServerUser, ServerPassword, ServerCatalogue);
        } catch (const DbError&) {
            msg::error(QStringLiteral("数据库连接错误！"));
        }
    }

    if (Lhb == 1) {
        try {
            ADOConnection2.openSqlServer(ServerName, ServerUser, ServerPassword, QStringLiteral("masternew"));
        } catch (const DbError&) {
            msg::error(QStringLiteral("澜瀚版数据库连接错误！"));
        }
    }

    purgeExpiredReservations();
}

bool Tdm::purgeExpiredReservations() {
    if (!ADOConnection1.isOpen() || ADOConnection1.isReadOnly()) return false;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        Transaction tx(ADOConnection1);
        ADOConnection1.exec(QStringLiteral("update [书籍资料] set [在馆状态]='在馆' where [ID] in "
                                           "(select [书籍索引] from [读者预定] where [终止日期]<?)"),
                            {today});
        ADOConnection1.exec(QStringLiteral("delete from [读者预定] where [终止日期]<?"), {today});
        tx.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Tdm::FillComboFromDictionary(QComboBox* combo, const QString& dictionary) {
    combo->clear();
    const QStringList& dicts = schema::dictionaryTables();
    const int i = dicts.indexOf(dictionary);
    if (i < 0) throw DbError(QStringLiteral("不是字典表：") + dictionary);
    const QString name = Dialect::ident(dicts[i]);
    const auto rows = ADOConnection1.rows(QStringLiteral("select %1 from %1").arg(name));
    for (const auto& r : rows) {
        if (r[0].isNull()) continue;
        combo->addItem(asText(r[0]));
    }
}
