#include "catalogue/rules/BookStatistics.h"

#include <cmath>

namespace bookstats {

double sharePercent(qint64 copies, qint64 total) {
    if (total <= 0) return 0.0;
    // In hundredths of a percent, rounded half away from zero, from whole numbers.
    const qint64 scaled = copies * 10000;
    const qint64 hundredths = (2 * scaled + (scaled >= 0 ? total : -total)) / (2 * total);
    return double(hundredths) / 100.0;
}

QString groupedAmount(const Money& m) { return m.toGroupedString(); }

QString totalValueText(const Money& m) { return QStringLiteral("￥ ") + groupedAmount(m); }

}  // namespace bookstats
