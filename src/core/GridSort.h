#pragma once
// The order of a grid's statement after a title click, as text: the statement that reads the
// same rows in the order the grid shows them.

#include <QString>
#include <QStringList>

namespace gridsort {

// `sql` with its own trailing top-level ORDER BY replaced by "order by [field]" (+ " DESC"); a
// statement that keeps only its first rows (TOP, LIMIT) is wrapped, so the same rows come back.
// `field` must be one of `fields` (the fields of the open result); otherwise returns an empty
// text and the caller keeps its rows.
QString orderedSql(const QString& sql, const QString& field, bool desc, const QStringList& fields);

// The position of the trailing top-level "order by" of `sql` (outside brackets, quotes and
// parentheses), or -1.
int trailingOrderBy(const QString& sql);

}  // namespace gridsort
