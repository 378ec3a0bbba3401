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

QString groupedAmount(const Money& m) {
    const qint64 cents = m.cents();
    const quint64 abs = cents < 0 ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString whole = QString::number(abs / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return (cents < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

QString totalValueText(const Money& m) { return QStringLiteral("￥ ") + groupedAmount(m); }

}  // namespace bookstats
