#pragma once
// Statements on 书籍预编 (pre-catalogued book records) beyond the rows the editor edits: the
// selection marks and the batch conversion of ISBNs. Every value is bound.

#include <QString>
#include <QVector>

#include "core/Db.h"
#include "core/rules/QueryCondition.h"

namespace precataloguestore {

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
