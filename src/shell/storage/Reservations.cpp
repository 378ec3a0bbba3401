/*
 * Ends reservations whose 终止日期 is before `today` and marks their books 在馆 again, both inside one
 * transaction.
 */
#include "shell/storage/Reservations.h"

#include "shell/Db.h"

namespace reservations {

void purgeExpired(const Connection& c, const QDate& today) {
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    Transaction tx(c);
    // Runs before the delete, because its subquery needs those rows.
    c.exec(QStringLiteral("update [书籍资料] set [在馆状态]='在馆' where [ID] in "
                          "(select [书籍索引] from [读者预定] where [终止日期]<?)"),
           {day});
    c.exec(QStringLiteral("delete from [读者预定] where [终止日期]<?"), {day});
    tx.commit();
}

}  // namespace reservations
