/*
 * Builds the masterdb search for one criterion. The column name comes only from the fixed switch
 * below, and the text is always bound: either compared exactly or passed to query::contains when
 * fuzzy.
 */
#include "exchange/storage/ReferenceStore.h"

#include "core/DataSet.h"
#include "core/rules/QueryCondition.h"

namespace referencestore {

namespace {

QString column(Criterion c) {
    switch (c) {
    case Criterion::BarCode: return QStringLiteral("BarCode");
    case Criterion::TitleFirst: return QStringLiteral("TitleFirst");
    case Criterion::Title: return QStringLiteral("Title");
    case Criterion::Isbn: return QStringLiteral("ISBN");
    }
    // Reached only by a value outside the enum, and falls back to BarCode.
    return QStringLiteral("BarCode");
}

}  // namespace

void openBooks(DataSet& ds, Criterion c, const QString& text, bool fuzzy) {
    const QString col = QStringLiteral("[") + column(c) + QStringLiteral("]");
    const query::SqlCondition where = fuzzy ? query::contains(col, text) : query::SqlCondition{col + QStringLiteral("=?"), {text}};
    ds.open(QStringLiteral("select * from [masterdb] where ") + where.sql, where.params);
}

}  // namespace referencestore
