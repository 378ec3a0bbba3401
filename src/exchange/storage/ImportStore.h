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
