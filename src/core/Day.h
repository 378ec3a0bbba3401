#pragma once
// A calendar day as the database stores it: the text "yyyy-MM-dd" (loan, due and return
// days, card validity, reservations). Like Money, a small exact value: days are added and
// counted without clock times, so no time zone or summer time moves a due date.
//
//   const Day due = Day::today().addDays(loanDays);
//   c.exec("update [借阅清单] set [应还日期]=? where [序号]=?", {QVariant::fromValue(due), serial});
//   const int late = due.daysTo(Day::today());
//
// A Day bound as a parameter takes its text form; a null Day binds as NULL. Today comes from
// the run's clock, which a test sets (Day::setClock) to a day of its choosing.

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <functional>
#include <optional>

class Day {
public:
    // No day: a NULL column, an empty box.
    Day() = default;
    // An invalid date gives no day.
    explicit Day(const QDate& d) : date_(d.isValid() ? d : QDate()) {}
    Day(int year, int month, int day) : Day(QDate(year, month, day)) {}

    // Reads "yyyy-MM-dd" exactly (four-digit year, two-digit month and day, blanks around it
    // allowed); anything else, or a day the calendar lacks ("2023-02-29"), gives nothing.
    static std::optional<Day> parse(const QString& text);
    // A value as the database returned it for a day column: the text "yyyy-MM-dd", with or
    // without a time after it (SQL Server's datetime "yyyy-MM-dd hh:mm:ss[.zzz]"), a QDate or
    // a QDateTime. NULL or anything else gives no day.
    static Day fromDb(const QVariant& v);

    // The run's today: the clock's day (the system's unless a test set another).
    static Day today();
    using Clock = std::function<QDate()>;
    // Sets the clock today() reads; an empty clock restores the system's. Returns the
    // previous one, so a test can put it back.
    static Clock setClock(Clock clock);

    bool isNull() const { return date_.isNull(); }
    QDate date() const { return date_; }
    // "yyyy-MM-dd"; empty for no day.
    QString toString() const;
    // The pattern of the text form, as a date box displays a day.
    static QString textFormat();
    // The value to bind: the text form, or NULL for no day.
    QVariant toDb() const;

    // `n` days later (earlier for a negative n); no day stays no day.
    Day addDays(qint64 n) const { return isNull() ? Day() : Day(date_.addDays(n)); }
    // Days from this day to `other` (negative when `other` is earlier); 0 when either is no day.
    qint64 daysTo(const Day& other) const { return isNull() || other.isNull() ? 0 : date_.daysTo(other.date_); }

    // No day sorts before every day.
    auto operator<=>(const Day& o) const { return date_.toJulianDay() <=> o.date_.toJulianDay(); }
    bool operator==(const Day& o) const { return date_ == o.date_; }

private:
    QDate date_;
};

Q_DECLARE_METATYPE(Day)

inline bool isDay(const QVariant& v) { return v.metaType() == QMetaType::fromType<Day>(); }
