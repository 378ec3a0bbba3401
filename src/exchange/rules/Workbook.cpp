/*
 * Opens a spreadsheet workbook and formats cell values as texts. open() reads the file's first 8
 * bytes and hands the file to the .xlsx or .xls reader by that signature, not by the file name.
 * Only the .xlsx reader receives the progress callback. The text helpers build the messages shown
 * to the librarian, with the path in native separators. numberText and dateText turn cell numbers
 * into display texts, and dateText falls back to numberText for serials it cannot place.
 */
#include "exchange/rules/Workbook.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>
#include <cmath>

#include "core/Day.h"
#include "exchange/rules/WorkbookFormats.h"

namespace workbook {

QString damagedText(const QString& path) {
    return QStringLiteral("Excel文件【%1】已损坏，不能读取！").arg(QDir::toNativeSeparators(path));
}

QString notWorkbookText(const QString& path) {
    return QStringLiteral("文件【%1】不是Excel工作簿！").arg(QDir::toNativeSeparators(path));
}

QString beyondText(const QString& path, const QString& bound) {
    return QStringLiteral("Excel文件【%1】超出了导入的限度，不能读取：%2！").arg(QDir::toNativeSeparators(path), bound);
}

QString stoppedText(const QString& path) {
    return QStringLiteral("已停止读取Excel文件【%1】！").arg(QDir::toNativeSeparators(path));
}

std::unique_ptr<Reader> open(const QString& path, QString* error, const Progress& progress, const Cancelled& cancelled) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能打开文件【%1】！").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    // A file shorter than 8 bytes matches neither signature and is refused as not a workbook.
    const QByteArray head = f.read(8);
    f.close();
    // A zip container (.xlsx) or a compound document (.xls), whatever the file is called.
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) return openXlsx(path, error, progress, cancelled);
    if (head == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return openXls(path, error, cancelled);
    *error = notWorkbookText(path);
    return nullptr;
}

QString numberText(double value) {
    if (!std::isfinite(value)) return {};
    // Whole values below 1e15 print as integers, so 12.0 gives "12"; larger or fractional values
    // use 15 significant digits.
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString dateText(double serial, bool from1904) {
    // Negative, infinite or NaN serials, and serials at or beyond this bound, are shown as plain
    // numbers.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return numberText(serial);
    qint64 days = qint64(std::floor(serial));
    // The fraction of a day is rounded to seconds, so 0.5 gives 43200, which is 12:00:00. A
    // fraction that rounds to a whole day carries into the next date.
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    if (days == 0) return time;
    QDate date;
    if (from1904) date = QDate(1904, 1, 1).addDays(days);
    // The 1900 system counts a 29 February 1900 that never was: serials before it are a day off.
    else date = days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    const QString day = Day(date).toString();
    // The time is added only when it is not exactly midnight.
    return seconds == 0 ? day : day + QLatin1Char(' ') + time;
}

}  // namespace workbook
