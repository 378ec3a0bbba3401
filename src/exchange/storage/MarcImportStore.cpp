/*
 * Reads and renumbers the MARC field maps, counts each class's titles, and checks whether a title
 * already exists in 书籍资料. readMap and renumber accept only the two map tables that titleColumnOf
 * knows, so an unknown name throws before any SQL is built from it. titlesByClass counts the
 * titles of every class in one grouped query. TitleProbe builds and prepares its statement once in
 * the constructor. Each exists call then binds the class and the title values to that same
 * prepared query.
 */
#include "exchange/storage/MarcImportStore.h"

#include <QSqlError>

#include "core/Money.h"
#include "core/Schema.h"
#include "core/rules/TitleColumns.h"

namespace marcimportstore {

namespace {

// The map tables and the column that holds each one's preview titles.
QString titleColumnOf(const QString& mapTable) {
    if (mapTable == QStringLiteral("marc")) return QStringLiteral("图书字段");
    if (mapTable == QStringLiteral("marcqk")) return QStringLiteral("期刊字段");
    // Any other name throws, so a map table name reaches the SQL text only when it is one of the
    // two above.
    throw DbError(QStringLiteral("没有Marc字段对照表【%1】").arg(mapTable));
}

}  // namespace

QVector<MapRow> readMap(const Connection& c, const QString& mapTable) {
    const QString title = titleColumnOf(mapTable);
    QVector<MapRow> out;
    // The column order here fixes the indices r[0] to r[5] read below; the title column differs
    // per map and is spliced in as an identifier.
    const QString sql = QStringLiteral("select [序号],[marc字段],[标识],%1,[列宽],[导入数据库字段] from %2 order by [序号]")
                            .arg(Dialect::ident(title), Dialect::ident(mapTable));
    for (const Row& r : c.rows(sql)) {
        MapRow m;
        m.order = r[0].toInt();
        m.tag = asText(r[1]).trimmed();
        m.code = asText(r[2]).trimmed();
        m.title = asText(r[3]);
        m.width = r[4].toInt();
        m.target = asText(r[5]).trimmed();
        out << m;
    }
    return out;
}

void renumber(const Connection& c, const QString& mapTable) {
    // Called only for its check: an unknown map table throws before the transaction opens.
    titleColumnOf(mapTable);
    const QString table = Dialect::ident(mapTable);
    Transaction tx(c);
    const QVector<Row> keys = c.rows(QStringLiteral("select [序号] from %1 order by [序号]").arg(table));
    const QString sql = QStringLiteral("update %1 set [导入标识]=? where [序号]=?").arg(table);
    // Gaps in 序号 are not kept: rows with 序号 3, 7 and 12 get 导入标识 0, 1 and 2.
    for (int i = 0; i < keys.size(); ++i) c.exec(sql, {i, keys[i][0]});
    tx.commit();
}

QHash<QString, int> titlesByClass(const Connection& c, const QString& kindColumns) {
    QHash<QString, int> out;
    // The inner query yields one row per distinct combination of title columns and class; the
    // outer one counts those rows per class, so a class whose books fall into two title groups
    // maps to 2.
    const QString sql = QStringLiteral("select [中图分类],count(*) from (select [中图分类] from [书籍资料] group by %1,[中图分类]) t "
                                       "group by [中图分类]")
                            .arg(kindcolumns::groupBy(kindColumns));
    for (const Row& r : c.rows(sql))
        if (!r[0].isNull()) out.insert(r[0].toString(), r[1].toInt());
    return out;
}

TitleProbe::TitleProbe(const Connection& c, const QStringList& titleColumns) : c_(c), query_(c.db()) {
    const schema::Table* books = schema::findTable(QStringLiteral("书籍资料"));
    const bool sqlite = c.dialect().isSqlite();
    // The SQLite term uses its placeholder once; the other term repeats it, so each value is bound
    // twice there.
    binds_ = sqlite ? 1 : 2;
    QStringList terms{QStringLiteral("[中图分类]=?")};
    for (const QString& name : titleColumns) {
        const schema::Column* col = books->column(name);
        if (!col) throw DbError(QStringLiteral("数据表【书籍资料】没有字段【%1】").arg(name));
        columns_ << col->name;
        const QString id = Dialect::ident(col->name);
        // A value the row leaves empty is stored as the column's default.
        const QString value = col->defaultValue.isEmpty() ? QStringLiteral("?") : QStringLiteral("coalesce(?,%1)").arg(col->defaultValue);
        // Equal values, two empty ones (NULL) included, make one title, as GROUP BY has it.
        terms << (sqlite ? QStringLiteral("%1 IS %2").arg(id, value)
                         : QStringLiteral("(%1=%2 or (%1 is null and %2 is null))").arg(id, value));
    }
    // Only whether a row exists matters, so at most one row is asked for.
    sql_ = c.dialect().selectTop(1, QStringLiteral("1 from [书籍资料] where ") + terms.join(QStringLiteral(" and ")));
    query_.setForwardOnly(true);
    c.prepare(query_, sql_);
}

bool TitleProbe::exists(const QString& cls, const QVariantList& values) {
    int at = 0;
    // Parameters are bound in the order the terms were built: the class first, then each title
    // column's binds_ copies, in titleColumns order.
    query_.bindValue(at++, cls);
    for (const QVariant& v : values) {
        // Money values are bound in the dialect's database form, so they compare like the stored
        // column.
        const QVariant bound = isMoney(v) ? v.value<Money>().toDb(c_.dialect()) : v;
        for (int i = 0; i < binds_; ++i) query_.bindValue(at++, bound);
    }
    if (!query_.exec()) throw DbError::fromDriver(query_.lastError(), sql_, c_.dialect().isSqlServer());
    const bool found = query_.next();
    // The result is released after each call, so the prepared query can run again for the next
    // record.
    query_.finish();
    return found;
}

}  // namespace marcimportstore
