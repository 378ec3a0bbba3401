/*
 * Builds the paths of list-window layout files under database/ and, at the end of a run, renames
 * each working copy back to its layout name.
 */
#include "shell/GridLayouts.h"

#include <QFile>

#include "shell/AppPaths.h"

namespace gridlayouts {

// For "book", layoutFile gives database/book.txt and workingFile gives database/bookls.txt.
QString layoutFile(const QString& name) { return paths::file(QStringLiteral("database/") + name + QStringLiteral(".txt")); }
QString workingFile(const QString& name) { return paths::file(QStringLiteral("database/") + name + QStringLiteral("ls.txt")); }

const QStringList& movedAtExit() {
    // Built once, on the first call; this order is the order of the renames.
    static const QStringList names = {
        QStringLiteral("qkfind"),       QStringLiteral("readerfind"),   QStringLiteral("bookfind"),
        QStringLiteral("qk"),           QStringLiteral("reader"),       QStringLiteral("book"),
        QStringLiteral("bookLendfind"), QStringLiteral("bookReturnfind"), QStringLiteral("qkLendfind"),
        QStringLiteral("qkReturnfind"),
    };
    return names;
}

// A missing working file is skipped; one whose rename fails keeps its working name.
void moveWorkingFilesBack() {
    for (const auto& n : movedAtExit()) {
        const QString from = workingFile(n);
        if (QFile::exists(from)) QFile::rename(from, layoutFile(n));  // fails when the target exists
    }
}

}  // namespace gridlayouts
