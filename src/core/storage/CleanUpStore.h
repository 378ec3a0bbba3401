#pragma once
// The data clean-up of 旧数据清理 and 高级操作: old return records, whole tables, loan rows
// whose item is gone, a range of book numbers, and the one statement an operator types.
// Each call is one transaction: a failure leaves every table as it was.

#include <QString>

#include "core/Day.h"
#include "core/Db.h"
#include "core/RunStop.h"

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

// True when `sql` holds exactly one statement as its text tells (SQL Server's typed statement):
// a ";" outside quotes, brackets and comments may only end it.
bool isSingleStatement(const QString& sql);

// Runs one statement typed by an operator (高级操作's 执行SQL), on a connection of its own that
// the caller opened for it (it may be stopped while it runs). On the embedded database the
// statement is what the engine reads as its first one: text holding a second statement is
// refused ("只能执行一条SQL语句。"), as is a statement that would change the connection itself
// (transaction control, PRAGMA, ATTACH, DETACH, the connection's temporary objects; VACUUM;
// connectionStatementRefused()) or write the program's derived data (the substring indexes
// with their parts, the kept figures; derivedDataRefused()), directly or through the triggers
// it fires, all before anything runs. A statement that defines a part of the schema is undone
// when, after it, a trigger of the file would write the derived data, a part of the derived
// data is made or named anew, or a trigger that could run before cannot (a table or column it
// names is missing: triggersBrokenRefused()), so that no later save of the program fails or
// writes the derived data. A statement that only reads runs without the write lock, so other
// workstations save meanwhile; one that writes runs in a transaction of its own and writes
// all its rows or none. `stop` ends it between the engine's steps when the librarian confirms
// (nothing written: Stopped); its last look comes before the commit. Throws DbError.
enum class Typed { Done, Stopped };
Typed runTypedStatement(const Connection& c, const QString& sql, RunStop& stop);
QString connectionStatementRefused();
QString derivedDataRefused(const QString& name);
// `table`'s triggers cannot run after the statement; `words` the database's.
QString triggersBrokenRefused(const QString& table, const QString& words);
// Why a typed statement failed, in the program's words: the database's common refusals (a
// syntax error, a table or column missing, a value that clashes or is missing, ...) said in
// Chinese with its own words after them in brackets.
QString typedStatementFailure(const DbError& e);

}  // namespace cleanupstore
