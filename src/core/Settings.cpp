/*
 * Keeps the run's setting values in v_, read from an INI file and from the database's parameter
 * row, and writes changes back. openFile must come first: without an open file every read returns
 * its default and every write returns false. readStartValues fills the values that come from the
 * file alone; readLoginValues adds the picture and card keys and the database's switches for a
 * given connection. Each save writes the file first and changes v_ only after every write has
 * succeeded. A failed write puts the old file values back.
 */
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "core/AppPaths.h"
#include "core/Db.h"
#include "core/rules/TitleColumns.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/SystemTableStore.h"

namespace {

const QString kNet = QStringLiteral("setnet");

// Any kind other than 学校, an empty one included, gets the department label.
QString branchGroupLabel(const QString& softType) {
    return softType == QStringLiteral("学校") ? QStringLiteral("学生班级") : QStringLiteral("单位部门");
}

// Surrounding spaces are ignored: " 12 " gives 12. Empty or non-numeric text gives def, so "abc"
// gives def.
int number(const QString& text, int def) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : def;
}

}  // namespace

Settings::Settings() = default;
Settings::~Settings() = default;

// On failure ini_ is left null, which turns the reads below into their defaults and the writes
// into false. An existing file that cannot be read fails here too, even when QSettings itself
// reports no error.
bool Settings::openFile(const QString& path) {
    paths::createPrivateFile(path);  // the settings writer keeps the mode of the file it finds
    ini_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    const QFileInfo fi(path);
    if (ini_->status() == QSettings::AccessError || (fi.exists() && !fi.isReadable())) {
        ini_.reset();
        return false;
    }
    return true;
}

void Settings::closeFile() { ini_.reset(); }

// A missing key, a closed file or a value that is not an integer all give def. For example
// "tc=abc" reads as 1 in readStartValues.
int Settings::iniInt(const QString& section, const QString& key, int def) const {
    if (!ini_) return def;
    const QVariant v = ini_->value(section + QLatin1Char('/') + key);
    if (!v.isValid()) return def;
    return number(v.toString(), def);
}

QString Settings::iniText(const QString& section, const QString& key, const QString& def) const {
    if (!ini_) return def;
    const QVariant v = ini_->value(section + QLatin1Char('/') + key);
    if (!v.isValid()) return def;
    // A value with a comma comes back as a list from the INI format; keep it as typed.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QString Settings::notWrittenMessage() {
    return QStringLiteral("设置文件【%1】无法写入，设置没有保存！").arg(QDir::toNativeSeparators(paths::iniFile()));
}

// False while no file is open, as well as for a key the file lacks.
bool Settings::hasIniKey(const QString& section, const QString& key) const {
    return ini_ && ini_->contains(section + QLatin1Char('/') + key);
}

// For callers that never need to undo a write themselves: the old values are dropped once the
// write has finished.
bool Settings::writeIni(const QList<IniValue>& values) {
    QList<QVariant> before;
    return writeIniKeeping(values, before);
}

// before ends with one entry per element of values, in the same order. A key the file lacked is
// stored as an invalid QVariant, so putBack removes it rather than writing an empty value.
bool Settings::writeIniKeeping(const QList<IniValue>& values, QList<QVariant>& before) {
    if (!ini_) return false;
    // Remember what stood, so that a file that cannot be written leaves the run's view of it
    // as it was too.
    before.clear();
    for (const IniValue& v : values) {
        const QString k = v.section + QLatin1Char('/') + v.key;
        before << ini_->value(k);
        ini_->setValue(k, v.value);
    }
    // The status is only known after sync. On a write error the in-memory settings already hold
    // the new values, so they must be restored before returning false.
    ini_->sync();
    if (ini_->status() == QSettings::NoError) return true;
    putBack(values, before);
    return false;
}

// Expects an open file and a before list filled by writeIniKeeping for these same values, index by
// index.
void Settings::putBack(const QList<IniValue>& values, const QList<QVariant>& before) {
    for (int i = 0; i < values.size(); ++i) {
        const QString k = values[i].section + QLatin1Char('/') + values[i].key;
        if (before[i].isValid()) ini_->setValue(k, before[i]);
        else ini_->remove(k);
    }
    ini_->sync();
}

