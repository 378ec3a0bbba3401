/*
 * Runs the book list's commands over 书籍资料. Each write batch runs inside its own Transaction, which
 * commits only after the work and its change announcement. The marked test comes from
 * ItemListStore, so marks are read where the list keeps them. Progress callbacks receive the rows
 * done and the rows in total. bookfindstore builds the query window's select from the schema's
 * column list.
 */
#include "catalogue/storage/BookCommandStore.h"

#include <stdexcept>

#include "catalogue/storage/ItemListStore.h"
#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Schema.h"
#include "core/rules/TextRoutines.h"

namespace bookcommandstore {

namespace {

// The test of a marked book.
QString marked(const Connection& c) { return itemliststore::marked(c, itemliststore::books()).sql; }

// Books of the table changed, not known one by one (a mark, a batch over the table).
void announceChanged(const Connection& c, int rows) {
    if (rows > 0) changes::announce(c, changes::Kind::Book, changes::Action::Changed);
}

}  // namespace

QVector<QPair<QString, QString>> markedBooks(const Connection& c) {
    QVector<QPair<QString, QString>> out;
    for (const Row& r : c.rows(QStringLiteral("select [书籍编号],[书籍名称] from [书籍资料] where %1 order by [书籍编号]").arg(marked(c))))
        out.append({r.value(0).toString(), r.value(1).toString()});
    return out;
}

int withdrawMarked(const Connection& c, const withdrawalstore::Note& note, const std::function<void(int, int)>& step) {
    Transaction tx(c);
    // The keys are read inside the transaction, so the set that is moved is the same set counted
    // for step's total.
    const QVector<int> ids = itemliststore::markedKeys(c, itemliststore::books());
    const int moved = withdrawalstore::withdrawAll(c, ids, note, [&](int done) {
        if (step) step(done, int(ids.size()));
    });
    tx.commit();
    return moved;
}

int fillPinyin(const Connection& c, const std::function<void(int, int)>& step) {
    Transaction tx(c);
    const QVector<Row> rows = c.rows(QStringLiteral("select [ID],[书籍名称] from [书籍资料] order by [书籍编号]"));
    int changed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QString title = rows[i].value(1).toString().trimmed();
        if (!title.isEmpty())
            changed += c.exec(QStringLiteral("update [书籍资料] set [拼音]=? where [ID]=?"), {PinyinInitials(title), rows[i].value(0)});
        // step runs for every row read, whether its title was skipped or not, so done reaches the
        // row count.
        if (step) step(i + 1, int(rows.size()));
    }
    announceChanged(c, changed);
    tx.commit();
    return changed;
}

IsbnBatch isbnsTo13(const Connection& c, const std::function<void(int, int)>& step) {
    Transaction tx(c);
    const QVector<Row> rows = c.rows(QStringLiteral("select [ID],[标准ISBN] from [书籍资料] order by [ID]"));
    IsbnBatch b;
    for (int i = 0; i < rows.size(); ++i) {
        const QString isbn = rows[i].value(1).toString();
        if (isbn.contains(QLatin1Char('-'))) {
            try {
                const QString ean = IsbnToEan13(isbn);
                // An ISBN whose 13-digit form equals the stored value is not written, so changed
                // counts only real rewrites.
                if (ean != isbn)
                    b.changed += c.exec(QStringLiteral("update [书籍资料] set [标准ISBN]=? where [ID]=?"), {ean, rows[i].value(0)});
            } catch (const std::invalid_argument&) {
                // A value that IsbnToEan13 rejects goes to unconvertible, and the batch carries on
                // with the next row.
                b.unconvertible << isbn;
            }
        }
        if (step) step(i + 1, int(rows.size()));
    }
    announceChanged(c, b.changed);
    tx.commit();
    return b;
}

QByteArray cover(const Connection& c, int id) {
    // A missing row and an empty picture both come back as an empty array.
    return c.scalar(QStringLiteral("select [bookimage] from [书籍资料] where [ID]=?"), {id}).toByteArray();
}

}  // namespace bookcommandstore

namespace bookfindstore {

void open(DataSet& ds, const query::SqlCondition& where, bool byNumber) {
    QStringList select;
    for (const QString& col : schema::findTable(QStringLiteral("书籍资料"))->columnNames())
        if (col != QStringLiteral("bookimage")) select << Dialect::ident(col);
    ds.setTable(QStringLiteral("书籍资料"));
    // With an empty condition no where clause is written, and where.params are still passed.
    ds.open(QStringLiteral("select %1 from [书籍资料]%2%3")
                .arg(select.join(QLatin1Char(',')), where.isEmpty() ? QString() : QStringLiteral(" where ") + where.sql,
                     byNumber ? QStringLiteral(" order by [书籍编号]") : QString()),
            where.params);
}

// The day is a bound value, not text in the SQL.
query::SqlCondition receivedOn(const Day& day) { return {QStringLiteral("[入库时间]=?"), {QVariant::fromValue(day)}}; }

}  // namespace bookfindstore
