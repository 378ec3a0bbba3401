/*
 * Turns a list grid's visible columns and current rows into a Table whose value callback reads the
 * dataset cell by cell. The Table is then written either as an xlsx workbook through
 * libxlsxwriter, or through QSaveFile as tab-separated text, an HTML table or an RTF table. Both
 * paths build the file under another name in the target's folder and only then put it in place, so
 * an error return leaves the target untouched. exportGrid asks for a name; exportTo adds the
 * extension, confirms any replacement, writes the file, then reports the error or offers to open
 * the result.
 */
#include "shell/GridExport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "core/DataSet.h"
#include "core/Db.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"

namespace gridexport {

QString extension(Format f) {
    switch (f) {
    case Format::Excel: return QStringLiteral(".xlsx");
    case Format::Word: return QStringLiteral(".rtf");
    case Format::Text: return QStringLiteral(".txt");
    case Format::Web: return QStringLiteral(".htm");
    }
    return {};
}

QString filter(Format f) {
    switch (f) {
    case Format::Excel: return QStringLiteral("Excel文件(*.xlsx)");
    case Format::Word: return QStringLiteral("Word文件(*.rtf)");
    case Format::Text: return QStringLiteral("文本文件(*.txt)");
    case Format::Web: return QStringLiteral("网页文件(*.htm)");
    }
    return {};
}

// Compares without case, so "Book.XLSX" stays as it is, "book" becomes "book.xlsx", and "book.txt"
// exported as Excel becomes "book.txt.xlsx".
QString targetName(const QString& chosen, Format f) {
    const QString ext = extension(f);
    return chosen.endsWith(ext, Qt::CaseInsensitive) ? chosen : chosen + ext;
}

// Columns follow the grid's column order, and cols maps each kept column to its dataset index. A
// hidden column, or one whose field the dataset lacks, is left out. The callback keeps the dataset
// pointer, so the Table must be written while that dataset lives. With no dataset, the Table has
// no titles and no rows.
Table fromGrid(const ListGrid* grid) {
    Table t;
    const DataSet* ds = grid->dataSet();
    if (!ds) return t;
    QVector<int> cols;
    for (const auto& c : grid->columnStates()) {
        if (!c.visible) continue;
        const int i = ds->fieldIndex(c.field);
        if (i < 0) continue;
        t.titles << c.title;
        cols << i;
    }
    t.rowCount = ds->recordCount();
    t.value = [ds, cols](int r, int c) { return ds->valueAt(r, cols[c]); };
    return t;
}

namespace {

// Only these numeric variant types become number cells; anything else, numeric text included, goes
// out as text.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Binary values, such as an image column, get a fixed placeholder rather than their bytes.
QString cellText(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("(图片)");
    return asText(v);
}

QString folderError(const QString& path) {
    return QStringLiteral("文件导出失败！不能写入文件夹【%1】。").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

// Renames `from` over `to` in one step (same folder).
bool replaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Creates an empty file in the target's folder under a name nobody else has, with the mode
// any new file of this user gets (0666 less the umask), so a workbook ends up with the same
// permissions as the text formats. Empty when the folder cannot be written.
QString createBeside(const QString& path) {
    // Retries only while the random name is already taken (EEXIST); any other open failure, or 100
    // collisions in a row, gives up.
    const QString dir = QFileInfo(path).absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The 32-bit random value is printed as eight zero-padded hex digits: 0x1a2b gives
        // ".export-00001a2b.xlsx".
        const QString name = dir + QStringLiteral("/.export-%1.xlsx").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // O_EXCL makes creation fail if the name exists, so the name returned is always a file
        // this call created.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

QString writeXlsx(const QString& path, const Table& t) {
    // The workbook is written beside the target first.
    const QString tmpName = createBeside(path);
    if (tmpName.isEmpty()) return folderError(path);
    // Constant-memory mode flushes each row once the next one begins, so cells must be written row
    // by row in increasing order, as the loops below do. The library's own scratch files go in the
    // system temp folder.
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_TRUE;
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    opts.tmpdir = const_cast<char*>(tmpDir.constData());
    const QByteArray fileName = QFile::encodeName(tmpName);
    lxw_workbook* wb = workbook_new_opt(fileName.constData(), &opts);
    if (!wb) {
        QFile::remove(tmpName);
        return folderError(path);
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* amount = workbook_add_format(wb);  // money: a number shown with two decimals
    format_set_num_format(amount, "0.00");
    for (int c = 0; c < t.titles.size(); ++c) {
        const QByteArray title = t.titles[c].toUtf8();
        // Width grows with the title: a 6-character title gives 13.2, while a 3-character one
        // (6.6) is raised to the minimum of 10.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(10.0, t.titles[c].size() * 2.2), nullptr);
        worksheet_write_string(ws, 0, lxw_col_t(c), title.constData(), bold);
    }
    // Data starts at sheet row 1, since row 0 holds the bold titles.
    for (int r = 0; r < t.rowCount; ++r) {
        for (int c = 0; c < t.titles.size(); ++c) {
            const QVariant v = t.value(r, c);
            // Null and invalid values leave the cell empty, as do empty texts below.
            if (v.isNull() || !v.isValid()) continue;
            if (isMoney(v)) {
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.value<Money>().toDouble(), amount);
            } else if (isNumber(v)) {
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            } else {
                const QByteArray s = cellText(v).left(32767).toUtf8();  // the longest text a cell holds
                if (!s.isEmpty()) worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), s.constData(), nullptr);
            }
        }
    }
    // Closing writes the whole workbook into the temporary file and frees wb. On failure the
    // partial file is removed and the library's message is returned.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmpName);
        return QStringLiteral("文件导出失败！%1").arg(QString::fromUtf8(lxw_strerror(err)));
    }
    // A replaced file keeps its permissions, as the text formats' files do.
    if (QFileInfo::exists(path)) QFile::setPermissions(tmpName, QFile::permissions(path));
    // rename replaces the target in one step, so the target is either the old file or the complete
    // new workbook.
    if (!replaceFile(tmpName, path)) {
        QFile::remove(tmpName);
        return QStringLiteral("文件导出失败！不能写入文件【%1】。").arg(QDir::toNativeSeparators(path));
    }
    return {};
}

QString rtfText(const QString& s) {
    QString out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) out += QLatin1Char('\\') + ch;
        else if (ch == QLatin1Char('\n')) out += QStringLiteral("\\line ");
        else if (u < 0x20) out += QLatin1Char(' ');
        else if (u < 0x80) out += ch;
        else out += QStringLiteral("\\u%1?").arg(int(short(u)));
    }
    return out;
}

