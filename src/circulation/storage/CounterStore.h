#pragma once
// The counter's statements: readers, reader types, items, reservations and the steps of a
// loan, for the three kinds of item (counter::ItemKind names the tables and columns). Every
// value is bound; table and column names come from the kind's fixed description. The steps
// that change a loan, an item or a reader announce it (core/Changes.h): inside the caller's
// transaction, so the lists hear of it after the commit.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "circulation/rules/CounterRules.h"

class Connection;
class DataSet;

namespace counterstore {

// ---- Readers ----

// The reader with exactly this number (as given: the caller trims).
std::optional<counter::Reader> reader(const Connection& c, const QString& number);
// The number of the first reader of this name, if any (by identity number: readerstore::numberByIdCard).
std::optional<QString> readerNumberByName(const Connection& c, const QString& name);
// Every reader's name, ordered by name (duplicates kept), for the name boxes.
QStringList readerNames(const Connection& c);
// The reader type of this name, read for one kind.
std::optional<counter::ReaderType> readerType(const Connection& c, const counter::ItemKind& kind, const QString& name);
// The reader's open loans of this kind whose item still exists.
int openLoans(const Connection& c, const counter::ItemKind& kind, const QString& reader);

// ---- Items ----

// Items whose number equals `number` (at most one where numbers are unique).
QVector<counter::Item> itemsByNumber(const Connection& c, const counter::ItemKind& kind, const QString& number);
// Items whose `column` equals `value`; `column` must be the kind's title or ISBN/ISSN column.
QVector<counter::Item> itemsByColumn(const Connection& c, const counter::ItemKind& kind, const QString& column,
                                     const QString& value);
// The keys (ID) of at most `limit` items whose ISBN/ISSN contains `part`, found in the column's
// narrow index, never in the wide rows: enough to tell none, one and several apart. None for a
// kind without such a column.
QVector<qint64> itemKeysByIsbnPart(const Connection& c, const counter::ItemKind& kind, const QString& part, int limit);
std::optional<counter::Item> item(const Connection& c, const counter::ItemKind& kind, qint64 id);
// The items of these keys (those that still exist), in the order of their numbers.
QVector<counter::Item> itemsByKeys(const Connection& c, const counter::ItemKind& kind, const QVector<qint64>& keys);
// How many times this reader returned this item (the return history).
int returnedBefore(const Connection& c, const counter::ItemKind& kind, const QString& reader, qint64 itemId);

// ---- Reservations (books) ----

// The reader of the first reservation of the book, if any.
std::optional<QString> firstReservationReader(const Connection& c, qint64 bookId);
// The book numbers (当前本数) of the reader's reservations, in the order the database returns them.
QStringList reservedBookNumbers(const Connection& c, const QString& reader);

// ---- The steps of a loan (inside the caller's transaction) ----

// Writes the loan row; announces the loan added. Returns its 序号.
qint64 insertLoan(const Connection& c, const counter::ItemKind& kind, const QString& reader, qint64 itemId,
                  const Day& borrowed, const Day& due, const QString& operatorName, int renewalsAllowed);
// 借出次数 + 1 (announced with the copy taken: takeCopy).
void countLending(const Connection& c, const counter::ItemKind& kind, qint64 itemId);
// Every reservation of the book, by any reader.
void deleteReservationsOf(const Connection& c, qint64 bookId);
// Takes the copy off the shelf, only while it is there: 在馆状态 "在馆" or "已被预定" becomes
// "借出" (one row per copy), or 馆内剩余 goes down by one while above 0 (counted copies).
// Returns the rows changed: 0 when the copy is no longer there. Announces the item changed.
int takeCopy(const Connection& c, const counter::ItemKind& kind, int oneToOne, qint64 itemId);
// 借阅次数 + n; returns the rows changed (0: no such reader). Announces a reader changed.
int countReaderLoans(const Connection& c, const QString& reader, int n);

// Announces that the item `itemId` of this kind changed (its state, its copies).
void announceItemChanged(const Connection& c, const counter::ItemKind& kind, qint64 itemId);

// ---- The current-loans window ----

// The reader's open loans of this kind joined with the item and the reader, columns as the
// current-loans grid lists them.
void openCurrentLoans(DataSet& ds, const counter::ItemKind& kind, const QString& reader);

// ---- The result picker ----

// The book rows (every column) of these IDs, by 书籍编号, for the picker over several books.
void openBooksById(DataSet& ds, const QVector<qint64>& ids);
// Every column of the items whose ISBN/ISSN contains `part` (the items itemKeysByIsbnPart
// finds), for the picker over the items of a part. They come in the order of the column's
// index (equal values in the order of entry), which the engine walks testing the part as it
// goes: the first rows are found without reading, or sorting, every item of a part that a large
// share of the items hold, so a dataset reading in steps shows them at once. The statement names
// no table of the connection's own. The kind must have the column.
void openItemsByIsbnPart(DataSet& ds, const counter::ItemKind& kind, const QString& part);

}  // namespace counterstore
