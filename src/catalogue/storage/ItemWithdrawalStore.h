#pragma once
// The withdrawal registers of the catalogue tables (书籍资料 → 书籍注销, 期刊资料 → 期刊注销): a
// withdrawn item's row moves out of its table into the register with the day, the reason, a
// remark and the operator, and moves back as a new row when it is put on the shelf again.
// Each move is one transaction: the row is never in both tables, nor in none. A move announces
// the items it removed from or added to the catalogue table (core/Changes.h) when it commits.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "core/Day.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace itemwithdrawalstore {

// A catalogue table and its register; the register holds every column of the catalogue table
// but its key and its mark, plus 注销日期, 注销原因, 备注 and 操作员.
struct Register {
    QString items;      // 书籍资料, 期刊资料
    QString withdrawn;  // 书籍注销, 期刊注销
    QString number;     // 书籍编号, 期刊编号: unique among the items
    QString title;      // 书籍名称, 期刊名称
    QString noun;       // 书籍, 期刊: the items in messages
    // The register column keeping the item's ID, whose open loans stay pointing at it and
    // follow the item back onto the shelf (书籍索引, 期刊索引: named as the loans' column
    // holding the item's ID); empty when the register keeps none.
    QString formerId;
    QString loans;   // the open loans: 书籍借阅清单, 期刊借阅清单
    QString copies;  // the copies of an item: 藏书总量, 馆藏总量
};
const Register& books();
const Register& periodicals();

// The columns a move copies by name: every column of the catalogue table but its key and its
// mark.
QStringList copiedColumns(const Register& r);

struct Note {
    Day date;         // 注销日期
    QString reason;   // 注销原因
    QString remark;   // 备注
    QString operatorName;
};

// Moves item `itemId` into the register with `note` (keeping its ID where the register has a
// column for it: no other item takes that ID, so its open loans stay as they are). Returns the register row's ID, or 0 when
// the item is no longer in its table (nothing changed). Throws DbError (nothing changed).
int withdraw(const Connection& c, const Register& r, int itemId, const Note& note);
// Moves the items `itemIds` in their order, all in one transaction; `step` is called after
// each with the count done. Items no longer in the table are passed over. Returns the items
// moved. Throws DbError (nothing changed).
int withdrawAll(const Connection& c, const Register& r, const QVector<int>& itemIds, const Note& note,
                const std::function<void(int done)>& step = {});

enum class Outcome {
    Restored,
    Gone,         // the register row is no longer there
    NumberTaken,  // the catalogue table already holds an item of this number
};
struct Restored {
    Outcome outcome = Outcome::Gone;
    QString number;  // the number of the register row
    int itemId = 0;  // the new row of the catalogue table
};

// Puts register row `registerId` back into the catalogue table as a new row (a new key) with
// 入库时间 `today` and 在馆状态 "在馆" (its counters as they were withdrawn) and removes the
// register row. Where the register kept the former ID, the open loans of that ID move to the
// new row; when it has any, the row says what they hold: with `oneToOne` = 1 "借出", otherwise
// 馆内剩余 is 藏书总量 less the open loans (never below 0). Throws DbError (nothing changed).
Restored restore(const Connection& c, const Register& r, int registerId, const Day& today, int oneToOne = 1);

// Restores the register rows `registerIds` in their order, all in one transaction: a row
// whose number the catalogue table already holds stops the batch and nothing is restored (the
// result names that row); rows no longer in the register are passed over. `step` is called
// after each row with the count done. Loans follow each row as in restore. Throws DbError
// (nothing changed).
struct Batch {
    Outcome outcome = Outcome::Restored;  // Restored, or NumberTaken for the stopping row
    QString number;                       // the stopping row's number
    int restored = 0;
};
Batch restoreAll(const Connection& c, const Register& r, const QVector<int>& registerIds, const Day& today,
                 int oneToOne = 1, const std::function<void(int done)>& step = {});

// Empties the register; returns the rows deleted. Throws DbError (nothing deleted).
int deleteAll(const Connection& c, const Register& r);

// Opens `ds` on the register rows of `where` (empty: every row), by number; the dataset writes
// to the register. Throws DbError.
void open(DataSet& ds, const Register& r, const query::SqlCondition& where = {});
// The register's quick search: the rows whose number is `text`, else those whose title holds
// it (the text as typed). Throws DbError.
void find(DataSet& ds, const Register& r, const QString& text);

}  // namespace itemwithdrawalstore
