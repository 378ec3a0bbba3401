/*
 * Converts amounts between cents and text or database values. readCents is the single parser:
 * parse limits it to two decimals and to kTypedLimitCents, parseRounded lets it round further
 * decimals, and fromDb falls back on it for SQL Server text. toString(int) rounds the magnitude
 * and adds the sign last, and toGroupedString separates thousands in its two-decimal text.
 */
#include "core/Money.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Db.h"
#include "core/Dialect.h"

namespace {

// Reads [sign] digits [. digits]; `maxDecimals` < 0 accepts any number of decimals and
// rounds half away from zero to two.
std::optional<qint64> readCents(const QString& text, int maxDecimals) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    // Only ASCII digits pass, because isDigit alone also accepts digits of other scripts, and
    // their code minus '0' is not their value.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        // This bound keeps the whole part at most 92233720368547749 after the digit is added, so
        // whole * 100 plus 99 cents and a round-up stays below the qint64 maximum.
        if (whole > (std::numeric_limits<qint64>::max() / 100 - 9) / 10) return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
        ++wholeDigits;
    }
    qint64 fraction = 0;
    int decimals = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++decimals) {
            const int d = t[i].unicode() - '0';
            // Only two decimals are kept and the third decides rounding: "0.125" gives 12 with
            // roundUp, so 13 cents. The sign is applied after, so "-0.125" gives -13.
            if (decimals < 2) fraction = fraction * 10 + d;
            else if (decimals == 2) roundUp = d >= 5;
        }
    }
    if (i != t.size()) return std::nullopt;
    if (wholeDigits == 0 && decimals == 0) return std::nullopt;
    if (maxDecimals >= 0 && decimals > maxDecimals) return std::nullopt;
    for (int k = decimals; k < 2; ++k) fraction *= 10;
    qint64 cents = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -cents : cents;
}

// QVariant::toString() and toDouble() of a Money, for code that reads any field generically.
const bool kConversionsRegistered = [] {
    QMetaType::registerConverter<Money, QString>([](const Money& m) { return m.toString(); });
    QMetaType::registerConverter<Money, double>(&Money::toDouble);
    return true;
}();

}  // namespace

std::optional<Money> Money::parse(const QString& text) {
    if (auto c = readCents(text, 2); c && *c <= kTypedLimitCents && *c >= -kTypedLimitCents) return Money(*c);
    return std::nullopt;
}

QString Money::overflowMessage() { return QStringLiteral("金额超出范围，无法计算！"); }

void Money::overflow() { throw DbError(overflowMessage()); }

std::optional<Money> Money::parseRounded(const QString& text) {
    if (auto c = readCents(text, -1)) return Money(*c);
    return std::nullopt;
}

Money Money::fromDb(const QVariant& v, const Dialect& d) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    if (d.isSqlite()) {
        // Cents as an integer; a REAL that an older file or a sum kept is rounded to the cent.
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt: return Money(v.toLongLong());
        case QMetaType::Double: return Money(std::llround(v.toDouble()));
        default: {
            bool ok = false;
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            if (ok) return Money(n);
            return Money(std::llround(v.toString().toDouble()));
        }
        }
    }
    // SQL Server: a decimal number; its text is read exactly where it can be.
    if (v.typeId() == QMetaType::Double) return Money(std::llround(v.toDouble() * 100.0));
    if (auto m = parseRounded(v.toString())) return *m;
    return {};
}

QVariant Money::toDb(const Dialect& d) const {
    if (d.isSqlServer()) return toString();
    return QVariant(cents_);
}

QString Money::toString() const { return toString(2); }

QString Money::toGroupedString() const {
    QString s = toString(2);
    const qsizetype digits = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Separators go every three digits left of the point and stop before the sign: "-1000.50" has
    // its point at 5, so one comma goes in at 2, giving "-1,000.50".
    for (qsizetype k = s.indexOf(QLatin1Char('.')) - 3; k > digits; k -= 3) s.insert(k, QLatin1Char(','));
    return s;
}

QString Money::toString(int decimals) const {
    qint64 a = cents_ < 0 ? -cents_ : cents_;
    // Rounding works on the magnitude: 2580 cents with 0 decimals become 2600, shown "26". With 1
    // decimal they show "25" plus "80" cut to "8".
    int shown = std::min(std::max(decimals, 0), 2);
    // Round half away from zero to the places shown.
    if (shown == 1) a = (a + 5) / 10 * 10;
    else if (shown == 0) a = (a + 50) / 100 * 100;
    QString s = QString::number(a / 100);
    if (decimals > 0) {
        s += QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0')).left(shown);
        s += QString(decimals - shown, QLatin1Char('0'));
    }
    // The sign is added only when the rounded magnitude is not zero, so -4 cents with 0 decimals
    // gives "0", not "-0".
    return a != 0 && cents_ < 0 ? QLatin1Char('-') + s : s;
}
