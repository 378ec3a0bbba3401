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
// The index is derived data. It keeps its own copy of each row's text (a plain table, which FTS5
// reads and only the program writes), so a row is taken out by its key alone, whatever the
// table's row became meanwhile (REPLACE of any kind). The copy is sealed: its own triggers take
// the seal away at any write but the program's, and an index whose seal is gone is in doubt
// (an index that cannot take a row out again finds rows that no longer hold a part). The file's
// own triggers, in plain SQL that every tool can run, only note the keys of rows that changed
// (added, deleted, retitled, a key changed, a row about to be replaced by a clash on another
// unique column) in a small queue; the program brings the index up to the noted rows: at the
// commit of its own transactions (inside it, in a savepoint whose failure undoes only the
// index's part), before a search and at its start. A search meanwhile reads the noted rows'
// values from the table itself. The window's thread brings an index up only to a short queue
// (kWindowRows rows another writer noted); a longer one sets the index aside for the run (the
// plain test answers), and the next start takes the queue, or builds the index anew where that
// is quicker, behind the upgrade's window. When the index is in doubt (an error from it, a part
// missing or changed, its keys and the table's differing) the searches of this run use the
// plain test and its triggers are taken out of the file (every connection then finds it not
// current), to be built again at the next start; the start builds anew an index whose seal is
// gone. An index that cannot be dropped (a part a
// tool broke) is removed with everything it left in the file, its own tables included, and
// made anew. Nothing about the index ever refuses a save or a start.

#include <QString>
#include <QStringList>
#include <optional>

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
// Every table and trigger of the index `ts` in the file, by name: its FTS5 table and FTS5's
// own tables, its queue, its copy of the text and the copy's seal, and the triggers that note
// rows, mark the notes and break the seal (those of an older kind too). Derived data that only
// the program writes.
QStringList partNames(const schema::Table& t, const schema::TextSearch& ts);
// Drops the index `ts` with everything an older kind of it left (its triggers).
void drop(const Connection& c, const schema::TextSearch& ts);
// Removes everything of the index `ts` from the file, also when drop() cannot (its FTS5 table
// broken so that SQLite cannot open it, or its row gone from the schema while its own tables
// stayed): what SQLite cannot drop is taken out of the schema on a connection of its own, in
// one transaction. Outside any transaction of `c`. Throws DbError when the file cannot be
// written.
void removeAll(const Connection& c, const schema::TextSearch& ts);
// Indexes every row of `t` in `ts` (the index just made, inside the caller's transaction).
// In slices of at most `sliceRows` rows by key, so that no single step of the engine takes long.
constexpr int kFillSliceRows = 250000;
void fill(const Connection& c, const schema::Table& t, const schema::TextSearch& ts, int sliceRows = kFillSliceRows);
// The number of rows the index holds, as FTS5 itself counts them while it indexes (one small
// record, not a walk over the index's copy of the text); none when the record cannot be read.
std::optional<qint64> indexedRows(const Connection& c, const schema::TextSearch& ts);
// Whether the index holds the keys of the table: `tableRows` rows (the table's count, from
// figures kept elsewhere or counted), the same least and greatest key (a look at each end).
// Rows still noted in the queue are left to the catch-up. Throws DbError when SQLite cannot
// open the index (its settings broken).
bool keysMatch(const Connection& c, const schema::Table& t, const schema::TextSearch& ts, qint64 tableRows);
// Whether the index's copy of the text holds only what the program wrote into it (its seal as
// the program left it: one small row, which the copy's own triggers take out at any other
// write, as a plain SQLite tool makes it). Throws DbError when the seal cannot be read.
bool sealed(const Connection& c, const schema::TextSearch& ts);
// Whether the index finds its own rows as a search would: a sample of rows spread over the
// keys of its copy of the text, each looked up by its key and the first pair of characters of
// its text (a text of one character by that character). An index whose own tables a tool
// emptied or damaged answers wrong while its settings, seal and number of rows still agree.
// Rows still noted in the queue are left to the catch-up. Throws DbError when SQLite cannot
// read the index.
bool findsItsRows(const Connection& c, const schema::TextSearch& ts);

// Gives the connection what tells it that rows were noted (temporary triggers on the queues),
// for each index the file has. Without effect on another database.
void attach(const Connection& c);
// Makes again what attach() gave the connection when it is gone (SQLite drops a connection's
// temporary objects when their storage changes): a look at the connection's own schema, made
// as its write transaction begins. Never throws.
void keepAttached(const Connection& c);

// The most rows another writer noted that the window's thread brings an index up to (at a
// search, before a commit); a longer queue sets the index aside for the run.
constexpr int kWindowRows = 500;

