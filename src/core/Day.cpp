/*
 * Implements Day's parsing, reading from database values, text and binding forms, and a
 * replaceable clock. today() reads a function-local static Clock that setClock swaps, and falls
 * back to the system date when that clock is empty. A QVariant converter from Day to QString is
 * registered during static initialisation.
 */
#include "core/Day.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

Day::Clock& runClock() {
    static Day::Clock c;
    return c;
}

// A QVariant holding a Day converts to its text, so a dataset or a message shows it as the
// database stores it.
const bool kConverters = [] {
    QMetaType::registerConverter<Day, QString>([](const Day& d) { return d.toString(); });
    return true;
}();

}  // namespace

std::optional<Day> Day::parse(const QString& text) {
    // The anchored pattern checks the shape only; QDate then rejects days the calendar lacks.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return std::nullopt;
    return Day(d);
}

Day Day::fromDb(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (isDay(v)) return v.value<Day>();
    switch (v.metaType().id()) {
    case QMetaType::QDate: return Day(v.toDate());
    case QMetaType::QDateTime: return Day(v.toDateTime().date());
    default: break;
    }
    // Example: "2024-03-05 14:30:00" has a blank at position 10, so only "2024-03-05" is parsed.
    const QString text = v.toString().trimmed();
    // The day part of "yyyy-MM-dd hh:mm:ss" or "yyyy-MM-ddThh:mm:ss".
    return parse(text.size() > 10 && (text[10] == QLatin1Char(' ') || text[10] == QLatin1Char('T')) ? text.left(10) : text)
        .value_or(Day());
}

Day Day::today() { return Day(runClock() ? runClock()() : QDate::currentDate()); }

Day::Clock Day::setClock(Clock c) {
    // The old clock is moved out before the new one is stored, so the caller can restore it later.
    Clock previous = std::move(runClock());
    runClock() = std::move(c);
    return previous;
}

QString Day::textFormat() { return QStringLiteral("yyyy-MM-dd"); }

QString Day::toString() const { return isNull() ? QString() : date_.toString(textFormat()); }

// A null Day binds as a null string-typed QVariant.
QVariant Day::toDb() const { return isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(toString()); }
