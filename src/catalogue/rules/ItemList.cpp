#include "catalogue/rules/ItemList.h"

#include <cstdlib>

namespace itemlist {

QString pageLabel(int currentPage, int pageCount) { return QStringLiteral("%1/%2").arg(currentPage).arg(pageCount); }

bool pagingEnabled(int totalRows, int pageSize) { return totalRows > pageSize; }

QString groupedYuan(const Money& m) {
    QString whole = QString::number(std::abs(m.cents()) / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    return QStringLiteral("￥ %1%2.%3")
        .arg(m.isNegative() ? QStringLiteral("-") : QString(), whole)
        .arg(std::abs(m.cents()) % 100, 2, 10, QLatin1Char('0'));
}

StatsTexts statsTexts(const itemliststore::Stats& s) {
    auto text = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QString(); };
    return {text(s.rows), text(s.copies), text(s.lent), text(s.remaining), text(s.titles), groupedYuan(s.value)};
}

Tint rowTint(int recordNumber, bool tintOdd, const QString& state, const QVariant& remaining) {
    const bool noneLeft = remaining.isValid() && !remaining.isNull() && remaining.toLongLong() == 0;
    if (state == QStringLiteral("借出") || noneLeft) return Tint::Lent;
    if (tintOdd && recordNumber % 2 == 1) return Tint::Odd;
    return Tint::None;
}

QColor tintColour(Tint t) {
    switch (t) {
    case Tint::Odd: return QColor(233, 251, 254);
    case Tint::Lent: return QColor(255, 202, 202);
    case Tint::None: break;
    }
    return {};
}

QColor fixedColour() { return QColor(195, 229, 253); }

}  // namespace itemlist
