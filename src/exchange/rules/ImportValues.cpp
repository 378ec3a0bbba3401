/*
 * Turns a workbook cell's text into a database value by the column's kind. cellValue returns a
 * null QVariant for an empty cell, a value for a fitting one, and nothing otherwise. refusalText
 * then builds the message naming the row, the column and the trimmed text.
 */
#include "exchange/rules/ImportValues.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

#include "core/Day.h"
#include "core/Money.h"

namespace excelimport {

namespace {

// "2015-01-10", "2015/1/10", either with a time after it.
std::optional<QDateTime> dateOf(const QString& text) {
    // Anchored, so trailing text fails. Separators may be mixed ("2015-1/10"), and a missing
    // seconds group gives 0 from toInt of an empty capture.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.captured(4).isEmpty() ? QTime(0, 0)
                                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Impossible days and times, such as 2015-02-30 or 25:00, fail these checks.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(day, time);
}

}  // namespace

std::optional<QVariant> cellValue(schema::Kind kind, const QString& text) {
    // Text is kept untrimmed, and only an empty text becomes null, so a cell of spaces stays as
    // spaces.
    if (kind == schema::Kind::Text) return text.isEmpty() ? QVariant() : QVariant(text);
    const QString t = text.trimmed();
    if (t.isEmpty()) return QVariant();
    switch (kind) {
    case schema::Kind::Integer: {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok) return QVariant(n);
        // Text that is no whole number is tried as a double. "12.0" and "1e3" give 12 and 1000;
        // "12.5" is refused, and so is any magnitude of 1e15 or more.
        const double d = t.toDouble(&ok);
        if (ok && d == std::floor(d) && std::fabs(d) < 1e15) return QVariant(qlonglong(d));
        return std::nullopt;
    }
    case schema::Kind::Money: {
        const std::optional<Money> m = Money::parseRounded(t);
        if (!m) return std::nullopt;
        return QVariant::fromValue(*m);
    }
    case schema::Kind::Real: {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return std::nullopt;
        return QVariant(d);
    }
    case schema::Kind::Date:
    case schema::Kind::DateTime: {
        const std::optional<QDateTime> at = dateOf(t);
        if (!at) return std::nullopt;
        // A date keeps the day alone, so "2015-01-10 08:30" loses its time; a date-and-time value
        // adds HH:mm:ss to Day's text format.
        return QVariant(kind == schema::Kind::Date ? Day(at->date()).toString()
                                                   : at->toString(Day::textFormat() + QStringLiteral(" HH:mm:ss")));
    }
    case schema::Kind::Boolean:
    case schema::Kind::Picture:
    case schema::Kind::Text: break;
    }
    return std::nullopt;
}

QString refusalText(int row, const QString& column, schema::Kind kind, const QString& text) {
    QString why;
    switch (kind) {
    case schema::Kind::Date:
    case schema::Kind::DateTime: why = QStringLiteral("不是日期，日期格式字段要求为【2015-01-10】这种格式！"); break;
    case schema::Kind::Integer: why = QStringLiteral("不是整数！"); break;
    case schema::Kind::Money: why = QStringLiteral("不是金额！"); break;
    case schema::Kind::Real: why = QStringLiteral("不是数字！"); break;
    case schema::Kind::Text:
    case schema::Kind::Boolean:
    case schema::Kind::Picture: why = QStringLiteral("不能导入！"); break;
    }
    return QStringLiteral("数据导入错误！第%1行【%2】的内容“%3”%4").arg(row).arg(column, text.trimmed(), why);
}

}  // namespace excelimport