// Defaults apply wherever a key is missing: Tc 1, Hh 1, Ss 1, OneLend 1, SoftType 学校, the rest 0
// or empty.
void Settings::readStartValues() {
    SettingValues& v = v_;
    v.ServerName = iniText(kNet, QStringLiteral("sn"));
    v.ServerPassword = iniText(kNet, QStringLiteral("pw"));
    v.Tc = iniInt(QStringLiteral("SetUserInfo"), QStringLiteral("tc"), 1);
    v.ServerUser = iniText(kNet, QStringLiteral("sa"));
    v.ServerCatalogue = iniText(kNet, QStringLiteral("dn"));
    v.Lhb = iniInt(kNet, QStringLiteral("lhb"), 0);
    v.Hh = iniInt(kNet, QStringLiteral("hh"), 1);
    v.Ss = iniInt(kNet, QStringLiteral("ss"), 1);
    v.Dl = iniInt(kNet, QStringLiteral("dl"), 0);
    v.DlIp = iniText(kNet, QStringLiteral("dlip"));
    v.DlSort = iniText(kNet, QStringLiteral("dlsort"));
    v.DlName = iniText(kNet, QStringLiteral("dlname"));
    v.DlPass = iniText(kNet, QStringLiteral("dlpass"));
    v.Chongfu = iniInt(kNet, QStringLiteral("chongfu"), 0);
    v.Auto = iniInt(kNet, QStringLiteral("auto"), 0);
    v.OneLend = iniInt(kNet, QStringLiteral("onelend"), 1);
    v.Fenleishu = iniInt(kNet, QStringLiteral("fenleishu"), 0);
    v.Backup = iniText(kNet, QStringLiteral("backup"));
    v.SoftType = iniText(kNet, QStringLiteral("softtype"), QStringLiteral("学校"));
    v.StatisticsMode = iniText(QStringLiteral("pw"), QStringLiteral("pass"), QStringLiteral("52716"));
    v.Net = iniInt(kNet, QStringLiteral("net"), 0);

    // An empty backup setting becomes the backup folder beside the program. The label must follow
    // SoftType, so it is derived after SoftType is read.
    if (v.Backup.isEmpty()) v.Backup = paths::programFolder() + QStringLiteral("/backup");
    v.BranchGroupLabel = branchGroupLabel(v.SoftType);

    const QString z = QStringLiteral("z3950");
    v.Z3950Host = iniText(z, QStringLiteral("host"));
    v.Z3950Port = iniText(z, QStringLiteral("port"));
    v.Z3950Database = iniText(z, QStringLiteral("database"));
    v.Z3950User = iniText(z, QStringLiteral("user"));
    v.Z3950Password = iniText(z, QStringLiteral("password"));
}

// The database fields are first reset to their defaults, so values from an earlier connection do
// not linger when this one is closed or unreadable.
void Settings::readLoginValues(const Connection* db) {
    SettingValues& v = v_;
    v.PicturePath = iniText(QStringLiteral("picturepath"), QStringLiteral("pathstr"));
    v.ComPost = iniInt(QStringLiteral("SetCard"), QStringLiteral("ComPost"), 0);
    const QString open = iniText(QStringLiteral("OpenCard"), QStringLiteral("IsOpenCard")).trimmed();
    // "true" in any case, or any non-zero integer, turns the card on. "false", "0" or an empty
    // value turn it off, since their toInt is 0.
    v.IsOpenCard = open.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || open.toInt() != 0;

    // The database's switches; what cannot be read keeps its default, so the operator can
    // always log in.
    const SettingValues defaults;
    v.LibraryName = defaults.LibraryName;
    v.ShowOverdue = defaults.ShowOverdue;
    v.OneToOne = defaults.OneToOne;
    v.ValidPeriod = defaults.ValidPeriod;
    v.KindColumns = defaults.KindColumns;
    v.ReturnMode = defaults.ReturnMode;
    if (!db || !db->isOpen()) return;
    const Connection& c = *db;
    try {
        v.LibraryName = systemtablestore::readInfo(c, systemtablestore::InfoText::LibraryName);
    } catch (const DbError&) {
    }
    // The library name is read in its own try, so a failure there does not stop the parameters
    // from loading. A missing parameter row keeps every default.
    try {
        const systemtablestore::Parameters p = systemtablestore::readParameters(c);
        if (!p.exists) return;
        if (!p.showOverdue.isEmpty()) v.ShowOverdue = p.showOverdue;
        // The fallback is the default set above: an unreadable oneToOne leaves the default
        // unchanged.
        v.OneToOne = number(p.oneToOne, v.OneToOne);
        v.ValidPeriod = number(p.validYears, v.ValidPeriod);
        // Only columns of 书籍资料: the text stands in GROUP BY lists.
        const QString kinds = kindcolumns::normalize(p.kindColumns);
        if (!kinds.isEmpty()) v.KindColumns = kinds;
        v.ReturnMode = number(p.returnMode, v.ReturnMode);
    } catch (const DbError&) {
    }
}

