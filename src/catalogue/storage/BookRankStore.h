#pragma once
// The statements of the catalogue statistics: the groups of one column (书籍资料分类统计,
// 期刊资料分类统计), the free summary of books over the ticked columns and the price
// (书籍汇总统计), and the lending ranking of titles over all time or a period (书籍借阅排行榜,
// 期刊借阅排行榜). Books and periodical issues differ only in their table (ListTable) and the
// lists of columns below; column names come only from those lists, and the count of a ranking
// is bound like every value.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/Db.h"
#include "core/rules/DateRange.h"
#include "catalogue/storage/ItemListStore.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace bookrankstore {

// The columns the group statistics count by, in the order of the window's radio buttons
// (books or periodical issues; nothing for another table).
const QStringList& groupColumns(const itemliststore::ListTable& t = itemliststore::books());
// One row per value of `column` (NULL and the empty text are one group, first): 统计名,
// 总价格 (price × copies, money), 总数量, 馆内数量, 借出数量, 借出次数, from the copy counters.
// Throws DbError for a column not in groupColumns(t), or a database error.
void openGroups(DataSet& ds, const QString& column, const itemliststore::ListTable& t = itemliststore::books());

// The columns of the free summary, in the order they join the grouping.
const QStringList& summaryColumns();
// One row per combination of `columns` (those of summaryColumns(), taken in its order) and
// 书籍价格: the columns, 书籍价格, 册数 (book rows) and 价格 (书籍价格 × 册数, money).
// Throws DbError for an empty list or a column not in summaryColumns().
void openSummary(DataSet& ds, const QStringList& columns);

// The columns that make one title in the ranking (books or periodical issues).
const QStringList& titleColumns(const itemliststore::ListTable& t = itemliststore::books());
// The first `top` titles by loans: over all time the sum of 借出次数, over `period` the
// returns whose 归还日期 lies in it (both days counted; open loans do not count). Fields:
// 借出次数, then the title columns. Highest first; equal counts by title. Throws DbError
// (also for a count below 1).
void openLendingRanking(DataSet& ds, const std::optional<DateRange>& period, int top,
                        const itemliststore::ListTable& t = itemliststore::books());

// On the embedded database, " indexed by [...]": the index of each item's class and title by
// its key, which statements over returns look their items up in (SQLite would read the wide
// rows by their key otherwise); empty elsewhere or when the file lacks it.
QString bookByKeyIndex(const Connection& c, const QString& table = QStringLiteral("书籍资料"));

// The condition "`column` begins with `code`" of a class number, with its values: on the
// embedded database a range the class number's indexes serve. `column` is an expression the
// caller wrote ("b.[中图分类]").
query::SqlCondition classPrefix(const Dialect& d, const QString& column, const QString& code);

}  // namespace bookrankstore
