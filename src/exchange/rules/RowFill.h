#pragma once
// Writing look-up results into the row an entry window edits: a dataset on 书籍资料 or 期刊资料
// whose current row is in insert or edit state. Values go through the dataset, which binds them
// when the librarian saves; nothing here is stored, and no remote text reaches SQL text.
// Writing into a row in neither state throws DbError, as the dataset does.

#include <QString>
#include <QStringList>

#include "exchange/rules/LookupRecord.h"

class DataSet;

namespace lookup {

// Writes the record's columns in order. Prices (书籍价格, 期刊价格) are written as the amount of
// their digits and points (getJG), 0 when that is no amount; with `callNumber` 索书号 and 种次号
// follow the 中图分类 just written. Throws DbError.
void fillRow(DataSet& row, const Record& r);

// The price of the price-and-cover request: 书籍价格 := its amount when that is not 0; an empty
// or unreadable price leaves 书籍价格 as it was. True when written.
bool applyPrice(DataSet& row, const QString& price);

// 索书号 := 中图分类 + "/" + the class's next 种次号, 种次号 := that number. Throws DbError.
void setCallNumber(DataSet& row);

// Copies `columns` from the current row of `from` into the edited row of `to`. Throws DbError.
void copyColumns(DataSet& to, const DataSet& from, const QStringList& columns);

// The 26 columns a book of the same ISBN gives the new one, and the 17 a pre-catalogued record
// gives, in the order they are copied.
const QStringList& sameIsbnColumns();
const QStringList& precatalogueColumns();

}  // namespace lookup
