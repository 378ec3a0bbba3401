#include "circulation/storage/ReturnStore.h"

#include "circulation/storage/CounterStore.h"
#include "core/Db.h"

using counter::ItemKind;

namespace returnstore {

namespace {

QString id(const QString& name) { return Dialect::ident(name); }
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(asText(v).left(10), QStringLiteral("yyyy-MM-dd"));
}

int wholeOr(const QVariant& v, int fallback) {
    bool ok = false;
    const int n = asText(v).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The loans matching `where` (over the loan l and the item i), with their items.
QVector<Loan> loans(const Connection& c, const ItemKind& k, const QString& where, const Params& params) {
    const QString renewals = k.renewals ? QStringLiteral("l.[允许续借],l.[已经续借]") : QStringLiteral("null,null");
    const auto rows = c.rows(QStringLiteral("select l.[序号],l.[读者索引],l.[借阅日期],l.[应还日期],%1,i.[ID],i.[存放位置] "
                                            "from %2 l inner join %3 i on i.[ID]=l.%4 where %5 order by l.[序号]")
                                 .arg(renewals, id(k.loanTable), id(k.itemTable), id(k.itemIndex), where),
                             params);
    QVector<Loan> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        const auto item = counterstore::item(c, k, r[6].toLongLong());
        if (!item) continue;
        Loan l;
        l.serial = r[0].toLongLong();
        l.reader = asText(r[1]);
        l.borrowed = dateOf(r[2]);
        l.due = dateOf(r[3]);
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
    if (reader) return loans(c, k, QStringLiteral("l.%1=? and l.[读者索引]=?").arg(id(k.itemIndex)), {itemId, *reader});
    return loans(c, k, QStringLiteral("l.%1=?").arg(id(k.itemIndex)), {itemId});
}

bool loanExists(const Connection& c, const ItemKind& k, qint64 serial) {
    return c.scalar(QStringLiteral("select 1 from %1 where [序号]=?").arg(id(k.loanTable)), {serial}).isValid();
}

int deleteLoan(const Connection& c, const ItemKind& k, qint64 serial, const QString& reader) {
    return c.exec(QStringLiteral("delete from %1 where [序号]=? and [读者索引]=?").arg(id(k.loanTable)), {serial, reader});
}

void insertReturn(const Connection& c, const ItemKind& k, const ReturnRecord& r) {
    const Dialect& d = c.dialect();
    c.exec(QStringLiteral("insert into %1 ([读者索引],%2,[借阅日期],[归还日期],[借出天数],[租金金额],[超期天数],[罚款金额],[操作员]) "
                          "values (?,?,?,?,?,?,?,?,?)")
               .arg(id(k.returnTable), id(k.itemIndex)),
           {r.reader, r.itemId, day(r.borrowed), day(r.returned), r.daysLent, r.rent.toDb(d), r.overdue, r.fine.toDb(d),
            r.operatorName});
}

int putCopyBack(const Connection& c, const ItemKind& k, int oneToOne, qint64 itemId) {
    if (oneToOne == 1)
        return c.exec(QStringLiteral("update %1 set [在馆状态]='在馆' where [ID]=?").arg(id(k.itemTable)), {itemId});
    return c.exec(QStringLiteral("update %1 set %2=coalesce(%2,0)+1 where [ID]=?").arg(id(k.itemTable), id(k.remainingColumn)),
                  {itemId});
}

int renewLoan(const Connection& c, const ItemKind& k, qint64 serial, const QString& reader, const QDate& today,
              const QDate& due) {
    return c.exec(QStringLiteral("update %1 set [借阅日期]=?,[应还日期]=?,[已经续借]=coalesce([已经续借],0)+1 "
                                 "where [序号]=? and [读者索引]=? and coalesce([已经续借],0)<coalesce([允许续借],1)")
                      .arg(id(k.loanTable)),
                  {day(today), day(due), serial, reader});
}

void insertFine(const Connection& c, const FineRow& f) {
    c.exec(QStringLiteral("insert into [丢失罚款] ([读者编号],[读者姓名],[读者性别],[读者类型],[罚款金额],[书籍名称],[罚款日期],[备注]) "
                          "values (?,?,?,?,?,?,?,?)"),
           {f.reader, f.name, f.sex, f.type, f.amount.toDb(c.dialect()), f.title, day(f.date), f.remark});
}

int deleteLostLoan(const Connection& c, qint64 serial, qint64 bookId, const QString& reader) {
    if (serial > 0)
        return c.exec(QStringLiteral("delete from [书籍借阅清单] where [序号]=? and [书籍索引]=? and [读者索引]=?"),
                      {serial, bookId, reader});
    return c.exec(QStringLiteral("delete from [书籍借阅清单] where [序号]=(select min([序号]) from [书籍借阅清单] "
                                 "where [书籍索引]=? and [读者索引]=?)"),
                  {bookId, reader});
}

int markNotLendable(const Connection& c, qint64 bookId) {
    return c.exec(QStringLiteral("update [书籍资料] set [在馆状态]='不可借' where [ID]=?"), {bookId});
}

}  // namespace returnstore
