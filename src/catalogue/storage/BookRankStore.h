#pragma once
// The statements of the book statistics: the groups of one column (书籍资料分类统计), the free
// summary over the ticked columns and the price (书籍汇总统计), and the lending ranking of
// titles over all time or a period (书籍借阅排行榜). Column names come only from the fixed
// lists below; the count of a ranking is bound like every value.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/Db.h"
#include "core/rules/DateRange.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace bookrankstore {

// The columns the group statistics count by, in the order of the window's radio buttons.
const QStringList& groupColumns();
// One row per value of `column` (NULL is a group of its own): 统计名, 总价格 (price × copies,
// money), 总数量, 馆内数量, 借出数量, 借出次数. Throws DbError for a column not in
// groupColumns(), or a database error.
void openGroups(DataSet& ds, const QString& column);

// The columns of the free summary, in the order they join the grouping.
const QStringList& summaryColumns();
// One row per combination of `columns` (those of summaryColumns(), taken in its order) and
// 书籍价格: the columns, 书籍价格, 册数 (book rows) and 价格 (书籍价格 × 册数, money).
// Throws DbError for an empty list or a column not in summaryColumns().
void openSummary(DataSet& ds, const QStringList& columns);

// The columns that make one title in the ranking.
const QStringList& titleColumns();
// The first `top` titles by loans: over all time the sum of 借出次数, over `period` the
// returns whose 归还日期 lies in it (both days counted). Fields: 借出次数, then the title
// columns. Highest first; equal counts by title. Throws DbError.
void openLendingRanking(DataSet& ds, const std::optional<DateRange>& period, int top);

// On the embedded database, " indexed by [...]": the index of each book's class and title by
// its key, which statements over returns look their books up in (SQLite would read the wide
// rows by their key otherwise); empty elsewhere or when the file lacks it.
QString bookByKeyIndex(const Connection& c);

// The condition "`column` begins with `code`" of a class number, with its values: on the
// embedded database a range the class number's indexes serve. `column` is an expression the
// caller wrote ("b.[中图分类]").
query::SqlCondition classPrefix(const Dialect& d, const QString& column, const QString& code);

}  // namespace bookrankstore
