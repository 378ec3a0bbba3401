#pragma once
// Rules of the catalogue lists (books, periodical issues) that need no screen: the paging
// bar's texts, the statistics bar's texts and the colour of a row.

#include <QColor>
#include <QString>
#include <QVariant>

#include "catalogue/storage/ItemListStore.h"

namespace itemlist {

// "页数：" shows page/pages: "1/0" when nothing matches.
QString pageLabel(int currentPage, int pageCount);
// The four paging buttons work only when the rows fill more than one page.
bool pagingEnabled(int totalRows, int pageSize);

// The statistics bar's texts; a figure the database could not give is empty.
struct StatsTexts {
    QString rows, copies, lent, remaining, titles, value;
};
StatsTexts statsTexts(const itemliststore::Stats& s);
// "￥ 1,234,567.80"
QString groupedYuan(const Money& m);

// The background of a row of a list: odd record numbers (the first row is 1) are tinted when
// `tintOdd`; a lent item (借出, or no copy left on the shelf) is marked always.
enum class Tint { None, Odd, Lent };
Tint rowTint(int recordNumber, bool tintOdd, const QString& state, const QVariant& remaining);
QColor tintColour(Tint t);
// The colour of the row numbers and of the fixed cells.
QColor fixedColour();

}  // namespace itemlist
