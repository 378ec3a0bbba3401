#pragma once
// The data clean-up of 旧数据清理 and 高级操作: old return records, whole tables, loan rows
// whose item is gone, a range of book numbers, and the one statement an operator types.
// Each call is one transaction: a failure leaves every table as it was.

#include <QString>

#include "core/Day.h"
#include "core/Db.h"

namespace cleanupstore {

// 旧数据清理: the return records of books and/or periodicals whose 归还日期 lies from `from`
// to `to` (both days included), of one reader when `reader` is not empty. Returns the rows
// deleted.
struct OldReturns {
    bool books = false;
    bool periodicals = false;
    Day from, to;
    QString reader;  // trimmed reader number, or empty for every reader
};
int deleteOldReturns(const Connection& c, const OldReturns& what);

// The seven delete buttons of 高级操作.
enum class Purge {
    AllBooks,               // 书籍资料 with the book loans and returns
    AllPeriodicals,         // 期刊资料 with the periodical loans and returns
    AllReaders,             // 读者资料 with every loan and return of books and periodicals
    BookLoans,              // book loans and returns
    PeriodicalLoans,        // periodical loans and returns
    OrphanBookLoans,        // book loans whose book is gone
    OrphanPeriodicalLoans,  // periodical loans whose issue is gone
};
void purge(const Connection& c, Purge p);

// The books whose 书籍编号 lies between the two numbers as texts compare (so "1" to "3" takes
// "10" and "2999" too). Their loan and return rows stay. Returns the rows deleted.
int deleteBookRange(const Connection& c, const QString& from, const QString& to);

// True when `sql` holds exactly one statement: a ";" outside quotes, brackets and comments
// may only end it.
bool isSingleStatement(const QString& sql);
// Runs one statement typed by an operator, in a transaction of its own: it writes all its rows
// or, when it fails, none. Throws DbError; text holding more than one statement, and a statement
// that would change the connection itself (transaction control, PRAGMA, ATTACH, DETACH, the
// connection's temporary objects; ConnectionStateKept) or VACUUM the file, is refused before
// anything is written, with connectionStatementRefused() as its message.
void runTypedStatement(const Connection& c, const QString& sql);
QString connectionStatementRefused();

}  // namespace cleanupstore
