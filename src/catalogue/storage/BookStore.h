#pragma once
// Statements on 书籍资料 that are not the rows of one edited book: the title count of a class
// (种次号) and the book picker's lists.

#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace bookstore {

// The number of titles in class `cls`: groups of books whose 中图分类 is exactly `cls` and
// whose title columns (`kindColumns`, checked by kindcolumns::groupBy; a malformed text
// counts by the default columns) are equal. Throws DbError.
int countTitlesInClass(const Connection& c, const QString& cls, const QString& kindColumns);

// The columns the book pickers list, in the order of the choose-a-book grid.
const QStringList& pickerColumns();

// Opens `ds` on the books matching `where` (none: every book), ordered by 书籍编号, with the
// picker columns and ID; at most `limit` rows when `limit` > 0. Throws DbError.
void openPickerList(DataSet& ds, const query::SqlCondition& where, int limit);

// Opens `ds` on the books whose 书籍编号 lies between `from` and `to`, both included, ordered
// by 书籍编号. Numbers compare as texts, so 1 to 2 also takes 10 and 199. `columns` are the
// columns to read (columns of 书籍资料; empty: every column). Throws DbError, also for a name
// that is no column of 书籍资料.
void openNumberRange(DataSet& ds, const QStringList& columns, const QString& from, const QString& to);

// Rows (of 书籍资料 or a table with its columns) whose 中图分类 begins with class number `code`.
query::SqlCondition classPrefix(const Dialect& d, const QString& code);

}  // namespace bookstore
