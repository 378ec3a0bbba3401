/*
 * Runs the counter's statements for returns, renewals and lost-book write-offs against the loan,
 * item and history tables that a counter::ItemKind names, quoting those names through the dialect.
 * Reading joins each loan to its item and completes it with counterstore::item. Each write step
 * returns the rows it touched, so the caller can tell that a loan had already ended. It announces
 * a change only when a row was touched. The fine register opens through a DataSet for editing in
 * place.
 */
#include "circulation/storage/ReturnStore.h"

#include "circulation/storage/CounterStore.h"
#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

using counter::ItemKind;

namespace returnstore {

namespace {

// Table and column names cannot be bound as values, so they are quoted into the text; they come
// from the kind, not from what was typed.
QString id(const QString& name) { return Dialect::ident(name); }
QVariant bound(const Day& d) { return QVariant::fromValue(d); }

// A serial of zero or less is announced without a key.
void announceLoan(const Connection& c, changes::Action action, qint64 serial) {
    changes::announce(c, changes::Kind::Loan, action, serial > 0 ? QVector<qint64>{serial} : QVector<qint64>{});
}

// Reads a whole number from a column value, e.g. " 3 " gives 3; null, empty or non-numeric text
// gives `fallback`, which stands for a column holding nothing.
int wholeOr(const QVariant& v, int fallback) {
    bool ok = false;
    const int n = asText(v).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The loans matching `where` (over the loan l and the item i), with their items.
QVector<Loan> loans(const Connection& c, const ItemKind& k, const QString& where, const Params& params) {
    // A kind without renewals selects two nulls, so the later columns keep their positions;
    // wholeOr then gives 1 allowed and 0 made.
    const QString renewals = k.renewals ? QStringLiteral("l.[允许续借],l.[已经续借]") : QStringLiteral("null,null");
    const auto rows = c.rows(QStringLiteral("select l.[序号],l.[读者索引],l.[借阅日期],l.[应还日期],%1,i.[ID],i.[存放位置] "
                                            "from %2 l inner join %3 i on i.[ID]=l.%4 where %5 order by l.[序号]")
                                 .arg(renewals, id(k.loanTable), id(k.itemTable), id(k.itemIndex), where),
                             params);
    QVector<Loan> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        // Each loan's item is looked up separately by r[6], the item's ID; a loan whose item is
        // not found is left out, so the result can be shorter than the rows read.
        const auto item = counterstore::item(c, k, r[6].toLongLong());
        if (!item) continue;
        Loan l;
        l.serial = r[0].toLongLong();
        l.reader = asText(r[1]);
        l.borrowed = Day::fromDb(r[2]);
        l.due = Day::fromDb(r[3]);
        l.renewalsAllowed = wholeOr(r[4], 1);
        l.renewalsMade = wholeOr(r[5], 0);
        l.item = *item;
        l.location = asText(r[7]);
        out << l;
    }
    return out;
}

}  // namespace

QVector<Loan> loansOfReader(const Connection& c, const ItemKind& k, const QString& reader) {
    return loans(c, k, QStringLiteral("l.[读者索引]=?"), {reader});
}

QVector<Loan> loansOfItem(const Connection& c, const ItemKind& k, qint64 itemId, const std::optional<QString>& reader) {
    // Either way the loans come in 序号 order, so the earliest loan of the item is first.
    if (reader) return loans(c, k, QStringLiteral("l.%1=? and l.[读者索引]=?").arg(id(k.itemIndex)), {itemId, *reader});
    return loans(c, k, QStringLiteral("l.%1=?").arg(id(k.itemIndex)), {itemId});
}

bool loanExists(const Connection& c, const ItemKind& k, qint64 serial) {
    // Only whether a value came back is used, not the value itself.
    return c.scalar(QStringLiteral("select 1 from %1 where [序号]=?").arg(id(k.loanTable)), {serial}).isValid();
}

int deleteLoan(const Connection& c, const ItemKind& k, qint64 serial, const QString& reader) {
    // Matching the reader as well means that a serial belonging to another reader's loan deletes
    // nothing and returns 0.
    const int deleted =
        c.exec(QStringLiteral("delete from %1 where [序号]=? and [读者索引]=?").arg(id(k.loanTable)), {serial, reader});
    if (deleted > 0) announceLoan(c, changes::Action::Removed, serial);
    return deleted;
}

void insertReturn(const Connection& c, const ItemKind& k, const ReturnRecord& r) {
    const Dialect& d = c.dialect();
    // A kind without rates (audio-visual items) keeps no charges: its history has no money columns.
    if (k.rentColumn.isEmpty() && k.fineColumn.isEmpty()) {
        c.exec(QStringLiteral("insert into %1 ([读者索引],%2,[借阅日期],[归还日期],[借出天数],[操作员]) values (?,?,?,?,?,?)")
                   .arg(id(k.returnTable), id(k.itemIndex)),
               {r.reader, r.itemId, bound(r.borrowed), bound(r.returned), r.daysLent, r.operatorName});
        return;
    }
    // Money goes through the connection's dialect, so its stored form follows the database in use.
    c.exec(QStringLiteral("insert into %1 ([读者索引],%2,[借阅日期],[归还日期],[借出天数],[租金金额],[超期天数],[罚款金额],[操作员]) "
                          "values (?,?,?,?,?,?,?,?,?)")
               .arg(id(k.returnTable), id(k.itemIndex)),
           {r.reader, r.itemId, bound(r.borrowed), bound(r.returned), r.daysLent, r.rent.toDb(d), r.overdue, r.fine.toDb(d),
            r.operatorName});
}

// oneToOne 1 sets the status of the single copy's row; any other value adds one to the remaining
// count, where coalesce makes a null count become 1. The item is announced only when its row still
// exists.
int putCopyBack(const Connection& c, const ItemKind& k, int oneToOne, qint64 itemId) {
    const int put =
        oneToOne == 1
            ? c.exec(QStringLiteral("update %1 set [在馆状态]='在馆' where [ID]=?").arg(id(k.itemTable)), {itemId})
            : c.exec(QStringLiteral("update %1 set %2=coalesce(%2,0)+1 where [ID]=?").arg(id(k.itemTable), id(k.remainingColumn)),
                     {itemId});
    if (put > 0) counterstore::announceItemChanged(c, k, itemId);
    return put;
}

int renewLoan(const Connection& c, const ItemKind& k, qint64 serial, const QString& reader, const Day& today,
              const Day& due) {
    // The limit is checked in the same statement that counts the renewal: with 允许续借 null read as 1
    // and 已经续借 null as 0, a loan with 2 allowed and 2 made matches no row and returns 0.
    const int renewed =
        c.exec(QStringLiteral("update %1 set [借阅日期]=?,[应还日期]=?,[已经续借]=coalesce([已经续借],0)+1 "
                              "where [序号]=? and [读者索引]=? and coalesce([已经续借],0)<coalesce([允许续借],1)")
                   .arg(id(k.loanTable)),
               {bound(today), bound(due), serial, reader});
    if (renewed > 0) announceLoan(c, changes::Action::Changed, serial);
    return renewed;
}

void insertFine(const Connection& c, const FineRow& f) {
    // The amount is converted through the dialect; the date is bound as a Day.
    c.exec(QStringLiteral("insert into [丢失罚款] ([读者编号],[读者姓名],[读者性别],[读者类型],[罚款金额],[书籍名称],[罚款日期],[备注]) "
                          "values (?,?,?,?,?,?,?,?)"),
           {f.reader, f.name, f.sex, f.type, f.amount.toDb(c.dialect()), f.title, bound(f.date), f.remark});
}

int deleteLostLoan(const Connection& c, qint64 serial, qint64 bookId, const QString& reader) {
    const int deleted =
        serial > 0 ? c.exec(QStringLiteral("delete from [书籍借阅清单] where [序号]=? and [书籍索引]=? and [读者索引]=?"),
                            {serial, bookId, reader})
                   : c.exec(QStringLiteral("delete from [书籍借阅清单] where [序号]=(select min([序号]) from [书籍借阅清单] "
                                           "where [书籍索引]=? and [读者索引]=?)"),
                            {bookId, reader});
    if (deleted > 0) announceLoan(c, changes::Action::Removed, serial);
    return deleted;
}

int markNotLendable(const Connection& c, qint64 bookId) {
    // Sets the status whatever it was before; the book is announced only when its row exists.
    const int marked = c.exec(QStringLiteral("update [书籍资料] set [在馆状态]='不可借' where [ID]=?"), {bookId});
    if (marked > 0) changes::announce(c, changes::Kind::Book, changes::Action::Changed, {bookId});
    return marked;
}

void openFines(DataSet& ds, const FineSearch& s) {
    const QString table = QStringLiteral("丢失罚款");
    // Each case opens the table and returns. The dates bound both ends inclusively. ReaderNumber
    // compares exactly, and NamePart takes its condition and values from query::contains.
    switch (s.by) {
    case FineSearch::By::NewestFirst: ds.openTable(table, {}, {}, QStringLiteral("[罚款日期] desc")); return;
    case FineSearch::By::All: ds.openTable(table); return;
    case FineSearch::By::ReaderNumber: ds.openTable(table, QStringLiteral("[读者编号]=?"), {s.text}); return;
    case FineSearch::By::NamePart: {
        const query::SqlCondition part = query::contains(QStringLiteral("[读者姓名]"), s.text);
        ds.openTable(table, part.sql, part.params);
        return;
    }
    case FineSearch::By::Dates:
        ds.openTable(table, QStringLiteral("[罚款日期]>=? and [罚款日期]<=?"), {bound(s.from), bound(s.to)});
        return;
    }
}

}  // namespace returnstore
