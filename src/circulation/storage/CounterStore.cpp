/*
 * Builds and runs the counter's statements for the three item kinds, taking table and column names
 * from the ItemKind and binding every value. Every item read goes through readItems, whose select
 * list itemColumns lays out in the fixed positions readItems decodes by index; the lookups by
 * number, title, ISBN part, key or keys differ only in the where clause they pass. The loan steps
 * (insertLoan, countLending, takeCopy, countReaderLoans) write inside the caller's transaction and
 * announce what they changed through core/Changes, and the open* functions fill a DataSet for the
 * grids and the picker.
 */
#include "circulation/storage/CounterStore.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "catalogue/storage/ItemListStore.h"
#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

using counter::Item;
using counter::ItemKind;

namespace counterstore {

namespace {

QString id(const QString& name) { return Dialect::ident(name); }
QVariant bound(const Day& d) { return QVariant::fromValue(d); }

// A whole number read from a column; empty when the column holds none.
std::optional<int> countOf(const QVariant& v) {
    // Both null and invalid values give nothing; the text is trimmed before parsing, so " 7 "
    // gives 7 while "7本" or an empty text gives nothing.
    if (v.isNull() || !v.isValid()) return std::nullopt;
    bool ok = false;
    const int n = asText(v).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// The columns an Item is read from, in Item order; a column the kind lacks reads as NULL.
QString itemColumns(const ItemKind& k) {
    // A kind without the volume, secret or ISBN column gets the literal null in its place, so
    // every kind yields eleven columns at the positions readItems reads (0 ID through 10 ISBN).
    auto col = [](const QString& c) { return c.isEmpty() ? QStringLiteral("null") : id(c); };
    return QStringList{id(QStringLiteral("ID")), id(k.numberColumn), id(k.titleColumn), col(k.volumeColumn),
                       id(QStringLiteral("分类名称")), id(k.priceColumn), id(QStringLiteral("出版社名")),
                       col(k.secretColumn), id(QStringLiteral("在馆状态")), id(k.remainingColumn), col(k.isbnColumn)}
        .join(QLatin1Char(','));
}

// "[ID] in (…)" over `keys`, their values added to `params`.
QString keysIn(const QVector<qint64>& keys, Params& params) {
    QStringList marks;
    for (const qint64 key : keys) {
        marks << QStringLiteral("?");
        params << key;
    }
    // With no keys the list becomes "in (null)", which matches no row, so an empty key set yields
    // an empty result and not an empty "in ()".
    if (marks.isEmpty()) marks << QStringLiteral("null");
    return QStringLiteral("[ID] in (%1)").arg(marks.join(QLatin1Char(',')));
}

// Selects the itemColumns layout from the kind's item table under the caller's where clause and
// bound values, and decodes each row by position.
QVector<Item> readItems(const Connection& c, const ItemKind& k, const QString& where, const Params& params) {
    QVector<Item> out;
    QSqlQuery q = c.query(QStringLiteral("select ") + itemColumns(k) + QStringLiteral(" from ") + id(k.itemTable) +
                              QStringLiteral(" where ") + where,
                          params);
    while (q.next()) {
        Item it;
        it.id = q.value(0).toLongLong();
        it.number = asText(q.value(1));
        it.title = asText(q.value(2));
        it.volume = asText(q.value(3));
        it.className = asText(q.value(4));
        // A NULL price leaves the Item's price at its default instead of reading an amount.
        if (!q.value(5).isNull()) it.price = Money::fromDb(q.value(5), c.dialect());
        it.publisher = asText(q.value(6));
        it.secret = asText(q.value(7));
        it.state = asText(q.value(8));
        // The remaining count goes through countOf, so a NULL or non-numeric value in the
        // remaining column reads as no count.
        it.remaining = countOf(q.value(9));
        it.isbn = asText(q.value(10));
        out << it;
    }
    return out;
}

// An invalid result from scalar is taken as no row and gives nothing; any other value is returned
// as text.
std::optional<QString> firstText(const Connection& c, const QString& sql, const Params& params) {
    const QVariant v = c.scalar(sql, params);
    if (!v.isValid()) return std::nullopt;
    return asText(v);
}

// The catalogue list of the kind's items (its ISBN/ISSN column, its narrow index).
const itemliststore::ListTable& listOf(const ItemKind& k) {
    // Periodicals are recognised by their table name; every other kind uses the books list.
    return k.itemTable == itemliststore::periodicals().table ? itemliststore::periodicals() : itemliststore::books();
}

}  // namespace

std::optional<counter::Reader> reader(const Connection& c, const QString& number) {
    const auto rows = c.rows(QStringLiteral("select [读者编号],[读者姓名],[读者性别],[读者类型],[身份证号],[读者状态],"
                                            "[无限制],[截止日期],[Image],[押金金额] from [读者资料] where [读者编号]=?"),
                             {number});
    // No row gives nothing; when rows come back, only the first is read.
    if (rows.isEmpty()) return std::nullopt;
    const Row& r = rows.first();
    counter::Reader out;
    out.number = asText(r[0]);
    out.name = asText(r[1]);
    out.sex = asText(r[2]);
    out.type = asText(r[3]);
    out.idNumber = asText(r[4]);
    out.status = asText(r[5]);
    out.unlimited = asText(r[6]);
    out.expiry = Day::fromDb(r[7]);
    out.photo = r[8].toByteArray();
    out.deposit = Money::fromDb(r[9], c.dialect());
    return out;
}

std::optional<QString> readerNumberByName(const Connection& c, const QString& name) {
    // Ordered by number, so among readers sharing a name the one whose number sorts first is
    // returned.
    return firstText(c, QStringLiteral("select [读者编号] from [读者资料] where [读者姓名]=? order by [读者编号]"), {name});
}


QStringList readerNames(const Connection& c) {
    QStringList out;
    QSqlQuery q = c.query(QStringLiteral("select [读者姓名] from [读者资料] order by [读者姓名]"));
    while (q.next()) out << asText(q.value(0));
    return out;
}

std::optional<counter::ReaderType> readerType(const Connection& c, const ItemKind& k, const QString& name) {
    if (k.limitColumn.isEmpty()) {
        // A kind without type limits reads nothing but whether the type exists.
        if (!c.scalar(QStringLiteral("select 1 from [读者类型] where [类型名称]=?"), {name}).isValid()) return std::nullopt;
        return counter::ReaderType{};
    }
    const auto rows = c.rows(QStringLiteral("select [无限制],%1,%2,%3,%4,%5,%6 from [读者类型] where [类型名称]=?")
                                 .arg(id(k.limitColumn), id(k.daysColumn), id(k.renewalsColumn), id(k.renewalDaysColumn),
                                      id(k.rentColumn), id(k.fineColumn)),
                             {name});
    if (rows.isEmpty()) return std::nullopt;
    const Row& r = rows.first();
    counter::ReaderType t;
    // Only the text 是 counts as unlimited; any other value, NULL included, is limited.
    t.unlimited = asText(r[0]) == QStringLiteral("是");
    // The limits go through countOf, so an empty limit stays unset instead of becoming 0.
    t.items = countOf(r[1]);
    t.days = countOf(r[2]);
    t.renewals = countOf(r[3]);
    t.renewalDays = countOf(r[4]);
    t.rentRate = Money::fromDb(r[5], c.dialect());
    t.fineRate = Money::fromDb(r[6], c.dialect());
    return t;
}

int openLoans(const Connection& c, const ItemKind& k, const QString& reader) {
    return c.scalar(QStringLiteral("select count(*) from %1 l inner join %2 i on i.[ID]=l.%3 where l.[读者索引]=?")
                        .arg(id(k.loanTable), id(k.itemTable), id(k.itemIndex)),
                    {reader})
        .toInt();
}

QVector<Item> itemsByNumber(const Connection& c, const ItemKind& k, const QString& number) {
    return readItems(c, k, id(k.numberColumn) + QStringLiteral("=?"), {number});
}

QVector<Item> itemsByColumn(const Connection& c, const ItemKind& k, const QString& column, const QString& value) {
    // A column is accepted only when it equals the title column, or equals a non-empty ISBN
    // column, since its name is put into the SQL text; anything else throws before querying.
    if (column != k.titleColumn && (column.isEmpty() || column != k.isbnColumn))
        throw DbError(QStringLiteral("不能按此列查找：") + column);
    return readItems(c, k, id(column) + QStringLiteral("=?"), {value});
}

QVector<qint64> itemKeysByIsbnPart(const Connection& c, const ItemKind& k, const QString& part, int limit) {
    if (k.isbnColumn.isEmpty()) return {};
    // The keys as the catalogue list finds them (the column's narrow index, never the wide
    // rows), only as many as asked for.
    const query::SqlCondition found = itemliststore::partSearch(c, listOf(k), k.isbnColumn, part);
    const Dialect& d = c.dialect();
    QVector<qint64> keys;
    // The search's key statement becomes a subquery, and the dialect's bound top clause cuts it to
    // `limit` rows, the limit bound together with the search's own values.
    for (const Row& r : c.rows(d.selectTopBound(QStringLiteral("k.[ID] from (%1) k").arg(found.keys)), d.withTop(limit, found.params)))
        keys << r.value(0).toLongLong();
    return keys;
}

QVector<Item> itemsByKeys(const Connection& c, const ItemKind& k, const QVector<qint64>& keys) {
    // No keys means no query at all.
    if (keys.isEmpty()) return {};
    Params params;
    return readItems(c, k, keysIn(keys, params) + QStringLiteral(" order by ") + id(k.numberColumn), params);
}

std::optional<Item> item(const Connection& c, const ItemKind& k, qint64 itemId) {
    const auto found = readItems(c, k, QStringLiteral("[ID]=?"), {itemId});
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

int returnedBefore(const Connection& c, const ItemKind& k, const QString& reader, qint64 itemId) {
    // Each row of the return table for this reader and item is one earlier return, so the count is
    // the number of times it came back.
    return c.scalar(QStringLiteral("select count(*) from %1 where [读者索引]=? and %2=?").arg(id(k.returnTable), id(k.itemIndex)),
                    {reader, itemId})
        .toInt();
}

std::optional<QString> firstReservationReader(const Connection& c, qint64 bookId) {
    // Ordered by ID, so the reservation with the lowest ID decides.
    return firstText(c, QStringLiteral("select [读者编号] from [读者预定] where [书籍索引]=? order by [ID]"), {bookId});
}

QStringList reservedBookNumbers(const Connection& c, const QString& reader) {
    QStringList out;
    for (const Row& r : c.rows(QStringLiteral("select [当前本数] from [读者预定] where [读者编号]=? order by [ID]"), {reader}))
        out << asText(r[0]);
    return out;
}

qint64 insertLoan(const Connection& c, const ItemKind& k, const QString& reader, qint64 itemId, const Day& borrowed,
                  const Day& due, const QString& operatorName, int renewalsAllowed) {
    // Kinds with renewals also write the allowed count and start 已经续借 at 0; for the other kinds
    // renewalsAllowed is not written.
    const qint64 serial =
        k.renewals
            ? c.insert(QStringLiteral("insert into %1 ([读者索引],%2,[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                                      "values (?,?,?,?,?,?,0)")
                           .arg(id(k.loanTable), id(k.itemIndex)),
                       {reader, itemId, bound(borrowed), bound(due), operatorName, renewalsAllowed})
                  .toLongLong()
            : c.insert(QStringLiteral("insert into %1 ([读者索引],%2,[借阅日期],[应还日期],[操作员]) values (?,?,?,?,?)")
                           .arg(id(k.loanTable), id(k.itemIndex)),
                       {reader, itemId, bound(borrowed), bound(due), operatorName})
                  .toLongLong();
    // The key the insert returned is the one announced, so listeners can find the new loan row.
    changes::announce(c, changes::Kind::Loan, changes::Action::Added, {serial});
    return serial;
}

void countLending(const Connection& c, const ItemKind& k, qint64 itemId) {
    // coalesce makes a NULL count start from 0, so an item never lent before reads 1 afterwards.
    c.exec(QStringLiteral("update %1 set [借出次数]=coalesce([借出次数],0)+1 where [ID]=?").arg(id(k.itemTable)), {itemId});
}

void deleteReservationsOf(const Connection& c, qint64 bookId) {
    c.exec(QStringLiteral("delete from [读者预定] where [书籍索引]=?"), {bookId});
}

int takeCopy(const Connection& c, const ItemKind& k, int oneToOne, qint64 itemId) {
    // Only the value 1 selects the per-copy state change; any other value counts copies down. The
    // check sits in the where clause, so check and change are one statement: with the remaining
    // count at 1 the first call sets it to 0 and returns 1, and a second returns 0 without going
    // below zero.
    const int taken =
        oneToOne == 1
            ? c.exec(QStringLiteral("update %1 set [在馆状态]='借出' where [ID]=? and [在馆状态] in ('在馆','已被预定')")
                         .arg(id(k.itemTable)),
                     {itemId})
            : c.exec(QStringLiteral("update %1 set %2=%2-1 where [ID]=? and %2>0").arg(id(k.itemTable), id(k.remainingColumn)),
                     {itemId});
    // Nothing is announced when no row changed.
    if (taken > 0) announceItemChanged(c, k, itemId);
    return taken;
}

int countReaderLoans(const Connection& c, const QString& reader, int n) {
    // n is bound and added to a NULL count as if to 0: a NULL 借阅次数 with n 2 becomes 2.
    const int counted =
        c.exec(QStringLiteral("update [读者资料] set [借阅次数]=coalesce([借阅次数],0)+? where [读者编号]=?"), {n, reader});
    // The reader is known by number here, not by key: announced as a reader, not one by one.
    if (counted > 0) changes::announce(c, changes::Kind::Reader, changes::Action::Changed);
    return counted;
}

void announceItemChanged(const Connection& c, const ItemKind& k, qint64 itemId) {
    // Only an item table that kindOfTable maps to a change kind is announced; for any other table
    // nothing is sent.
    if (const auto kind = changes::kindOfTable(k.itemTable)) changes::announce(c, *kind, changes::Action::Changed, {itemId});
}

void openCurrentLoans(DataSet& ds, const ItemKind& k, const QString& reader) {
    QString columns;
    // The column list is chosen by comparing the kind's item table with the books and periodicals
    // kinds; any other kind gets the generic columns.
    if (k.itemTable == counter::books().itemTable)
        columns = QStringLiteral("i.[书籍编号],i.[书籍名称],r.[读者编号],r.[读者姓名],r.[读者类型],i.[书籍价格],i.[中图分类],"
                                 "i.[分类名称],i.[出版社名],l.[借阅日期],l.[应还日期]");
    else if (k.itemTable == counter::periodicals().itemTable)
        columns = QStringLiteral("i.[期刊编号],i.[期刊名称],r.[读者编号],r.[读者姓名],r.[读者类型],i.[中图分类],l.[借阅日期],"
                                 "l.[应还日期],i.[期刊价格],i.[主编信息],i.[分类名称],i.[出版社名],i.[期刊刊次]");
    else
        columns = QStringLiteral("i.[编号],i.[名称],r.[读者编号],r.[读者姓名],r.[读者类型],i.[价格],l.[借阅日期],l.[应还日期]");
    // The reader joins on 读者编号 = 读者索引, so the loan's 读者索引 holds the reader number; rows come
    // ordered by the loan's 序号.
    ds.open(QStringLiteral("select %1 from %2 l inner join %3 i on i.[ID]=l.%4 inner join [读者资料] r on "
                           "r.[读者编号]=l.[读者索引] where l.[读者索引]=? order by l.[序号]")
                .arg(columns, id(k.loanTable), id(k.itemTable), id(k.itemIndex)),
            {reader});
}

void openBooksById(DataSet& ds, const QVector<qint64>& ids) {
    Params params;
    // keysIn puts the IDs into params; an empty ID list gives "in (null)" and so an empty dataset.
    ds.openTable(QStringLiteral("书籍资料"), keysIn(ids, params), params, QStringLiteral("[书籍编号]"));
}

void openItemsByIsbnPart(DataSet& ds, const ItemKind& k, const QString& part) {
    // A kind without an ISBN/ISSN column throws before any statement is built.
    if (k.isbnColumn.isEmpty()) throw DbError(QStringLiteral("不能按此列查找：") + k.isbnColumn);
    // The plain test of the part, as partSearch finds these columns' keys (they have no
    // substring index, whose look-up would fill a table of the connection's own).
    const query::SqlCondition found = itemliststore::search(listOf(k), k.isbnColumn, part, true);
    ds.openTable(k.itemTable, found.sql, found.params, id(k.isbnColumn) + QStringLiteral(",[ID]"));
}

}  // namespace counterstore
