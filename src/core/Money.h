#pragma once
// An amount of money in whole cents (分): prices, rent, fines, deposits and their sums.
// Arithmetic is exact; text is read and written with two decimals ("25.80", "-30.00").

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

class Dialect;

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    static Money fromYuan(qint64 yuan) { return Money(times(yuan, 100)); }

    // Reads a typed amount: optional blanks around it, an optional sign, digits with at most
    // two decimals ("12", "12.5", "-0.05", ".5"). Anything else, more than two decimals or an
    // amount beyond kTypedLimitCents gives nothing. An empty text gives nothing.
    static std::optional<Money> parse(const QString& text);
    // Like parse, but rounds further decimals half away from zero ("0.125" → 0.13). For
    // values read from outside sources (MARC prices, imported sheets).
    static std::optional<Money> parseRounded(const QString& text);

    // A value as the database returned it for a money column: an integer count of cents for
    // the embedded database, a decimal number (or its text) for SQL Server. NULL or an
    // unreadable value gives 0.
    static Money fromDb(const QVariant& v, const Dialect& d);
    // The value to bind for a money column in the given dialect.
    QVariant toDb(const Dialect& d) const;

    constexpr qint64 cents() const { return cents_; }
    constexpr bool isZero() const { return cents_ == 0; }
    constexpr bool isNegative() const { return cents_ < 0; }

    // "25.80", "-30.00", "0.00".
    QString toString() const;
    // With `decimals` places (0 to 2 round half away from zero; more add zeros): "26", "25.8".
    QString toString(int decimals) const;
    // With two decimals and the thousands separated (the display formats "￥,0.00" and
    // "#,##0.00"): "1,234,567.80", "-1,000.50".
    QString toGroupedString() const;
    // With the currency sign of the statistics bars: "￥ 25.80".
    QString toYuanText() const { return QStringLiteral("￥ ") + toString(); }

    // Only for charts and percentages, never for amounts that are stored or summed.
    double toDouble() const { return double(cents_) / 100.0; }

    // The arithmetic refuses to leave the range of cents: an overflow throws DbError with
    // overflowMessage() instead of giving a wrapped amount.
    constexpr Money operator+(Money o) const { return Money(add(cents_, o.cents_)); }
    constexpr Money operator-(Money o) const { return Money(add(cents_, negate(o.cents_))); }
    constexpr Money operator-() const { return Money(negate(cents_)); }
    constexpr Money operator*(qint64 n) const { return Money(times(cents_, n)); }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;

    // amount × days, with a rate of cents per day: used by the rent and fine rules.
    static constexpr Money perDay(Money rate, qint64 days) { return Money(times(rate.cents_, days)); }

    // The largest amount parse() takes, either sign: 999,999,999.99.
    static constexpr qint64 kTypedLimitCents = 99'999'999'999;
    // "金额超出范围，无法计算！"
    static QString overflowMessage();

private:
    constexpr explicit Money(qint64 cents) : cents_(cents) {}
    [[noreturn]] static void overflow();  // throws DbError(overflowMessage())
    static constexpr qint64 add(qint64 a, qint64 b) {
        qint64 r = 0;
        if (__builtin_add_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr qint64 times(qint64 a, qint64 b) {
        qint64 r = 0;
        if (__builtin_mul_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr qint64 negate(qint64 a) { return times(a, -1); }
    qint64 cents_ = 0;
};

Q_DECLARE_METATYPE(Money)

// A QVariant holding a Money converts to its text ("25.80") and to a double; the program
// registers these conversions once at start (static initialisation of Money.cpp).
inline bool isMoney(const QVariant& v) { return v.metaType() == QMetaType::fromType<Money>(); }
