#pragma once
// Reservations (读者预定) as the start-up sees them: the ones whose 终止日期 lies before today
// are purged and their books put back on the shelf (those still marked "已被预定" and held
// by no other reservation).

#include "core/Day.h"

class Connection;

namespace reservationpurgestore {

// Sets the books of reservations that ended before `today` back to "在馆" and deletes those
// reservations, together or not at all. Throws DbError (nothing changed).
void purgeExpired(const Connection& c, const Day& today);

}  // namespace reservationpurgestore
