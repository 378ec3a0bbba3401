#pragma once
// The nine dictionary tables (one value column named like the table) and the web bulletin
// board: the values the entry windows offer in their drop-down lists.

#include <QStringList>

class Connection;

namespace dictionarystore {

// The values of a dictionary in table order, NULLs left out. Throws DbError for a name that
// is not one of the nine dictionaries, or a database error.
QStringList values(const Connection& c, const QString& dictionary);

}  // namespace dictionarystore
