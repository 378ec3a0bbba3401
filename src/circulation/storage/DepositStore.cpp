#include "circulation/storage/DepositStore.h"

#include "core/Db.h"

namespace depositstore {

bool record(const Connection& c, const Movement& m) {
    Transaction tx(c);
    const QVariant amount = m.amount.toDb(c.dialect());
    if (c.exec(QStringLiteral("update [读者资料] set [押金金额]=coalesce([押金金额],0)+? where [读者编号]=?"),
               {amount, m.reader}) != 1)
        return false;
    c.exec(QStringLiteral("insert into [读者充押金] ([读者编号],[读者姓名],[读者类型],[充押金额],[充值日期],[操作员],[备注]) "
                          "values (?,?,?,?,?,?,?)"),
           {m.reader, m.name, m.type, amount, m.date.toString(QStringLiteral("yyyy-MM-dd")), m.operatorName, m.remark});
    tx.commit();
    return true;
}

}  // namespace depositstore
