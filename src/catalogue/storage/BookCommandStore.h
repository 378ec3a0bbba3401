#pragma once
// Statements of the book list's commands: the marked books (the marks themselves are the
// list's, in ItemListStore), the delete of marked books into the withdrawal register, and the
// two batches over the whole table (拼音 from the title, 标准ISBN to 13 digits). The deletes
// and batches announce the books they removed or changed (core/Changes.h) when they commit.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "catalogue/storage/WithdrawalStore.h"
#include "core/Day.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace bookcommandstore {

// 书籍编号 and 书籍名称 of the marked books, in the order of 书籍编号. Throws DbError.
QVector<QPair<QString, QString>> markedBooks(const Connection& c);

// Moves every marked book into the register with `note`, all in one transaction; `step` is
// called after each book with the count done and the count to do. Returns the books moved.
// Throws DbError (nothing moved).
int withdrawMarked(const Connection& c, const withdrawalstore::Note& note,
                   const std::function<void(int done, int total)>& step = {});

// 拼音 := the pinyin initials of the trimmed 书籍名称, for every book with a title, in one
// transaction. Returns the rows changed. Throws DbError (nothing changed).
int fillPinyin(const Connection& c, const std::function<void(int done, int total)>& step = {});

struct IsbnBatch {
    int changed = 0;
    QStringList unconvertible;  // hyphenated values that are no ISBN; left as they were
};
// 标准ISBN := its 13-digit form, for every value holding "-", in one transaction; values
// without a hyphen are left alone. Throws DbError (nothing changed).
IsbnBatch isbnsTo13(const Connection& c, const std::function<void(int done, int total)>& step = {});

// The cover picture of book `id` (empty when none). Throws DbError.
QByteArray cover(const Connection& c, int id);

}  // namespace bookcommandstore

namespace bookfindstore {

// Opens `ds` on the books of `where` (empty: every book), ordered by 书籍编号 when
// `byNumber`, with every column but the cover picture, which the query window never shows;
// the whole result at once. Throws DbError.
void open(DataSet& ds, const query::SqlCondition& where, bool byNumber);

// The books received on `day` (入库时间), by 书籍编号.
query::SqlCondition receivedOn(const Day& day);

}  // namespace bookfindstore
