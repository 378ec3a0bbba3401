/*
 * Builds a select of the distinct values of one field's column, ordered, with both the column and
 * the table quoted by Dialect::ident, and opens a DataSet on it when the condition builder offers
 * a value list for that field.
 */
#include "core/storage/ValueListStore.h"

#include "core/DataSet.h"
#include "core/Dialect.h"
#include "core/rules/QueryCondition.h"

namespace valueliststore {

QString sql(const ConditionBuilder& b, const Field& f) {
    if (!b.offersValueList(f)) return {};
    const QString col = Dialect::ident(f.column);
    return QStringLiteral("select distinct %1 from %2 order by %1").arg(col, Dialect::ident(f.table));
}

bool open(DataSet& ds, const Connection& c, const ConditionBuilder& b, const Field& f) {
    // Closed first, so a field that offers no list leaves the data set closed rather than showing
    // an earlier list.
    ds.close();
    const QString select = sql(b, f);
    if (select.isEmpty()) return false;
    ds.setConnection(&c);
    ds.open(select);
    return true;
}

}  // namespace valueliststore
