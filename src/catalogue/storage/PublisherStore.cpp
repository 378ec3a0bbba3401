/*
 * Opens a dataset on 出版社 ordered by ISBN, either on every row or on the rows whose ISBN or 出版社名称
 * contains the typed text; both share the table name and order.
 */
#include "catalogue/storage/PublisherStore.h"

#include "core/DataSet.h"
#include "core/rules/QueryCondition.h"

namespace publisherstore {

namespace {
const QString kTable = QStringLiteral("出版社");
const QString kOrder = QStringLiteral("[ISBN]");
}  // namespace

void openAll(DataSet& ds) { ds.openTable(kTable, {}, {}, kOrder); }

void openMatching(DataSet& ds, SearchBy by, const QString& text) {
    const query::SqlCondition where =
        query::contains(by == SearchBy::Isbn ? QStringLiteral("[ISBN]") : QStringLiteral("[出版社名称]"), text);
    ds.openTable(kTable, where.sql, where.params, kOrder);
}

}  // namespace publisherstore
