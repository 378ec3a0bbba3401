/*
 * Writes a deposit movement and the matching balance change under one Transaction, and opens the
 * movement list newest first.
 */
#include "circulation/storage/DepositStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Db.h"

namespace depositstore {

bool record(const Connection& c, const Movement& m) {
    Transaction tx(c);
    // Converted once, the same amount is bound to both the balance update and the movement row.
    const QVariant amount = m.amount.toDb(c.dialect());
    // The update must change exactly one reader row; otherwise record returns before the insert
    // and before the commit.
    if (c.exec(QStringLiteral("update [读者资料] set [押金金额]=coalesce([押金金额],0)+? where [读者编号]=?"),
               {amount, m.reader}) != 1)
        return false;
    c.exec(QStringLiteral("insert into [读者充押金] ([读者编号],[读者姓名],[读者类型],[充押金额],[充值日期],[操作员],[备注]) "
                          "values (?,?,?,?,?,?,?)"),
           {m.reader, m.name, m.type, amount, QVariant::fromValue(Day(m.date)), m.operatorName, m.remark});
    // The balance is the reader's: the reader lists hear of it after the commit.
    changes::announce(c, changes::Kind::Reader, changes::Action::Changed);
    tx.commit();
    return true;
}

void openMovements(DataSet& ds, const QString& condition, const QVariantList& params) {
    ds.openTable(QStringLiteral("读者充押金"), condition, params, QStringLiteral("[充值日期] desc"));
}

}  // namespace depositstore
