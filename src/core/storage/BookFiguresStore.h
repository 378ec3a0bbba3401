#pragma once
// The figures of the whole book collection kept current in the embedded database, so that the
// book list's statistics bar reads one small row instead of summing a million books.
//
// 书籍统计 holds one row: the number of books, the sum of 藏书总量, the value
// sum(书籍价格*藏书总量) in the stored form of money, the copies lent and on the shelf both by
// 在馆状态 (one row per copy) and by the copy counters, and the number of titles. 书籍种类
// holds one row per title (the values of the title columns, 参数设置.种类条件) with the number
// of its books; 书籍统计.种类条件 names the columns it was built for. Triggers on 书籍资料
// keep both in the transaction that changes the books; nothing else writes them.
//
// SQL Server has neither: its statistics bar counts as before.

#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/Db.h"

namespace bookfiguresstore {

struct Figures {
    qint64 rows = 0;           // books (rows of 书籍资料)
    qint64 copies = 0;         // sum of 藏书总量
    QVariant value;            // sum(书籍价格*藏书总量), money's stored form
    qint64 lentByState = 0;    // rows whose 在馆状态 is "借出"
    qint64 shelvedByState = 0; // rows whose 在馆状态 is "在馆"
    qint64 lentByCounter = 0;  // sum(藏书总量-馆内剩余)
    qint64 remaining = 0;      // sum(馆内剩余)
    qint64 titles = 0;         // rows of 书籍种类
    QStringList titleColumns;  // the columns the titles are counted by
};

// The title columns a 种类条件 text stands for: its columns, or the default ones for a
// malformed text (as kindcolumns::groupBy counts).
QStringList titleColumns(const QString& kindColumns);

// Both tables and all their triggers, by name: derived data that only the triggers write.
QStringList parts();

// True when the file has both tables and all their triggers (embedded database only).
bool complete(const Connection& c);

// Makes (again) both tables and their triggers, filled from the books as they are, with the
// titles counted by `kindColumns`. Embedded database only; in one transaction.
void build(const Connection& c, const QString& kindColumns);

// Counts the titles anew by `kindColumns` when the kept ones are counted by other columns
// (the setting changed). Nothing when the figures are not kept (SQL Server, an older file).
// Reads every book: seconds in a large library.
void followTitleColumns(const Connection& c, const QString& kindColumns);
// Whether followTitleColumns() would count the titles anew.
bool countsTitlesAnew(const Connection& c, const QString& kindColumns);

// The kept number of books; none when the figures are not kept or were set aside.
std::optional<qint64> keptRows(const Connection& c);
// Another tool wrote books (noted by the substring indexes): it may have replaced rows without
// the delete the triggers see (INSERT OR REPLACE without recursive triggers), counting a book
// twice. The figures are set aside, inside the caller's transaction: the list counts the books
// itself until the next start counts the figures anew.
void distrust(const Connection& c);

// The kept figures; none when they are not kept, a part of them is missing, or they were set
// aside (distrust(), or books another tool wrote wait to be indexed).
std::optional<Figures> read(const Connection& c);

}  // namespace bookfiguresstore
