#pragma once
// Statements on 书籍预编 (pre-catalogued book records) beyond the rows the editor edits: the
// selection marks and the batch conversion of ISBNs. Every value is bound.

#include <QString>
#include <QVector>

#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace precataloguestore {

// Opens `ds` on the rows of `where` (empty: every row), every column, ordered by 标准ISBN; the
// dataset posts to 书籍预编. Throws DbError.
void open(DataSet& ds, const query::SqlCondition& where);

// The rows whose 标准ISBN (`byIsbn`) or 书籍名称 is `text`, or holds it with `fuzzy`.
query::SqlCondition search(bool byIsbn, const QString& text, bool fuzzy);

// The marked rows.
query::SqlCondition marked(const Dialect& d);

void markAll(const Connection& c);
void unmarkAll(const Connection& c);
// Deletes the marked rows; returns how many.
int removeMarked(const Connection& c);

struct Isbn {
    int id = 0;
    QString isbn;
};
// ID and 标准ISBN of every row, by ID.
QVector<Isbn> isbns(const Connection& c);
void setIsbn(const Connection& c, int id, const QString& isbn);

}  // namespace precataloguestore
