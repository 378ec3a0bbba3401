/*
 * Keeps grid column layouts in tab-separated files and moves each one between its saved name and
 * its working name. A window's show calls takeOnShow, which reads x.txt and renames it to xls.txt.
 * saveWorking rewrites the working file after the user changes the columns. moveWorkingFilesBack
 * renames the listed layouts' working files back to their saved names at the end of the run. read
 * and write fix the line format, and merged applies a read layout to the grid's current columns.
 */
#include "core/GridLayouts.h"

#include <QFile>
#include <QSaveFile>

#include "core/AppPaths.h"

namespace gridlayouts {

QString layoutFile(const QString& name) { return paths::file(QStringLiteral("database/") + name + QStringLiteral(".txt")); }
QString workingFile(const QString& name) { return paths::file(QStringLiteral("database/") + name + QStringLiteral("ls.txt")); }

const QStringList& movedAtExit() {
    static const QStringList names = {
        QStringLiteral("qkfind"),       QStringLiteral("readerfind"),   QStringLiteral("bookfind"),
        QStringLiteral("qk"),           QStringLiteral("reader"),       QStringLiteral("book"),
        QStringLiteral("bookLendfind"), QStringLiteral("bookReturnfind"), QStringLiteral("qkLendfind"),
        QStringLiteral("qkReturnfind"),
        QStringLiteral("bookyb"),  // the pre-cataloguing grid (no column chooser)
    };
    return names;
}

void moveWorkingFilesBack() {
    for (const auto& n : movedAtExit()) {
        const QString from = workingFile(n);
        // Only a working file that exists is renamed; a layout never shown this run keeps its
        // saved file untouched.
        if (QFile::exists(from)) QFile::rename(from, layoutFile(n));  // fails when the target exists
    }
}

bool read(const QString& file, Columns& out) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    Columns cols;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Lines are split on "\n" alone, so the "\r" of a CRLF file is cut here before the fields
        // are parsed.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList parts = line.split(QLatin1Char('\t'));
        // Lines with fewer than three fields or an empty name are skipped, for example the empty
        // piece after the final newline.
        if (parts.size() < 3 || parts[0].isEmpty()) continue;
        bool ok = false;
        const int w = parts[2].toInt(&ok);
        // A width that is not a number, or is negative, drops the line. Any visibility text other
        // than "0" counts as visible, and the title stays empty.
        if (!ok || w < 0) continue;
        cols.push_back({parts[0], {}, parts[1] != QLatin1String("0"), w});
    }
    // When every line was rejected, `out` keeps its old columns.
    if (cols.isEmpty()) return false;
    out = cols;
    return true;
}

bool write(const QString& file, const Columns& columns) {
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old layout in place.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray text;
    for (const auto& c : columns)
        text += (c.field + QLatin1Char('\t') + (c.visible ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('\t') +
                 QString::number(c.width) + QLatin1Char('\n'))
                    .toUtf8();
    f.write(text);
    return f.commit();
}

Columns merged(const Columns& current, const Columns& saved) {
    Columns out;
    // `used` marks current columns already placed, so a name saved twice takes its column once;
    // the second copy finds no free match and is dropped.
    QVector<bool> used(current.size(), false);
    for (const auto& s : saved) {
        for (int i = 0; i < current.size(); ++i) {
            // Names match case-insensitively. Example: current [A,B,C] with saved [c hidden, a]
            // gives [C hidden, A, B]; C keeps the grid's spelling and title.
            if (used[i] || current[i].field.compare(s.field, Qt::CaseInsensitive) != 0) continue;
            ColumnState c = current[i];
            c.visible = s.visible;
            c.width = s.width;
            out.push_back(c);
            used[i] = true;
            break;
        }
    }
    for (int i = 0; i < current.size(); ++i)
        if (!used[i]) out.push_back(current[i]);
    return out;
}

bool takeOnShow(const QString& name, Columns& out) {
    const QString file = layoutFile(name);
    if (!QFile::exists(file)) return false;
    const bool ok = read(file, out);
    // The old working file is removed so the rename can succeed. The rename happens even when
    // read() failed, and the result is read()'s.
    QFile::remove(workingFile(name));
    QFile::rename(file, workingFile(name));
    return ok;
}

bool saveWorking(const QString& name, const Columns& columns) {
    // The working file is removed before writing, so a failed write leaves no working file for
    // this name.
    QFile::remove(workingFile(name));
    return write(workingFile(name), columns);
}

}  // namespace gridlayouts
