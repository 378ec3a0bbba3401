#include "catalogue/storage/WithdrawalStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"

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

// The open loans of the former ID `formerId` move to the restored row `bookId`, and the row
// says what they hold.
void takeLoansBack(const Connection& c, qint64 formerId, int bookId, int oneToOne) {
    const int lent = c.exec(QStringLiteral("update [书籍借阅清单] set [书籍索引]=? where [书籍索引]=?"), {bookId, formerId});
    if (lent == 0) return;  // nothing lent: the row as it was withdrawn
    if (oneToOne == 1) {
        c.exec(QStringLiteral("update [书籍资料] set [在馆状态]=? where [ID]=?"), {QStringLiteral("借出"), bookId});
    } else {
        c.exec(QStringLiteral("update [书籍资料] set [馆内剩余]=case when coalesce([藏书总量],0)>? then coalesce([藏书总量],0)-? "
                              "else 0 end where [ID]=?"),
               {lent, lent, bookId});
    }
    changes::announce(c, changes::Kind::Loan, changes::Action::Changed, {});
}

// One register row back into 书籍资料, inside the caller's transaction.
Restored restoreRow(const Connection& c, int registerId, const Day& today, int oneToOne) {
    Restored r;
    const QVector<Row> found =
        c.rows(QStringLiteral("select [书籍编号],[书籍索引] from [书籍注销] where [ID]=?"), {registerId});
    if (found.isEmpty()) return r;
    r.number = found.first().value(0).toString();
    const QVariant formerId = found.first().value(1);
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
    // Rows withdrawn before the register kept the ID have no loans to take back.
    if (!formerId.isNull() && formerId.toLongLong() > 0) takeLoansBack(c, formerId.toLongLong(), r.bookId, oneToOne);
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
        c.insert(QStringLiteral("insert into [书籍注销] (%1,[注销日期],[注销原因],[备注],[操作员],[书籍索引]) "
                                "select %1,?,?,?,?,[ID] from [书籍资料] where [ID]=?")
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

Restored restore(const Connection& c, int registerId, const Day& today, int oneToOne) {
    Transaction tx(c);
    const Restored r = restoreRow(c, registerId, today, oneToOne);
    if (r.outcome != Outcome::Restored) return r;
    changes::announce(c, changes::Kind::Book, changes::Action::Added, {r.bookId});
    tx.commit();
    return r;
}

Batch restoreAll(const Connection& c, const QVector<int>& registerIds, const Day& today, int oneToOne,
                 const std::function<void(int done)>& step) {
    Batch b;
    Transaction tx(c);
    QVector<qint64> added;
    for (int i = 0; i < registerIds.size(); ++i) {
        const Restored r = restoreRow(c, registerIds[i], today, oneToOne);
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
    if (ds.isEmpty()) {
        const query::SqlCondition title = query::contains(QStringLiteral("[书籍名称]"), text);
        ds.openTable(kRegister, title.sql, title.params);
    }
}

int deleteAll(const Connection& c) {
    Transaction tx(c);
    const int n = c.exec(QStringLiteral("delete from [书籍注销]"));
    tx.commit();
    return n;
}

}  // namespace withdrawalstore
