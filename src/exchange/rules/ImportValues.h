#pragma once
// What a workbook cell becomes in a column of the database, by the column's kind, and the
// texts that say why a cell was refused.

#include <QString>
#include <QVariant>
#include <optional>

#include "core/Schema.h"

namespace excelimport {

// The value of the cell text `text` for a column of `kind`:
// - text: the text as the cell holds it;
// - whole number: "12" (also "12.0"), nothing else;
// - money: an amount, rounded to the cent ("25.8" → 25.80), as a Money;
// - number with fraction: any number;
// - date: "yyyy-mm-dd" (also "2015/1/10"; a time after the day is dropped), stored as
//   "yyyy-MM-dd"; date and time: the same with the time, "yyyy-MM-dd HH:mm:ss".
// An empty cell gives a null value (the column's default). Nothing when the text does not
// fit the kind; flags and pictures never come from a cell.
std::optional<QVariant> cellValue(schema::Kind kind, const QString& text);

// Why `text` in row `row`, column `column` was refused for a column of `kind`.
QString refusalText(int row, const QString& column, schema::Kind kind, const QString& text);

}  // namespace excelimport
