#include "catalogue/storage/PublisherStore.h"

#include "core/DataSet.h"

namespace publisherstore {

namespace {
const QString kTable = QStringLiteral("出版社");
const QString kOrder = QStringLiteral("[ISBN]");
}  // namespace

void openAll(DataSet& ds) { ds.openTable(kTable, {}, {}, kOrder); }

void openMatching(DataSet& ds, SearchBy by, const QString& text) {
    const QString where = by == SearchBy::Isbn ? QStringLiteral("[ISBN] like ?") : QStringLiteral("[出版社名称] like ?");
    ds.openTable(kTable, where, {QLatin1Char('%') + text + QLatin1Char('%')}, kOrder);
}

}  // namespace publisherstore
