#pragma once
// Rules of the book list that need no screen: the two statistics modes and the columns each
// reads, the paging bar's texts, the statistics bar's texts and the colour of a row.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "catalogue/rules/ItemList.h"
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

// The paging and statistics bars' texts and the colours, as every catalogue list has them
// (ItemList.h).
using itemlist::fixedColour;
using itemlist::groupedYuan;
using itemlist::pageLabel;
using itemlist::pagingEnabled;
using itemlist::StatsTexts;
using itemlist::statsTexts;
using itemlist::Tint;
using itemlist::tintColour;

// The background of a row of the list: odd record numbers (the first row is 1) are tinted in
// the full mode; a lent book (借出, or no copy left on the shelf) is marked in both modes.
Tint rowTint(int recordNumber, Mode mode, const QString& state, const QVariant& remaining);

// The text of the tree node that lists every book.
QString allBooksNode();

}  // namespace booklist
