#pragma once
// What the substring indexes' store tells their merging in steps (TextSearchStore.h: the
// functions under "merging in steps of its own", made in TextSearchMerge.cpp).

#include <QString>

#include "core/Db.h"
#include "core/Schema.h"

struct sqlite3;

namespace textsearchstore::merging {

// The statement that sets FTS5's own merging as it writes: `pages` other than 0 merges about
// that many pages of segments for each level at every 64th page written, inside the write that
// crosses the mark; 0 leaves the merging to mergeStep().
QString automergeSql(const schema::TextSearch& ts, int pages);
// The index `index` got rows or segments on this connection: its steps are to run.
void waitsFor(const Connection& c, const QString& index);
// Forgets what waited on a handle (opened anew).
void forget(sqlite3* h);

}  // namespace textsearchstore::merging
