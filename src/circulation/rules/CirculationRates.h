#pragma once
// The circulation figures of 流通率、借阅率统计 without a screen: the totals of the library, the
// rows of its top-level classes, and the rates between them.

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "circulation/storage/CirculationStatisticsStore.h"

namespace circrates {

// part / whole × 100 to two decimals (half away from zero); nothing when whole is 0.
std::optional<double> percent(qint64 part, qint64 whole);
// The same as the window shows it: "12.50%", or empty when whole is 0.
QString percentText(qint64 part, qint64 whole);

struct Totals {
    qint64 holdings = 0;  // T: book rows with one row per copy, else the copies
    qint64 readers = 0;   // R
    circulationstatisticsstore::Circulation all;  // C, B, P
};
// Throws DbError.
Totals totals(const Connection& c, bool oneToOne, const std::optional<DateRange>& period);

// One row per top-level class, in the order of the classes: its holdings (never limited by the
// period), loans, books lent and borrowers, and the rates 流通率 (books lent / the class's
// holdings), 借阅率 (books lent / all readers) and 占总流通率 (books lent / all holdings).
// `step` (when given) is called after each class with its number and the number of classes.
// Throws DbError.
QVector<circulationstatisticsstore::ClassRow> classRows(const Connection& c, bool oneToOne, const std::optional<DateRange>& period,
                                       const Totals& t, const std::function<void(int, int)>& step = {});

}  // namespace circrates
