#include "core/storage/ReservationPurgeStore.h"

#include "core/Changes.h"
#include "core/Db.h"

namespace reservationpurgestore {

void purgeExpired(const Connection& c, const Day& today) {
    const QVariant day = QVariant::fromValue(today);
    Transaction tx(c);
    // A book goes back on the shelf only from the state the reservation gave it, and only when
    // no reservation that is still running holds it: a book on loan stays on loan.
    changes::write(c, QStringLiteral("update [书籍资料] set [在馆状态]='在馆' where [在馆状态]='已被预定' and [ID] in "
                          "(select [书籍索引] from [读者预定] where [终止日期]<?) and not exists "
                          "(select 1 from [读者预定] r where r.[书籍索引]=[书籍资料].[ID] and r.[终止日期]>=?)"),
           {day, day});
    changes::write(c, QStringLiteral("delete from [读者预定] where [终止日期]<?"), {day});
    tx.commit();
}

}  // namespace reservationpurgestore
