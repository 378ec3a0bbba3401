#pragma once
// The reservation window's statements: its two lists, and the deletion of reservations
// (读者预定) and return requests (申请归还). A book goes back on the shelf ("在馆") only when it is still marked "已被预定" and no
// reservation is left that holds it; a book on loan stays on loan. A book freed is announced
// changed (core/Changes.h) after the commit.

class Connection;
class DataSet;

namespace reservationstore {

// Deletes one reservation (by its key) and frees its book; one transaction. Returns false
// when the row was gone already.
bool deleteReservation(const Connection& c, long long id);
// Deletes every reservation and frees their books; one transaction.
void deleteAllReservations(const Connection& c);
// Deletes one return request (by its key); false when it was gone already.
bool deleteRequest(const Connection& c, long long id);
void deleteAllRequests(const Connection& c);

// The two lists of the window, newest first, then by reader number.
void openReservations(DataSet& ds);
void openRequests(DataSet& ds);

}  // namespace reservationstore
