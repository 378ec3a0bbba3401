#pragma once
// The substring index of a text column on the embedded database (Table::textSearches): an FTS5
// table over the column with the program's own tokenizer, which cuts a text into overlapping
// pairs of characters and gives the last character a token of its own. Characters are read
// exactly as SQLite's LIKE reads them (up to the first NUL; bytes that are not UTF-8 read one
// by one as LIKE reads them; Latin letters in lower case), and a token is written so that no
// byte of it can upset the index (never a NUL). One character is looked up as the prefix of a
// token, two as their pair, more as all their pairs with the part itself checked on the rows
// found; so a search finds exactly the rows of `LIKE '%part%'` with "%" and "_" matching
// themselves (query::contains), for any text SQLite can store.
//
// The index is derived data. It keeps its own copy of each row's text, so a row is taken out
// by its key alone, whatever the table's row became meanwhile (REPLACE of any kind). The file's
// own triggers, in plain SQL that every tool can run, only note the keys of rows that changed
// (added, deleted, retitled, a key changed, a row about to be replaced by a clash on another
// unique column) in a small queue; the program brings the index up to the noted rows: at the
// commit of its own transactions (inside it, in a savepoint whose failure undoes only the
// index's part), before a search and at its start. A search meanwhile reads the noted rows'
// values from the table itself. When the index is in doubt (an error from it, a part missing
// or changed, its keys and the table's differing) the searches of this run use the plain
// test and the index is dropped, to be built again at the next start behind the upgrade's
// window. Nothing about the index ever refuses a save or a start.

#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"

struct sqlite3;

namespace textsearchstore {

// Whether this SQLite has FTS5 (Debian's has).
bool available();

// Registers the tokenizer and the program's functions on one open SQLite handle, and forgets
// what was known of the handle before. False when FTS5 is missing.
bool registerTokenizer(sqlite3* db);

// The statements that make the index `ts` of `t` (its FTS5 table, its queue and the queue's
// triggers on `t`), empty; fill() indexes the rows.
QStringList createSql(const schema::Table& t, const schema::TextSearch& ts);
// Whether the file holds the index `ts` exactly as createSql makes it (every part there, none
// changed by another tool).
bool isCurrent(const Connection& c, const schema::Table& t, const schema::TextSearch& ts);
// Drops the index `ts` with everything an older kind of it left (its triggers).
void drop(const Connection& c, const schema::TextSearch& ts);
// Indexes every row of `t` in `ts` (the index just made, inside the caller's transaction).
// In slices of at most `sliceRows` rows by key, so that no single step of the engine takes long.
constexpr int kFillSliceRows = 250000;
void fill(const Connection& c, const schema::Table& t, const schema::TextSearch& ts, int sliceRows = kFillSliceRows);
// Whether the index holds the keys of the table: as many, the same least and greatest (cheap:
// no row is read; rows still noted in the queue are left to the catch-up).
bool keysMatch(const Connection& c, const schema::Table& t, const schema::TextSearch& ts);

// Gives the connection what tells it that rows were noted (temporary triggers on the queues),
// for each index the file has. Without effect on another database.
void attach(const Connection& c);

// Whether rows an outside tool changed wait to be indexed in an index of `t` (and the file can
// be written).
bool pending(const Connection& c, const schema::Table& t);
// Whether rows of `t` noted by another tool than this program (a plain SQLite tool, which may
// write without recursive triggers) wait to be indexed.
bool writtenByOthers(const Connection& c, const schema::Table& t);
// Indexes the noted rows of `t`'s indexes (with `column`, only of that column's index), in a
// transaction of its own for each. Never waits for another program's write lock: when the
// file is locked, the rows stay noted. An error of the index puts it in doubt (see above)
// instead of reaching the caller.
void catchUp(const Connection& c, const schema::Table& t, const QString& column = {});
// The same inside the caller's open transaction, for what this connection noted in it (the
// outermost transaction calls it just before its commit); a failure undoes only the index's
// part and puts it in doubt.
void catchUpBeforeCommit(const Connection& c);

// Whether an index of the file was put in doubt during this run (its searches use the plain
// test until it is built again).
bool inDoubt(const Connection& c, const schema::TextSearch& ts);

// The rows of `t` whose `column` holds `text` (the rows of query::contains), through the
// index; empty when the table has no usable index of that column here, `text` is empty, or
// the plain scan is the quicker way (a part most rows hold).
query::SqlCondition contains(const Connection& c, const schema::Table& t, const QString& column, const QString& text);

}  // namespace textsearchstore
