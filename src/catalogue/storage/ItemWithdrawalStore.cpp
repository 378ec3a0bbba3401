/*
 * Moves catalogue items into a withdrawal register table and back again. moveOut copies an item's
 * columns (copiedColumns) plus the withdrawal note into the register and deletes the item.
 * moveBack does the reverse: it refuses a number already on the shelf, re-inserts the row as
 * shelved today, deletes the register row and hands any open loans back to the new ID. The public
 * functions wrap these in one Transaction each, or one per batch, and announce the moved IDs and
 * commit only when something moved.
 */
#include "catalogue/storage/ItemWithdrawalStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"

namespace itemwithdrawalstore {

namespace {

// Not copied back on restore: moveBack writes today's date and 在馆 into these two columns itself.
const QString kShelvedOn = QStringLiteral("入库时间");
const QString kState = QStringLiteral("在馆状态");

QString id(const QString& name) { return Dialect::ident(name); }

// "[a],[b],..." of the copied columns, without `except`.
QString columnList(const Register& reg, const QStringList& except = {}) {
    // The order follows the schema's column order, so the same list can name both the insert's
    // columns and the select's values and they line up.
    QStringList out;
    for (const QString& col : copiedColumns(reg))
        if (!except.contains(col)) out << id(col);
    return out.join(QLatin1Char(','));
}

// No announcement for an empty list or for a table changes::kindOfTable has no kind for.
void announce(const Connection& c, const Register& reg, changes::Action action, const QVector<qint64>& ids) {
    if (ids.isEmpty()) return;
    if (const auto kind = changes::kindOfTable(reg.items)) changes::announce(c, *kind, action, ids);
}

// The open loans of the former ID `formerId` move to the restored item `itemId`, and the row
// says what they hold.
void takeLoansBack(const Connection& c, const Register& reg, qint64 formerId, int itemId, int oneToOne) {
    // reg.formerId names a column in both the loans table and the register, so the loans still
    // pointing at the withdrawn ID are found by it; `lent` is how many loans moved.
    const int lent =
        c.exec(QStringLiteral("update %1 set %2=? where %2=?").arg(id(reg.loans), id(reg.formerId)), {itemId, formerId});
    if (lent == 0) return;  // nothing lent: the row as it was withdrawn
    // With one row per copy the restored item is simply lent out.
    if (oneToOne == 1) {
        c.exec(QStringLiteral("update %1 set [在馆状态]=? where [ID]=?").arg(id(reg.items)), {QStringLiteral("借出"), itemId});
    } else {
        // Otherwise the shelved count is the copies less the loans, floored at 0: 5 copies and 2
        // loans leave 3, 1 copy and 3 loans leave 0, and no copies recorded also gives 0.
        c.exec(QStringLiteral("update %1 set [馆内剩余]=case when coalesce(%2,0)>? then coalesce(%2,0)-? else 0 end where [ID]=?")
                   .arg(id(reg.items), id(reg.copies)),
               {lent, lent, itemId});
    }
    // Loans are announced as changed as a whole, with no IDs.
    changes::announce(c, changes::Kind::Loan, changes::Action::Changed, {});
}

// One item into the register, inside the caller's transaction: the register row's ID, or 0
// when the item is gone (then nothing was copied and nothing deleted).
int moveOut(const Connection& c, const Register& reg, int itemId, const Note& note) {
    // Where the register keeps the former ID, both the column list and the select list gain one
    // entry, ",[formerId]" against ",[ID]", so the item's own key is stored.
    const QString former = reg.formerId.isEmpty() ? QString() : QStringLiteral(",") + id(reg.formerId);
    const QVariant registered =
        c.insert(QStringLiteral("insert into %2 (%1,[注销日期],[注销原因],[备注],[操作员]%4) select %1,?,?,?,?%5 from %3 where [ID]=?")
                     .arg(columnList(reg), id(reg.withdrawn), id(reg.items), former,
                          former.isEmpty() ? QString() : QStringLiteral(",[ID]")),
                 {QVariant::fromValue(note.date), note.reason, note.remark, note.operatorName, itemId});
    // Nothing was copied when the item is gone; then nothing is deleted either.
    if (c.exec(QStringLiteral("delete from %1 where [ID]=?").arg(id(reg.items)), {itemId}) != 1) return 0;
    return registered.toInt();
}

// One register row back into the catalogue table, inside the caller's transaction.
Restored moveBack(const Connection& c, const Register& reg, int registerId, const Day& today, int oneToOne) {
    Restored r;
    // Selecting a literal null makes formerId null when the register keeps no former ID, so no
    // loans are taken back.
    const QString former = reg.formerId.isEmpty() ? QStringLiteral("null") : id(reg.formerId);
    const QVector<Row> found =
        c.rows(QStringLiteral("select %1,%3 from %2 where [ID]=?").arg(id(reg.number), id(reg.withdrawn), former), {registerId});
    if (found.isEmpty()) return r;
    r.number = found.first().value(0).toString();
    const QVariant formerId = found.first().value(1);
    // The number is unique in the catalogue table (ignoring case): an item of the same number
    // put on the shelf meanwhile keeps its place and this row stays withdrawn.
    if (c.scalar(QStringLiteral("select count(*) from %1 where %2=?").arg(id(reg.items), id(reg.number)), {r.number}).toInt() > 0) {
        r.outcome = Outcome::NumberTaken;
        return r;
    }
    // The copied columns minus shelving date and state, which get today and 在馆 as bound values.
    r.itemId = c.insert(QStringLiteral("insert into %2 (%1,[入库时间],[在馆状态]) select %1,?,? from %3 where [ID]=?")
                            .arg(columnList(reg, {kShelvedOn, kState}), id(reg.items), id(reg.withdrawn)),
                        {QVariant::fromValue(today), QStringLiteral("在馆"), registerId})
                   .toInt();
    // Throwing here returns before any commit is reached.
    if (c.exec(QStringLiteral("delete from %1 where [ID]=?").arg(id(reg.withdrawn)), {registerId}) != 1)
        throw DbError(QStringLiteral("注销记录已经被删除，%1没有上架！").arg(reg.noun));
    // Rows withdrawn before the register kept the ID have no loans to take back.
    if (!formerId.isNull() && formerId.toLongLong() > 0) takeLoansBack(c, reg, formerId.toLongLong(), r.itemId, oneToOne);
    r.outcome = Outcome::Restored;
    return r;
}

}  // namespace

const Register& books() {
    static const Register r{QStringLiteral("书籍资料"), QStringLiteral("书籍注销"),   QStringLiteral("书籍编号"),
                            QStringLiteral("书籍名称"), QStringLiteral("书籍"),       QStringLiteral("书籍索引"),
                            QStringLiteral("书籍借阅清单"), QStringLiteral("藏书总量")};
    return r;
}

const Register& periodicals() {
    static const Register r{QStringLiteral("期刊资料"), QStringLiteral("期刊注销"),   QStringLiteral("期刊编号"),
                            QStringLiteral("期刊名称"), QStringLiteral("期刊"),       QStringLiteral("期刊索引"),
                            QStringLiteral("期刊借阅清单"), QStringLiteral("馆藏总量")};
    return r;
}

// ID is left out because the target table assigns a new key, and 选中 because it is the list's
// working mark.
QStringList copiedColumns(const Register& r) {
    QStringList l;
    for (const QString& col : schema::findTable(r.items)->columnNames())
        if (col != QStringLiteral("ID") && col != QStringLiteral("选中")) l << col;
    return l;
}

// Returns 0 with no commit and no announcement when the item no longer exists.
int withdraw(const Connection& c, const Register& reg, int itemId, const Note& note) {
    Transaction tx(c);
    const int registered = moveOut(c, reg, itemId, note);
    if (registered == 0) return 0;
    announce(c, reg, changes::Action::Removed, {itemId});
    tx.commit();
    return registered;
}

// One transaction for the batch; missing items are skipped but still reported to `step`, and the
// return counts only the items moved.
int withdrawAll(const Connection& c, const Register& reg, const QVector<int>& itemIds, const Note& note,
                const std::function<void(int done)>& step) {
    Transaction tx(c);
    QVector<qint64> moved;
    for (int i = 0; i < itemIds.size(); ++i) {
        if (moveOut(c, reg, itemIds[i], note) != 0) moved << itemIds[i];
        if (step) step(i + 1);
    }
    announce(c, reg, changes::Action::Removed, moved);
    tx.commit();
    return int(moved.size());
}

// A missing register row or a taken number returns before commit or announcement.
Restored restore(const Connection& c, const Register& reg, int registerId, const Day& today, int oneToOne) {
    Transaction tx(c);
    const Restored r = moveBack(c, reg, registerId, today, oneToOne);
    if (r.outcome != Outcome::Restored) return r;
    announce(c, reg, changes::Action::Added, {r.itemId});
    tx.commit();
    return r;
}

// restored is reset to 0 on NumberTaken because none of the batch is committed; rows that are
// simply missing are skipped.
Batch restoreAll(const Connection& c, const Register& reg, const QVector<int>& registerIds, const Day& today, int oneToOne,
                 const std::function<void(int done)>& step) {
    Batch b;
    Transaction tx(c);
    QVector<qint64> added;
    for (int i = 0; i < registerIds.size(); ++i) {
        const Restored r = moveBack(c, reg, registerIds[i], today, oneToOne);
        if (r.outcome == Outcome::NumberTaken) {
            b.outcome = r.outcome;
            b.number = r.number;
            b.restored = 0;
            return b;  // the transaction undoes the rows before this one
        }
        if (r.outcome == Outcome::Restored) {
            ++b.restored;
            added << r.itemId;
        }
        if (step) step(i + 1);
    }
    announce(c, reg, changes::Action::Added, added);
    tx.commit();
    return b;
}

// Empties the whole register; nothing is announced.
int deleteAll(const Connection& c, const Register& reg) {
    Transaction tx(c);
    const int n = c.exec(QStringLiteral("delete from %1").arg(id(reg.withdrawn)));
    tx.commit();
    return n;
}

void open(DataSet& ds, const Register& reg, const query::SqlCondition& where) {
    // Rows are listed in the order of the item number.
    ds.openTable(reg.withdrawn, where.sql, where.params, id(reg.number));
}

// Tries the exact number first and searches a part of the title only when that finds nothing.
void find(DataSet& ds, const Register& reg, const QString& text) {
    ds.openTable(reg.withdrawn, id(reg.number) + QStringLiteral("=?"), {text});
    if (ds.isEmpty()) {
        const query::SqlCondition title = query::contains(id(reg.title), text);
        ds.openTable(reg.withdrawn, title.sql, title.params);
    }
}

}  // namespace itemwithdrawalstore
