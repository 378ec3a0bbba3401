/*
 * Deletes reservations and return requests and opens the window's two lists. A reservation's
 * deletion and its book's status change run in one transaction, so they are committed together.
 */
#include "circulation/storage/ReservationStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"

namespace reservationstore {

bool deleteReservation(const Connection& c, long long id) {
    Transaction tx(c);
    // The book is read before the delete, because afterwards no row names it; without a row the
    // value is invalid and the book step is skipped.
    const QVariant book = c.scalar(QStringLiteral("select [书籍索引] from [读者预定] where [ID]=?"), {id});
    // Any count but one returns before the commit.
    if (c.exec(QStringLiteral("delete from [读者预定] where [ID]=?"), {id}) != 1) return false;
    if (book.isValid() && !book.isNull() &&
        c.exec(QStringLiteral("update [书籍资料] set [在馆状态]='在馆' where [ID]=? and [在馆状态]='已被预定' and not exists "
                              "(select 1 from [读者预定] where [书籍索引]=?)"),
               {book, book}) > 0)
        changes::announce(c, changes::Kind::Book, changes::Action::Changed, {book.toLongLong()});
    tx.commit();
    return true;
}

void deleteAllReservations(const Connection& c) {
    Transaction tx(c);
    // The books are freed before the reservations are deleted, because the subquery finds them
    // through 读者预定; in the other order it would match nothing.
    if (c.exec(QStringLiteral("update [书籍资料] set [在馆状态]='在馆' where [在馆状态]='已被预定' and [ID] in "
                              "(select [书籍索引] from [读者预定])")) > 0)
        changes::announce(c, changes::Kind::Book, changes::Action::Changed);
    c.exec(QStringLiteral("delete from [读者预定]"));
    tx.commit();
}

void openReservations(DataSet& ds) { ds.openTable(QStringLiteral("读者预定"), {}, {}, QStringLiteral("[预定日期] desc,[读者编号]")); }

void openRequests(DataSet& ds) { ds.openTable(QStringLiteral("申请归还"), {}, {}, QStringLiteral("[申请日期] desc,[读者编号]")); }

bool deleteRequest(const Connection& c, long long id) {
    return c.exec(QStringLiteral("delete from [申请归还] where [序号]=?"), {id}) == 1;
}

void deleteAllRequests(const Connection& c) { c.exec(QStringLiteral("delete from [申请归还]")); }

}  // namespace reservationstore
