#pragma once
// What the substring indexes' store and their choice between the index and the plain scan
// share (TextSearchStore.h: contains() takes the plain scan where it costs less, as
// TextSearchChoice.cpp tells).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/Db.h"
#include "core/Schema.h"

struct sqlite3;

namespace textsearchstore {

namespace parts {  // made in TextSearchStore.cpp

// The table of the index's own copy of the text.
QString copyName(const schema::TextSearch& ts);
// A text's characters as LIKE reads them, each as its code (as a token of the index holds it).
QByteArray codesOf(const char* text, int size);
QByteArray codesOf(const QString& text);
// The pairs of characters of a part, each once (none for one character).
QStringList pairsOf(const QString& text);
// An index holding the table's key and `columns` (with `keyFirst`, led by the key), as
// " INDEXED BY …"; empty where the table has none.
QString indexHolding(const schema::Table& t, const QStringList& columns, bool keyFirst);
// The index led by the table's key with the fewest columns, as " INDEXED BY …"; empty (the
// table itself) where the table has none.
QString narrowestLedByKey(const schema::Table& t);

}  // namespace parts

namespace choice {  // made in TextSearchChoice.cpp

// Whether the plain test finds the rows of `t` whose column of `ts` holds `text` sooner than
// the index does (TextSearchChoice.cpp tells how). Throws DbError when the index's copy of the
// text cannot be read.
bool scanIsQuicker(const Connection& c, const schema::Table& t, const schema::TextSearch& ts, const QString& text);
// Forgets what was measured on a handle (opened anew).
void forget(sqlite3* h);

}  // namespace choice

}  // namespace textsearchstore
