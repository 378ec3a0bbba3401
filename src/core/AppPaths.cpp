/*
 * Resolves every program path from one root folder, and checks file names and creates new
 * owner-only files; each path function goes through programFolder(), so setting LIBRARY_HOME moves
 * every file at once.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace paths {

QString programFolder() {
    const QString home = qEnvironmentVariable("LIBRARY_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(home);
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QString file(const QString& relative) {
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return programFolder() + QLatin1Char('/') + r;
}

QString iniFile() { return file(QStringLiteral("set_ini/init_ini.ini")); }

bool isSafeFileName(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    // Any ".." in the name is refused, so "a..b" is rejected as well, not only the parent folder.
    if (name == QStringLiteral(".") || name.contains(QStringLiteral(".."))) return false;
    for (QChar c : name)
        if (c.unicode() < 0x20) return false;
    return true;
}

bool createPrivateFile(const QString& path) {
    if (QFileInfo::exists(path)) return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // NewOnly: a file another program created meanwhile is left alone.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return true;
    // When open fails, a file that exists by now, made meanwhile by another program, still counts
    // as success.
    return QFileInfo::exists(path);
}

}  // namespace paths
