/*
 * Lists the values of one dictionary table, refusing any name that is not one of the schema's
 * dictionary tables.
 */
#include "core/storage/DictionaryStore.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Schema.h"

namespace dictionarystore {

QStringList values(const Connection& c, const QString& dictionary) {
    const QStringList& dicts = schema::dictionaryTables();
    const int i = dicts.indexOf(dictionary);
    if (i < 0) throw DbError(QStringLiteral("不是字典表：") + dictionary);
    // The name comes from the schema's list, and the table's single column bears the same name as
    // the table.
    const QString name = Dialect::ident(dicts[i]);
    QStringList out;
    for (const auto& r : c.rows(QStringLiteral("select %1 from %1").arg(name))) {
        // Rows holding null are left out of the list.
        if (r[0].isNull()) continue;
        out << asText(r[0]);
    }
    return out;
}

}  // namespace dictionarystore
