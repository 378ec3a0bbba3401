#pragma once
// The substring index of a text column on the embedded database (Table::textSearches): an FTS5
// table over the column with the program's own tokenizer, which cuts a text into overlapping
// pairs of characters (every character counts: Chinese, Latin, digits, blanks, punctuation,
// Latin letters in lower case) and gives the last character a token of its own. The index
// keeps which rows hold each pair, no positions and no copy of the text (its content is the
// table's). One character is looked up as the prefix of a token, two as their pair, more as
// all their pairs with the part itself checked on the rows found; so a search finds exactly
// the rows of `LIKE '%part%'` with "%" and "_" matching themselves (query::contains), for
// parts of every length.
//
// The tokenizer is registered on every connection the program opens (Connection::openSqlite);
// a plain SQLite tool lacks it. So the file's own triggers only note changed rows in a small
// queue table, in plain SQL that every tool can run: the key, and what the index holds for it
// (the values it was indexed with, or nothing), unless the key is noted already. The
// program's connections add a trigger of their own (temporary, per connection) that brings
// the index up to a noted row at once, in the transaction of the change. Rows an outside tool
// changed stay noted until the program indexes them (at its start and before a search); a
// search meanwhile reads their values from the table itself, so it never misses nor wrongly
// finds one. The program itself never replaces a row (INSERT OR REPLACE): a replaced row is
// noted before the write for an outside tool's sake, and brought up only by catchUp().

#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"

struct sqlite3;

namespace textsearchstore {

// Whether this SQLite has FTS5 (Debian's has).
bool available();

// Registers the tokenizer on one open SQLite handle. False when FTS5 is missing.
bool registerTokenizer(sqlite3* db);

// The statements that make the index `ts` of `t` (its FTS5 table, its queue and the queue's
// triggers on `t`), empty; fill() indexes the rows.
QStringList createSql(const schema::Table& t, const schema::TextSearch& ts);
// The names of the parts createSql makes, lower case (a file lacking one gets the index anew).
QStringList partNames(const schema::TextSearch& ts);
// Whether the file's FTS5 table of `ts` is this program's kind (not an older kind of index).
bool isCurrent(const Connection& c, const schema::Table& t, const schema::TextSearch& ts);
// Drops the index `ts` with everything an older kind of it left (its triggers).
void drop(const Connection& c, const schema::TextSearch& ts);
// Indexes every row of `t` in `ts` (the index just made, inside the caller's transaction).
// In slices of at most `sliceRows` rows by key, so that no single step of the engine takes long.
constexpr int kFillSliceRows = 250000;
void fill(const Connection& c, const schema::Table& t, const schema::TextSearch& ts, int sliceRows = kFillSliceRows);

// Gives the connection the triggers that index a row as it changes (see above), for each
// index the file has. Without effect on another database.
void attach(const Connection& c);

// Whether rows an outside tool changed wait to be indexed in an index of `t` (and the file can
// be written).
bool pending(const Connection& c, const schema::Table& t);
// Indexes the rows an outside tool changed (the queues of `t`'s indexes), in a transaction of
// its own for each; nothing when there are none or the file is read-only.
// With `column`, only the index of that column.
void catchUp(const Connection& c, const schema::Table& t, const QString& column = {});

// The rows of `t` whose `column` holds `text` (the rows of query::contains), through the
// index; empty when the table has no index of that column here, or `text` is empty.
query::SqlCondition contains(const Connection& c, const schema::Table& t, const QString& column, const QString& text);

}  // namespace textsearchstore
