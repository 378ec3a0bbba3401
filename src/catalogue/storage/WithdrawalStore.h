#pragma once
// The withdrawal register 书籍注销: a withdrawn book's row moves out of 书籍资料 into the register
// with the day, the reason, a remark and the operator, and moves back when the book is put on
// the shelf again. Each move is one transaction: the row is never in both tables, nor in none.
// A move announces the books it removed from or added to 书籍资料 (core/Changes.h) when its
// transaction commits.

#include <QString>
#include <QVector>
#include <functional>

#include "core/Day.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace withdrawalstore {

// The columns a move copies by name: every column of 书籍资料 but its key and its mark.
const QStringList& bookColumns();

struct Note {
    Day date;          // 注销日期
    QString reason;    // 注销原因
    QString remark;    // 备注
    QString operatorName;
};

// Moves book `bookId` into the register with `note`, keeping its ID in the register's
// 书籍索引: its open loans stay as they are, pointing at that ID, which no other book takes.
// Returns the register row's ID, or 0 when the book is no longer in 书籍资料 (nothing
// changed). Throws DbError (nothing changed).
int withdraw(const Connection& c, int bookId, const Note& note);
// Moves the books `bookIds` in their order, all in one transaction, with one announcement of
// the books removed; `step` is called after each book with the count done. Books no longer in
// 书籍资料 are passed over. Returns the books moved. Throws DbError (nothing changed).
int withdrawAll(const Connection& c, const QVector<int>& bookIds, const Note& note,
                const std::function<void(int done)>& step = {});

enum class Outcome {
    Restored,
    Gone,         // the register row is no longer there
    NumberTaken,  // 书籍资料 already holds a book of this number
};
struct Restored {
    Outcome outcome = Outcome::Gone;
    QString number;  // 书籍编号 of the register row
    int bookId = 0;  // the new 书籍资料 row
};

// Puts register row `registerId` back into 书籍资料 as a new row with 入库时间 `today` and
// 在馆状态 "在馆" (its counters as they were withdrawn) and removes the register row. The
// open loans of the book's former ID move to the new row; when it has any, the row says what
// they hold: with `oneToOne` = 1 "借出", otherwise 馆内剩余 is 藏书总量 less the open loans
// (never below 0). Throws DbError (nothing changed).
Restored restore(const Connection& c, int registerId, const Day& today, int oneToOne);

// Restores the register rows `registerIds` in their order, all in one transaction: a row
// whose number 书籍资料 already holds stops the batch and nothing is restored (the result
// names that row); rows no longer in the register are passed over. Loans follow each row as
// in restore. `step` is called after
// each row with the count of rows done. Throws DbError (nothing changed).
struct Batch {
    Outcome outcome = Outcome::Restored;  // Restored, or NumberTaken for the stopping row
    QString number;                       // the stopping row's 书籍编号
    int restored = 0;
};
Batch restoreAll(const Connection& c, const QVector<int>& registerIds, const Day& today, int oneToOne,
                 const std::function<void(int done)>& step = {});

// Empties the register; returns the rows deleted. Throws DbError (nothing deleted).
int deleteAll(const Connection& c);

// Opens `ds` on the register (every column; posts to 书籍注销): every row by 书籍编号, or the
// rows of `where`, a condition of the search window with its bound values. Throws DbError.
void openRegister(DataSet& ds, const query::SqlCondition& where = {});
// The register rows of book number `text` (as typed); when there is none, the rows whose
// 书籍名称 holds `text`. Throws DbError.
void findInRegister(DataSet& ds, const QString& text);

}  // namespace withdrawalstore