QByteArray textLine(const QStringList& cells) {
    QStringList clean;
    for (QString c : cells) {
        // Tabs and line breaks inside a cell become spaces, so each record stays on one line of
        // tab-separated fields.
        c.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        clean << c;
    }
    return (clean.join(QLatin1Char('\t')) + QStringLiteral("\r\n")).toUtf8();
}

QString writeText(const QString& path, Format f, const Table& t) {
    // QSaveFile writes to a temporary file, and only commit() puts it over path.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return folderError(path);
    const int n = t.titles.size();
    auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < n; ++c) cells << cellText(t.value(r, c));
        return cells;
    };
    switch (f) {
    case Format::Text:
        out.write(textLine(t.titles));
        for (int r = 0; r < t.rowCount; ++r) out.write(textLine(row(r)));
        break;
    case Format::Web: {
        // The page declares UTF-8, matching the toUtf8 of every write; titles and cells are
        // HTML-escaped.
        out.write("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title></title></head><body>\r\n"
                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>");
        for (const auto& h : t.titles) out.write(("<th>" + h.toHtmlEscaped() + "</th>").toUtf8());
        out.write("</tr>\r\n");
        for (int r = 0; r < t.rowCount; ++r) {
            QString line = QStringLiteral("<tr>");
            for (const auto& c : row(r)) line += QStringLiteral("<td>") + c.toHtmlEscaped() + QStringLiteral("</td>");
            out.write((line + QStringLiteral("</tr>\r\n")).toUtf8());
        }
        out.write("</table>\r\n</body></html>\r\n");
        break;
    }
    case Format::Word: {
        // The header declares code page 936 and a charset-134 font. All text goes out through
        // rtfText, so the toLatin1 below loses nothing.
        out.write("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0\\fs20\r\n");
        QString rowDef = QStringLiteral("\\trowd\\trgaph60");
        // Every row repeats this definition: bordered cells whose right edges are 1600 apart, so
        // column c ends at (c + 1) * 1600, e.g. 1600, 3200 and 4800 for three columns.
        for (int c = 0; c < n; ++c) rowDef += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg((c + 1) * 1600);
        auto writeRow = [&](const QStringList& cells, bool bold) {
            QString line = rowDef;
            for (const auto& c : cells)
                line += QStringLiteral("\\pard\\intbl ") + (bold ? QStringLiteral("\\b ") : QString()) + rtfText(c) +
                        (bold ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell ");
            out.write((line + QStringLiteral("\\row\r\n")).toLatin1());
        };
        writeRow(t.titles, true);
        for (int r = 0; r < t.rowCount; ++r) writeRow(row(r), false);
        out.write("\\pard\\par}\r\n");
        break;
    }
    // Never reached, because write() sends Excel to writeXlsx.
    case Format::Excel: break;
    }
    // A failed commit discards the temporary file, leaving path as it was.
    if (!out.commit()) return QStringLiteral("文件导出失败！不能写入文件【%1】。").arg(QDir::toNativeSeparators(path));
    return {};
}

}  // namespace

QString write(const QString& path, Format f, const Table& t) {
    if (f == Format::Excel) return writeXlsx(path, t);
    return writeText(path, f, t);
}

bool exportTo(const ListGrid* grid, Format f, const QString& chosen, QWidget* parent) {
    const QString target = targetName(chosen, f);
    // The replace question comes after the extension is added, so it names the file actually
    // written. Declining returns false without touching that file.
    if (QFile::exists(target) && !msg::askAs(QStringLiteral("确认"), QStringLiteral("已经存在此文件【%1】，是否替换？").arg(target), parent))
        return false;
    const QString err = write(target, f, fromGrid(grid));
    if (!err.isEmpty()) {
        msg::error(err, parent);
        return false;
    }
    // Yes opens the written file with the desktop's default handler for it.
    if (msg::askAs(QStringLiteral("提示确认"), QStringLiteral("文件导出成功！路径为【%1】是否现在打开此文件？").arg(target), parent))
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    return true;
}

bool exportGrid(const ListGrid* grid, Format f, QWidget* parent) {
    QFileDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The replace question is the export's own, asked once for the name with its extension.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setNameFilter(filter(f));
    // Cancel or an empty selection ends the command with false; only the first selected name is
    // used.
    if (windows::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    return exportTo(grid, f, dlg.selectedFiles().first(), parent);
}

}  // namespace gridexport
