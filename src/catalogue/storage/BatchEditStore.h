#pragma once
// Batch changes of one column of many books: a shelf location (存放位置) or holding location
// (馆藏地) replaced by another in the whole table, or one column set for a range of book
// numbers or for a list of books. The column comes only from a fixed list; every value is
// bound and first checked against the column's kind. A batch announces the books changed
// (core/Changes.h) when it commits.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/Db.h"

namespace batcheditstore {

// The columns a batch may set: the columns of 书籍资料 in the table's order, without the key,
// the mark, the number, the pictures and the counters the program keeps itself.
const QStringList& offeredColumns();

// The word that stands for "no value" in the whole-table replacement.
QString emptyWord();  // "空"

// `typed` as a value of `column`: a number for 书籍价格 (money), 藏书总量 and 馆内剩余 (whole
// numbers), a Day for 入库时间 (typed "yyyy-mm-dd"), the text as typed for any other column. Empty
// when the text does not fit the column's kind or the column is not offered.
std::optional<QVariant> valueFor(const QString& column, const QString& typed);

// In the whole table, `column` (存放位置 or 馆藏地) from `oldValue` to `newValue`; "空" as the old
// value matches an empty text or none, as the new value writes an empty text. Returns the rows
// changed. Throws DbError.
int replaceEverywhere(const Connection& c, const QString& column, const QString& oldValue, const QString& newValue);

// Sets `column` to `value` (from valueFor, or a text for 存放位置 and 馆藏地) for the books whose
// 书籍编号 lies from `from` to `to`, both included. Returns the rows changed. Throws DbError.
int setRange(const Connection& c, const QString& column, const QVariant& value, const QString& from, const QString& to);

// Sets `column` to `value` for the books of the numbers `numbers`. Returns the rows changed.
// Throws DbError.
int setBooks(const Connection& c, const QString& column, const QVariant& value, const QStringList& numbers);

// Whether the range from `from` to `to` runs backwards (the first number after the last, in
// the order book numbers compare, letter case ignored).
bool isReversed(const QString& from, const QString& to);

}  // namespace batcheditstore
