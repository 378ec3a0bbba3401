#pragma once
// Rules of the book list that need no screen: the two statistics modes and the columns each
// reads, the paging bar's texts, the statistics bar's texts and the colour of a row.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "catalogue/storage/BookListStore.h"

namespace booklist {

// The full mode shows the statistics bar, the total value and the current book's panel; the
// counts-only mode (the setting "0") only counts the rows and reads no picture. Any value but
// "0" is the full mode.
enum class Mode { Full, CountsOnly };
Mode modeOf(const QString& statisticsMode);

// The columns the list reads in counts-only mode (every column but the cover picture is not
// needed there); the full mode reads every column.
const QStringList& countsOnlyColumns();

// "页数：" shows page/pages: "1/0" when nothing matches.
QString pageLabel(int currentPage, int pageCount);
// The four paging buttons work only when the rows fill more than one page.
bool pagingEnabled(int totalRows, int pageSize);

// The statistics bar's texts; a figure the database could not give is empty.
struct StatsTexts {
    QString rows, copies, lent, remaining, titles, value;
};
StatsTexts statsTexts(const bookliststore::Stats& s);
// "￥ 1,234,567.80"
QString groupedYuan(const Money& m);

// The background of a row of the list: odd record numbers (the first row is 1) are tinted in
// the full mode; a lent book (借出, or no copy left on the shelf) is marked in both modes.
enum class Tint { None, Odd, Lent };
Tint rowTint(int recordNumber, Mode mode, const QString& state, const QVariant& remaining);
QColor tintColour(Tint t);
// The colour of the row numbers and of the fixed cells.
QColor fixedColour();

// The text of the tree node that lists every book.
QString allBooksNode();

}  // namespace booklist
