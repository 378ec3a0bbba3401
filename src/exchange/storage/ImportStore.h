#pragma once
// The statements of the workbook import: whether a number is already in the target table,
// and the insert of one row. Both are prepared once per run and executed per row; table and
// column names come only from the schema description, every value is bound.

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/Db.h"

namespace importstore {

// Gives the embedded database a larger page cache while it lives (64 MB; the many indexes of
// the book table make a bulk insert with the usual small cache spill page after page to the
// journal) and its temporary files in memory, and what it had afterwards. Nothing on SQL
// Server.
class BulkWriting {
public:
    explicit BulkWriting(const Connection& c);
    ~BulkWriting();
    BulkWriting(const BulkWriting&) = delete;
    BulkWriting& operator=(const BulkWriting&) = delete;

private:
    const Connection& c_;
    QVariant previous_;
    QVariant previousTemp_;
};

class RowWriter {
public:
    // Rows of `table` with values for `columns` (in that order); `keyColumn` (may be empty)
    // is the column exists() looks in. Throws DbError for a name the schema does not know.
    RowWriter(const Connection& c, const QString& table, const QStringList& columns, const QString& keyColumn = {});

    // Whether a row of the table has `key` in the key column (compared as the column does:
    // numbers without regard to letter case).
    bool exists(const QString& key);
    // Writes one row. A null value leaves the column to its default, or to no value when it
    // has none. Throws DbError.
    void insert(const QVariantList& values);

private:
    const Connection& c_;
    QSqlQuery insert_;
    QSqlQuery exists_;
    QString insertSql_;
    QString existsSql_;
};

}  // namespace importstore
