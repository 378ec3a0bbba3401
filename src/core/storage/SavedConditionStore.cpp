/*
 * Reads and adds rows of 查询条件, keyed by the list of table names plus the condition name. exists()
 * lets a caller ask before save(), which inserts without checking.
 */
#include "core/storage/SavedConditionStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"

namespace savedconditionstore {

void open(DataSet& ds, const QString& tableNames) {
    ds.openTable(QStringLiteral("查询条件"), QStringLiteral("[表名称]=?"), {tableNames}, QStringLiteral("[条件名称]"));
}

bool exists(const Connection& c, const QString& tableNames, const QString& name) {
    // Counts the matches instead of fetching a row: any count above 0 means the name is taken for
    // these tables.
    return c.scalar(QStringLiteral("select count(*) from [查询条件] where [条件名称]=? and [表名称]=?"),
                    {name, tableNames})
               .toInt() > 0;
}

void save(const Connection& c, const QString& tableNames, const QString& name, const QString& content) {
    changes::write(c, QStringLiteral("insert into [查询条件]([表名称],[条件名称],[条件内容]) values(?,?,?)"),
           {tableNames, name, content});
}

}  // namespace savedconditionstore
