#include "catalogue/storage/WithdrawalStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Schema.h"

namespace withdrawalstore {

namespace {

const QString kBooks = QStringLiteral("书籍资料");
const QString kRegister = QStringLiteral("书籍注销");
const QString kShelvedOn = QStringLiteral("入库时间");
const QString kState = QStringLiteral("在馆状态");

// "[a],[b],..." of the copied columns, without `except`.
QString columnList(const QStringList& except = {}) {
    QStringList out;
    for (const QString& col : bookColumns())
        if (!except.contains(col)) out << Dialect::ident(col);
    return out.join(QLatin1Char(','));
}

// One register row back into 书籍资料, inside the caller's transaction.
Restored restoreRow(const Connection& c, int registerId, const Day& today) {
    Restored r;
    const QVector<Row> found = c.rows(QStringLiteral("select [书籍编号] from [书籍注销] where [ID]=?"), {registerId});
    if (found.isEmpty()) return r;
    r.number = found.first().value(0).toString();
    // The number is unique in 书籍资料 (ignoring case): a book of the same number put on the
    // shelf meanwhile keeps its place and this row stays withdrawn.
    if (c.scalar(QStringLiteral("select count(*) from [书籍资料] where [书籍编号]=?"), {r.number}).toInt() > 0) {
        r.outcome = Outcome::NumberTaken;
        return r;
    }
    const QString copied = columnList({kShelvedOn, kState});
    r.bookId = c.insert(QStringLiteral("insert into [书籍资料] (%1,[入库时间],[在馆状态]) select %1,?,? from [书籍注销] where [ID]=?")
                            .arg(copied),
                        {QVariant::fromValue(today), QStringLiteral("在馆"), registerId})
                   .toInt();
    if (c.exec(QStringLiteral("delete from [书籍注销] where [ID]=?"), {registerId}) != 1)
        throw DbError(QStringLiteral("注销记录已经被删除，书籍没有上架！"));
    r.outcome = Outcome::Restored;
    return r;
}

}  // namespace

const QStringList& bookColumns() {
    static const QStringList cols = [] {
        QStringList l;
        for (const QString& col : schema::findTable(kBooks)->columnNames())
            if (col != QStringLiteral("ID") && col != QStringLiteral("选中")) l << col;
        return l;
    }();
    return cols;
}

namespace {

// One book into the register, inside the caller's transaction: the register row's ID, or 0
// when the book is gone (then nothing was copied and nothing deleted).
int moveOut(const Connection& c, int bookId, const Note& note) {
    const QVariant id =
        c.insert(QStringLiteral("insert into [书籍注销] (%1,[注销日期],[注销原因],[备注],[操作员]) select %1,?,?,?,? from [书籍资料] where [ID]=?")
                     .arg(columnList()),
                 {QVariant::fromValue(note.date), note.reason, note.remark, note.operatorName, bookId});
    // Nothing was copied when the book is gone; then nothing is deleted either.
    if (c.exec(QStringLiteral("delete from [书籍资料] where [ID]=?"), {bookId}) != 1) return 0;
    return id.toInt();
}

}  // namespace

int withdraw(const Connection& c, int bookId, const Note& note) {
    Transaction tx(c);
    const int id = moveOut(c, bookId, note);
    if (id == 0) return 0;
    changes::announce(c, changes::Kind::Book, changes::Action::Removed, {bookId});
    tx.commit();
    return id;
}

int withdrawAll(const Connection& c, const QVector<int>& bookIds, const Note& note, const std::function<void(int done)>& step) {
    Transaction tx(c);
    QVector<qint64> moved;
    for (int i = 0; i < bookIds.size(); ++i) {
        if (moveOut(c, bookIds[i], note) != 0) moved << bookIds[i];
        if (step) step(i + 1);
    }
    if (!moved.isEmpty()) changes::announce(c, changes::Kind::Book, changes::Action::Removed, moved);
    tx.commit();
    return int(moved.size());
}

Restored restore(const Connection& c, int registerId, const Day& today) {
    Transaction tx(c);
    const Restored r = restoreRow(c, registerId, today);
    if (r.outcome != Outcome::Restored) return r;
    changes::announce(c, changes::Kind::Book, changes::Action::Added, {r.bookId});
    tx.commit();
    return r;
}

Batch restoreAll(const Connection& c, const QVector<int>& registerIds, const Day& today,
                 const std::function<void(int done)>& step) {
    Batch b;
    Transaction tx(c);
    QVector<qint64> added;
    for (int i = 0; i < registerIds.size(); ++i) {
        const Restored r = restoreRow(c, registerIds[i], today);
        if (r.outcome == Outcome::NumberTaken) {
            b.outcome = r.outcome;
            b.number = r.number;
            b.restored = 0;
            return b;  // the transaction undoes the rows before this one
        }
        if (r.outcome == Outcome::Restored) {
            ++b.restored;
            added << r.bookId;
        }
        if (step) step(i + 1);
    }
    if (!added.isEmpty()) changes::announce(c, changes::Kind::Book, changes::Action::Added, added);
    tx.commit();
    return b;
}

void openRegister(DataSet& ds, const query::SqlCondition& where) {
    if (where.isEmpty()) ds.openTable(kRegister, {}, {}, QStringLiteral("[书籍编号]"));
    else ds.openTable(kRegister, where.sql, where.params);
}

void findInRegister(DataSet& ds, const QString& text) {
    ds.openTable(kRegister, QStringLiteral("[书籍编号]=?"), {text});
    if (ds.isEmpty()) ds.openTable(kRegister, QStringLiteral("[书籍名称] like ?"), {QLatin1Char('%') + text + QLatin1Char('%')});
}

int deleteAll(const Connection& c) {
    Transaction tx(c);
    const int n = c.exec(QStringLiteral("delete from [书籍注销]"));
    tx.commit();
    return n;
}

}  // namespace withdrawalstore
