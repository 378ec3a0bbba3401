/*
 * Builds the import's two statements from the schema description and runs them for each row. The
 * constructor resolves the table and each column through schema. It prepares the insert, with a
 * coalesce to the column default where there is one, and, given a key column, a one-row existence
 * query. exists() and insert() bind and execute these statements, turning driver errors into
 * DbError with the statement text.
 */
#include "exchange/storage/ImportStore.h"

#include <QSqlError>

#include "core/Money.h"
#include "core/Schema.h"

namespace importstore {

namespace {

const schema::Column& checkedColumn(const schema::Table& t, const QString& name) {
    const schema::Column* col = t.column(name);
    // A column missing from the schema aborts the writer before anything is prepared, with a
    // message naming the table and column.
    if (!col) throw DbError(QStringLiteral("数据表【%1】没有字段【%2】").arg(t.name, name));
    return *col;
}

}  // namespace

RowWriter::RowWriter(const Connection& c, const QString& table, const QStringList& columns, const QString& keyColumn)
    : c_(c), insert_(c.db()), exists_(c.db()) {
    const schema::Table* t = schema::findTable(table);
    if (!t) throw DbError(QStringLiteral("没有数据表【%1】").arg(table));
    QStringList names, marks;
    for (const QString& name : columns) {
        const schema::Column& col = checkedColumn(*t, name);
        names << col.name;
        // An empty cell takes the column's default, as a column the workbook lacks does.
        marks << (col.defaultValue.isEmpty() ? QStringLiteral("?") : QStringLiteral("coalesce(?,%1)").arg(col.defaultValue));
    }
    // Values of insert() bind by position, so they must follow the order of `columns`.
    insertSql_ = QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(Dialect::ident(t->name), Dialect::identList(names), marks.join(QLatin1Char(',')));
    insert_.setForwardOnly(true);
    c.prepare(insert_, insertSql_);
    if (!keyColumn.isEmpty()) {
        const schema::Column& key = checkedColumn(*t, keyColumn);
        // The dialect supplies the top-1 form, so the query stops at the first matching row.
        existsSql_ = c.dialect().selectTop(1, QStringLiteral("1 from %1 where %2=?").arg(Dialect::ident(t->name), Dialect::ident(key.name)));
        exists_.setForwardOnly(true);
        c.prepare(exists_, existsSql_);
    }
}

bool RowWriter::exists(const QString& key) {
    exists_.bindValue(0, key);
    if (!exists_.exec()) throw DbError::fromDriver(exists_.lastError(), existsSql_, c_.dialect().isSqlServer());
    const bool found = exists_.next();
    // finish() releases the result so that the same prepared query can run for the next row.
    exists_.finish();
    return found;
}

void RowWriter::insert(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        insert_.bindValue(i, isMoney(values[i]) ? values[i].value<Money>().toDb(c_.dialect()) : values[i]);
    if (!insert_.exec()) throw DbError::fromDriver(insert_.lastError(), insertSql_, c_.dialect().isSqlServer());
}

}  // namespace importstore
