#pragma once
// Deleting reservations (读者预定) and return requests (申请归还) from the reservation window.
// A book goes back on the shelf ("在馆") only when it is still marked "已被预定" and no
// reservation is left that holds it; a book on loan stays on loan.

class Connection;

namespace reservationstore {

// Deletes one reservation (by its key) and frees its book; one transaction. Returns false
// when the row was gone already.
bool deleteReservation(const Connection& c, long long id);
// Deletes every reservation and frees their books; one transaction.
void deleteAllReservations(const Connection& c);
// Deletes one return request (by its key); false when it was gone already.
bool deleteRequest(const Connection& c, long long id);
void deleteAllRequests(const Connection& c);

}  // namespace reservationstore
