/*
 * Opens DataSets on the ISBN look-up's two tables, each filtered by a bound ISBN and ordered by
 * ID.
 */
#include "exchange/storage/LookupStore.h"

#include "core/DataSet.h"

namespace lookupstore {

void openSameIsbnTitles(DataSet& ds, const QString& isbn) {
    ds.openTable(QStringLiteral("书籍资料"),
                 QStringLiteral("[ID] in (select min([ID]) from [书籍资料] where [标准ISBN]=? group by [书籍名称],[当前本数])"),
                 {isbn}, QStringLiteral("[ID]"));
}

void openPrecatalogued(DataSet& ds, const QString& isbn) {
    ds.openTable(QStringLiteral("书籍预编"), QStringLiteral("[标准ISBN]=?"), {isbn}, QStringLiteral("[ID]"));
}

}  // namespace lookupstore
