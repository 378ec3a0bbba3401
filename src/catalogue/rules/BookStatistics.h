#pragma once
// Rules of the book statistics that need no database: the share of a class in the
// collection and the way figures and amounts are written in the statistics windows.

#include <QString>

#include "core/Money.h"

namespace bookstats {

// `copies` as a percentage of `total`, rounded to two decimals; 0 when `total` is 0.
double sharePercent(qint64 copies, qint64 total);
// "1,234,567.80": the amount with thousands separators and two decimals.
QString groupedAmount(const Money& m);
// "￥ 1,234,567.80" (the total value of the statistics dialog).
QString totalValueText(const Money& m);

}  // namespace bookstats