// Whether rows an outside tool changed wait to be indexed in an index of `t` (and the file can
// be written).
bool pending(const Connection& c, const schema::Table& t);
// Whether rows of `t` noted by another tool than this program (a plain SQLite tool, which may
// write without recursive triggers) wait to be indexed.
bool writtenByOthers(const Connection& c, const schema::Table& t);
// Indexes the noted rows of `t`'s indexes (with `column`, only of that column's index), in a
// transaction of its own for each, when at most kWindowRows wait; an index with more waiting
// is set aside for this run. Never waits for another program's write lock: when the file is
// locked, the rows stay noted. An error of the index puts it in doubt (see above) instead of
// reaching the caller.
void catchUp(const Connection& c, const schema::Table& t, const QString& column = {});
// The same inside the caller's open transaction, for what this connection noted in it (the
// outermost transaction calls it just before its commit): the rows it wrote itself, and those
// of other writers while they are few; a failure undoes only the index's part and puts it in
// doubt.
void catchUpBeforeCommit(const Connection& c);
// At the start: brings the index `ts` up to its queue in slices (each a statement, so the
// caller's ticker keeps its window painted) when that is quicker than building it anew (the
// queue holds at most about an eighth of the table), in a transaction of its own. False when
// the index is to be built anew instead (a long queue, an error of the index).
bool catchUpAtStart(const Connection& c, const schema::Table& t, const schema::TextSearch& ts);
// Whether rows wait in the queue of `ts`.
bool queued(const Connection& c, const schema::TextSearch& ts);

// ---- merging in steps of its own ----
// FTS5 writes each commit's pairs as a new segment of the index, and merges segments to keep
// their number small. Left to itself ('automerge' 4) it merges some 64 pages for each level of
// segments inside the write that crosses each 64th page written: 0.1–0.3 s at 1,000,000 books
// in about one one-book save of a hundred. The program's indexes are made with 'automerge' 0
// (fill() merges as it fills and sets it to 0 before the commit; the start's check sets it
// again where a tool changed it): a save only adds its segment, and what the connection wrote
// is merged afterwards in steps of `kMergePages` pages, each its own short transaction, on a
// connection of its own to the same file on a thread of its own (the connection's merger),
// handed over between the events of the connection's thread (Connection::mergeIndexesWhenIdle).
// A step that ends the merge of a level also removes the pages of the segments merged (some
// 700 rows after a transaction of 20,000 books, a tenth of a second under load): the window's
// thread never waits for it. A transaction of this program about to begin on the file makes
// the merger give way (its step undone, taken again later), so a save waits for no step;
// another program's save waits for one step at most (the merger rests between steps as long
// as each took). Without the steps (a tool writing, a connection without an event loop, a
// database without a file) FTS5's crisis merge still bounds the segments: sixteen on a level
// are merged into one inside the write that adds the sixteenth.
//
// FTS5's 'automerge' while fill() runs (FTS5's own default).
constexpr int kFillAutomerge = 4;
// The pages a step writes at most (measured under load at 1,000,000 books: 0.2–0.4 ms for a
// step after a one-book save, 36 ms for the longest).
constexpr int kMergePages = 16;
// At the start's check of a sound index: sets its 'automerge' to 0 when the file says
// otherwise (a tool changed it), and lets its steps run. Never throws.
void keepMergesApart(const Connection& c, const schema::TextSearch& ts);
// Lets the steps run over every index of the file on this connection (another connection of
// the program wrote rows to them: an import's worker).
void mergeLater(const Connection& c);
// Whether an index this connection wrote, filled or checked at the start waits for its steps,
// or its merger is still at work.
bool mergeWaiting(const Connection& c);
// Hands what waits on `c` to its merger, which runs the steps until nothing is left to merge
// (an index it cannot merge is left to the next start; a file locked by another program is
// tried again 200 ms later, at most 50 times until the next hand-over). Nothing for a database
// without a file or one that cannot be written.
void mergeBeside(const Connection& c);
// `c` is about to begin a transaction: every merger of its file in this program stops its step
// (undone; the step is taken again later) and `c` goes first. Returns at once when no merger
// is in a step; never more than a second.
void makeWayFor(const Connection& c);
// Ends the merger of the connection of handle `h` (its step undone, its connection closed): at
// the connection's close.
void endMerging(sqlite3* h);

// Whether the file has this index as this program makes it (learnt again when the file's
// schema changed), this connection can use it, and nothing put it in doubt.
bool usable(const Connection& c, const schema::Table& t, const schema::TextSearch& ts);

// Whether an index of the file was put in doubt during this run (its searches use the plain
// test until it is built again).
bool inDoubt(const Connection& c, const schema::TextSearch& ts);

// The rows of `t` whose `column` holds `text` (the rows of query::contains), through the
// index; empty when the table has no usable index of that column here, `text` is empty, or
// the plain scan costs less (a part so many rows hold that looking each up costs more than
// testing every row; told from a sample of the index's copy of the column spread over its rows,
// whatever its keys, and from the costs of both ways measured on this file by the connection's
// first searches of the index, which also keep a few keys in tables of the connection's own).
query::SqlCondition contains(const Connection& c, const schema::Table& t, const QString& column, const QString& text);

}  // namespace textsearchstore
