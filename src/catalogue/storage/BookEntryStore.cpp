/*
 * Reads and writes 书籍资料 and its lookup tables for the book entry window. openNew and the openSame*
 * functions fill a DataSet, and the lookups return the first matching row or nothing. insertCopy
 * builds one insert-select from column names that are checked against the schema, so no name from
 * the caller reaches SQL unchecked.
 */
#include "catalogue/storage/BookEntryStore.h"

#include <QSqlQuery>

#include "core/DataSet.h"
#include "core/Schema.h"

namespace bookentrystore {

namespace {
const QString kBooks = QStringLiteral("书籍资料");

// Resolves a name through the schema and returns the schema's own spelling quoted by the dialect;
// an unknown name throws before any SQL is built.
QString column(const QString& name) {
    const schema::Column* col = schema::findTable(kBooks)->column(name);
    if (!col) throw DbError(QStringLiteral("书籍资料没有此列：") + name);
    return Dialect::ident(col->name);
}
}  // namespace

void openNew(DataSet& ds, const Day& today) {
    ds.openEmpty(kBooks);
    ds.append();
    ds.setValue(QStringLiteral("入库时间"), QVariant::fromValue(today));
    ds.setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    ds.setValue(QStringLiteral("藏书总量"), 1);
    ds.setValue(QStringLiteral("馆内剩余"), 1);
}

std::optional<Publisher> publisherByKey(const Connection& c, const QString& key) {
    const auto found = c.rows(c.dialect().selectTop(1, QStringLiteral("[出版社名称],[出版地] from [出版社] where [ISBN]=? order by [ID]")),
                              {key});
    if (found.isEmpty()) return std::nullopt;
    return Publisher{asText(found[0][0]), asText(found[0][1])};
}

std::optional<ClassName> classByCode(const Connection& c, const QString& code) {
    auto found = c.rows(c.dialect().selectTop(1, QStringLiteral("[分类号],[分类名称] from [图书类型] where [分类号]=? order by [ID]")),
                        {code});
    // ztfl is asked only when 图书类型 has no such 分类号, and that query has no ordering.
    if (found.isEmpty())
        found = c.rows(c.dialect().selectTop(1, QStringLiteral("[ztcode],[ztname] from [ztfl] where [ztcode]=?")), {code});
    if (found.isEmpty()) return std::nullopt;
    return ClassName{asText(found[0][0]), asText(found[0][1])};
}

void openSameIsbn(DataSet& ds, const QString& isbn) { ds.openTable(kBooks, QStringLiteral("[标准ISBN]=?"), {isbn}, QStringLiteral("[书籍编号]")); }
void openSameTitle(DataSet& ds, const QString& title) { ds.openTable(kBooks, QStringLiteral("[书籍名称]=?"), {title}, QStringLiteral("[书籍编号]")); }
void openByNumber(DataSet& ds, const QString& number) { ds.openTable(kBooks, QStringLiteral("[书籍编号]=?"), {number}, QStringLiteral("[书籍编号]")); }

bool numberTaken(const Connection& c, const QString& number, qint64 exceptId) {
    // A found row yields a valid value and no row yields an invalid one, which gives false.
    return c.scalar(c.dialect().selectTop(1, QStringLiteral("[ID] from [书籍资料] where [书籍编号]=? and [ID]<>?")), {number, exceptId}).isValid();
}

qint64 insertCopy(const Connection& c, qint64 sourceId, const QStringList& copied, const QVariantMap& values) {
    QStringList cols, picks;
    Params params;
    // Columns, placeholders and parameters grow together in one loop, so each value stays aligned
    // with its column whatever the map's order.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << column(it.key());
        picks << QStringLiteral("?");
        params << it.value();
    }
    for (const QString& name : copied) {
        // A column that is both copied and given takes the given value.
        if (values.contains(name)) continue;
        cols << column(name);
        picks << column(name);
    }
    // sourceId comes last to match the where clause's ?. For example, values {书籍编号: "B2"} and
    // copied [书籍名称] give (书籍编号,书籍名称) select ?,[书籍名称] with params B2, sourceId.
    params << sourceId;
    QSqlQuery q = c.query(QStringLiteral("insert into [书籍资料] (%1) select %2 from [书籍资料] where [ID]=?")
                              .arg(cols.join(QLatin1Char(',')), picks.join(QLatin1Char(','))),
                          params);
    // No row copied: the first book is gone (another workstation deleted it meanwhile).
    if (q.numRowsAffected() != 1) throw DbError(QStringLiteral("要复制的书籍已经不存在！"));
    QVariant id = q.lastInsertId();
    // When the driver gives no insert id, SQL Server is asked for scope_identity on the same
    // connection.
    if (!id.isValid() && c.dialect().isSqlServer()) id = c.scalar(QStringLiteral("select scope_identity()"));
    if (!id.isValid()) throw DbError(QStringLiteral("新书籍的编号没有取到！"));
    return id.toLongLong();
}

}  // namespace bookentrystore