// Turning the proxy off writes only dl=0. The previous address, port, user and password then stay
// in v_ and in the file.
bool Settings::saveProxy(bool on, const QString& ip, const QString& port, const QString& user, const QString& password) {
    QList<IniValue> values{{kNet, QStringLiteral("dl"), on ? 1 : 0}};
    if (on) {
        // The proxy password is kept for the run only, never written to the file.
        values << IniValue{kNet, QStringLiteral("dlip"), ip} << IniValue{kNet, QStringLiteral("dlsort"), port}
               << IniValue{kNet, QStringLiteral("dlname"), user};
    }
    if (!writeIni(values)) return false;
    v_.Dl = on ? 1 : 0;
    if (on) {
        v_.DlIp = ip;
        v_.DlSort = port;
        v_.DlName = user;
        v_.DlPass = password;
    }
    return true;
}

bool Settings::savePicturePath(const QString& name) {
    if (!writeIni({{QStringLiteral("picturepath"), QStringLiteral("pathstr"), name}})) return false;
    v_.PicturePath = name;
    return true;
}

// Only the file changes; v_ has no skin value to update.
bool Settings::saveSkin(const QString& file) { return writeIni({{QStringLiteral("skin"), QStringLiteral("s"), file}}); }

bool Settings::saveOpenCard(bool on) {
    if (!writeIni({{QStringLiteral("OpenCard"), QStringLiteral("IsOpenCard"), on}})) return false;
    v_.IsOpenCard = on;
    return true;
}

// When the file cannot be written, this returns false before the database is touched. If run is
// set, it receives the write step and chooses the connection to call it with; otherwise c is used.
// v_ changes only after both the file and the table have succeeded.
bool Settings::saveSystemParameters(const Connection& c, const SystemParameters& p, const DatabaseRun& run) {
    const QString kinds = kindcolumns::normalize(p.kindColumns);
    const QString softType = p.school ? QStringLiteral("学校") : QStringLiteral("单位");
    const QString backup = p.backup.trimmed();
    // The file and the table together: the file first, put back when the row is not committed.
    const QList<IniValue> values{{kNet, QStringLiteral("hh"), p.hh ? 1 : 0},
                                 {kNet, QStringLiteral("ss"), p.ss},
                                 {kNet, QStringLiteral("chongfu"), p.chongfu ? 1 : 0},
                                 {kNet, QStringLiteral("auto"), p.autoNumber ? 1 : 0},
                                 {kNet, QStringLiteral("softtype"), softType},
                                 {kNet, QStringLiteral("onelend"), p.oneLend ? 1 : 0},
                                 {kNet, QStringLiteral("fenleishu"), p.fenleishu},
                                 {kNet, QStringLiteral("backup"), backup}};
    QList<QVariant> before;
    if (!writeIniKeeping(values, before)) return false;
    systemtablestore::ParameterUpdate u;
    u.bookFine = p.bookFine;
    u.periodicalFine = p.periodicalFine;
    u.validYears = p.validYears;
    u.pageSize = p.pageSize;
    u.showOverdue = p.showOverdue;
    u.kindColumns = kinds;
    u.oneToOne = p.oneToOne ? 1 : 0;
    u.returnMode = p.returnMode;
    // The commit is reached only when both steps succeed. An exception from either one skips the
    // commit and arrives at the catch below.
    const auto write = [&u, &kinds](const Connection& on) {
        Transaction tx(on);
        systemtablestore::writeParameters(on, u);
        // The kept titles of the books count by the new columns from this commit on.
        bookfiguresstore::followTitleColumns(on, kinds);
        tx.commit();
    };
    try {
        if (run) run(write);
        else write(c);
    } catch (...) {
        putBack(values, before);
        throw;
    }
    v_.ReturnMode = p.returnMode;
    v_.KindColumns = kinds;
    v_.Hh = p.hh ? 1 : 0;
    v_.Ss = p.ss;
    v_.Chongfu = p.chongfu ? 1 : 0;
    v_.Auto = p.autoNumber ? 1 : 0;
    v_.SoftType = softType;
    v_.BranchGroupLabel = branchGroupLabel(softType);
    v_.OneLend = p.oneLend ? 1 : 0;
    v_.Fenleishu = p.fenleishu;
    v_.Backup = backup;
    return true;
}
