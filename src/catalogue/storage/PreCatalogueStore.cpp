/*
 * Runs the statements on 书籍预编 that go beyond row editing. It opens a dataset ordered by 标准ISBN,
 * builds exact or contains-style search conditions, and sets, clears or deletes by the 选中 mark. It
 * also reads every row's ISBN by ID and writes one back. Mark values are dialect literals written
 * into the SQL; search text, ISBNs and IDs are bound.
 */
#include "catalogue/storage/PreCatalogueStore.h"

#include "core/DataSet.h"

namespace precataloguestore {

void open(DataSet& ds, const query::SqlCondition& where) {
    ds.openTable(QStringLiteral("书籍预编"), where.sql, where.params, QStringLiteral("[标准ISBN]"));
}

query::SqlCondition search(bool byIsbn, const QString& text, bool fuzzy) {
    const QString column = byIsbn ? QStringLiteral("[标准ISBN]") : QStringLiteral("[书籍名称]");
    // Fuzzy search delegates to query::contains; otherwise the text must equal the column exactly.
    if (fuzzy) return query::contains(column, text);
    return {column + QStringLiteral("=?"), {text}};
}

query::SqlCondition marked(const Dialect& d) { return {QStringLiteral("[选中]=") + d.boolLiteral(true), {}}; }

void markAll(const Connection& c) {
    c.exec(QStringLiteral("update [书籍预编] set [选中]=") + c.dialect().boolLiteral(true));
}

void unmarkAll(const Connection& c) {
    // Only rows that are marked now are rewritten; unmarked rows are left untouched.
    c.exec(QStringLiteral("update [书籍预编] set [选中]=%1 where [选中]=%2")
               .arg(c.dialect().boolLiteral(false), c.dialect().boolLiteral(true)));
}

int removeMarked(const Connection& c) {
    // The return value is exec's count of deleted rows.
    return c.exec(QStringLiteral("delete from [书籍预编] where [选中]=") + c.dialect().boolLiteral(true));
}

QVector<Isbn> isbns(const Connection& c) {
    QVector<Isbn> out;
    // Ordering by ID gives a caller converting ISBNs a stable walk that matches setIsbn's key.
    for (const Row& r : c.rows(QStringLiteral("select [ID],[标准ISBN] from [书籍预编] order by [ID]")))
        out.push_back({r[0].toInt(), asText(r[1])});
    return out;
}

void setIsbn(const Connection& c, int id, const QString& isbn) {
    c.exec(QStringLiteral("update [书籍预编] set [标准ISBN]=? where [ID]=?"), {isbn, id});
}

}  // namespace precataloguestore
