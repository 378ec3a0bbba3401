#include "core/storage/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QTemporaryFile>
#include <chrono>
#include <cstdio>

#include "core/App.h"
#include "core/AppPaths.h"
#include "core/Day.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/Settings.h"

namespace backupstore {

QString extension(const Connection& c) {
    return c.dialect().isSqlServer() ? QStringLiteral(".BAK") : QStringLiteral(".db");
}

QString exitFile(const Connection& c, const QString& folder, const Day& day) {
    return folder + QLatin1Char('/') + day.toString() + extension(c);
}

QString failureMessage() { return QStringLiteral("数据库备份出现错误，请重新启动软件！"); }

QString sqlServerStatement(const QString& catalogue) {
    const QString name = Dialect::ident(catalogue.trimmed());
    if (catalogue.trimmed().isEmpty() || name.isEmpty()) return {};
    return QStringLiteral("backup database %1 to disk=?").arg(name);
}

namespace {

const QString kPart = QStringLiteral(".part");

// A copy under way holds a lock file beside its part file (the part's name + ".lock"), taken
// before the part is made and given up after it is gone. Only the lock of a process that no
// longer runs counts as stale: a long copy keeps its lock however old it gets.
void prepareLock(QLockFile& lock) { lock.setStaleLockTime(std::chrono::milliseconds::zero()); }

// Removes what killed copies left in `folder`: part files of backups (`ext` + ".part"), their
// journals and lock files, unless a running copy still holds the lock.
void removeLeftovers(const QString& folder, const QString& ext) {
    const QDir dir(folder);
    const QString part = ext + kPart;
    QSet<QString> parts;
    for (const QString& name : dir.entryList({QLatin1Char('*') + part, QLatin1Char('*') + part + QStringLiteral("-journal"),
                                              QLatin1Char('*') + part + QStringLiteral(".lock")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        parts.insert(dir.absoluteFilePath(name.left(name.lastIndexOf(part) + part.size())));
    for (const QString& leftover : parts) {
        QLockFile lock(leftover + QStringLiteral(".lock"));
        prepareLock(lock);
        if (!lock.tryLock(0)) continue;  // a copy under way
        QFile::remove(leftover);
        QFile::remove(leftover + QStringLiteral("-journal"));
    }  // the lock file goes with the lock
}

}  // namespace

void copyTo(const Connection& c, const QString& target, const QString& catalogue) {
    if (!c.isOpen()) throw DbError(QStringLiteral("数据库没有连接"));
    if (c.dialect().isSqlServer()) {
        const QString sql = sqlServerStatement(catalogue);
        if (sql.isEmpty()) throw DbError(QStringLiteral("没有设置数据库名称"));
        c.exec(sql, {target});
        return;
    }
    const QFileInfo fi(target);
    if (!QDir().mkpath(fi.absolutePath())) throw DbError(QStringLiteral("无法创建备份文件夹"));
    // VACUUM INTO refuses a file that is not empty: write beside the target, then replace it.
    // The copy goes into an empty file readable by its owner only (it holds operator hashes).
    const QString part = fi.absoluteFilePath() + kPart;
    QLockFile lock(part + QStringLiteral(".lock"));
    prepareLock(lock);
    if (!lock.tryLock(0)) throw DbError(QStringLiteral("另一个程序正在写入同名的备份文件，请稍后再试"));
    removeLeftovers(fi.absolutePath(), extension(c));
    QFile::remove(part);
    if (!paths::createPrivateFile(part)) throw DbError(QStringLiteral("无法写入备份文件"));
    try {
        c.exec(QStringLiteral("VACUUM INTO ?"), {part});
    } catch (const DbError&) {
        QFile::remove(part);
        throw;
    }
    // rename(2) puts the new copy in the old one's place in one step: whenever the run stops,
    // the folder holds the old backup or the new one (QFile::rename refuses an existing target).
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(fi.absoluteFilePath()).constData()) != 0) {
        QFile::remove(part);
        throw DbError(QStringLiteral("无法替换备份文件"));
    }
}

bool makeFolder(const QString& folder) {
    if (folder.trimmed().isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return false;
    // A folder's permission bits say little to a run as root or on a read-only mount: try it.
    QTemporaryFile probe(folder + QStringLiteral("/backup-XXXXXX"));
    return probe.open();
}

bool exitBackup(QString* why) {
    try {
        if (!app::session().hasConnection()) throw DbError(QStringLiteral("数据库没有连接"));
        const Connection& c = app::session().connection();
        const SettingValues& v = app::settings().values();
        copyTo(c, exitFile(c, v.Backup, Day::today()), v.ServerCatalogue);
        return true;
    } catch (const DbError& e) {
        if (why) *why = e.message();
        return false;
    }
}

QString exitFailureMessage(const QString& why) {
    return QStringLiteral("退出时备份数据库出现错误（%1），程序没有退出！\n请检查备份路径【%2】后重新选择备份退出，或选择直接退出。")
        .arg(why, QDir::toNativeSeparators(app::settings()->Backup));
}

}  // namespace backupstore
