/*
 * Display rules for the catalogue lists: the paging label and button state, statistics texts from
 * optional figures, and row background colours.
 */
#include "catalogue/rules/ItemList.h"


namespace itemlist {

QString pageLabel(int currentPage, int pageCount) { return QStringLiteral("%1/%2").arg(currentPage).arg(pageCount); }

// 20 rows at 20 per page leave paging off; 21 rows turn it on.
bool pagingEnabled(int totalRows, int pageSize) { return totalRows > pageSize; }

QString groupedYuan(const Money& m) { return QStringLiteral("￥ ") + m.toGroupedString(); }

StatsTexts statsTexts(const itemliststore::Stats& s) {
    auto text = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QString(); };
    return {text(s.rows), text(s.copies), text(s.lent), text(s.remaining), text(s.titles), groupedYuan(s.value)};
}

Tint rowTint(int recordNumber, bool tintOdd, const QString& state, const QVariant& remaining) {
    // A null or missing remaining count never marks the row; only a stored 0 does. Lent wins over
    // the odd-row tint.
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
    // None falls through to a default-constructed, invalid QColor.
    return {};
}

QColor fixedColour() { return QColor(195, 229, 253); }

}  // namespace itemlist
