#pragma once
// The statements of the book statistics: the figures of each top-level class of the category
// tree, written into the work table 书籍分类统计, and the totals of the books of a condition.

#include <QString>
#include <QVector>
#include <optional>

#include "core/Day.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/rules/QueryCondition.h"

namespace bookstatisticsstore {

// Books received (入库时间) from `from` to `to`, both days included. A period whose first day
// is after its last holds no book.
struct Period {
    Day from, to;
};

// One row of 书籍分类统计.
struct ClassFigures {
    QString label;       // 书籍类型: 分类号 + "-" + 分类名称
    qint64 titles = 0;   // 种类
    qint64 onShelf = 0;  // 在馆数量
    qint64 lent = 0;     // 借出数量
    Money value;         // 总价格
    double share = 0;    // 比例, percent with two decimals
    qint64 copies() const { return onShelf + lent; }  // 总数量
};

struct CategoryOptions {
    bool oneToOne = true;       // one row per copy (its state counts it) or counted copies
    QString kindColumns;        // the columns that make one title (kindcolumns::groupBy)
    std::optional<Period> period;
};

// The collection the shares are taken of: book rows with one row per copy, the sum of
// 藏书总量 with counted copies (so that no class passes 100%); within the period if any.
qint64 collectionSize(const Connection& c, const CategoryOptions& o);

// Counts every top-level class (图书类型 with 父号 0, in the order of their IDs): a book
// belongs to a class when its 中图分类 begins with the class's 分类号. Empties 书籍分类统计
// and writes the rows in one transaction; returns them. Throws DbError (the table as it was).
QVector<ClassFigures> runCategoryStatistics(const Connection& c, const CategoryOptions& o);

// The figures of the statistics dialog for the books of `where` (empty: every book).
struct ListTotals {
    qint64 copies = 0;     // 馆藏总量: sum of 藏书总量
    qint64 lent = 0;       // 借出数量
    qint64 remaining = 0;  // 剩余数量
    qint64 titles = 0;     // 书籍种类
    Money value;           // 图书总价: price × copies
};
// With `oneToOne` the lent and remaining figures count rows by their state ("借出",
// "在馆"); otherwise they sum the copy counters. Titles are the groups of equal
// `kindColumns`. A figure over no rows is 0. Throws DbError.
ListTotals listTotals(const Connection& c, const query::SqlCondition& where, bool oneToOne, const QString& kindColumns);

}  // namespace bookstatisticsstore
