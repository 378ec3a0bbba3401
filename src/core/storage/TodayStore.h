#pragma once
// 今日数据: the day's intake, registrations, loans, returns and fines, each read by itself.
// A figure that cannot be read shows "0" (and counts 0 in the fine sum); a sum over no rows
// shows empty.

#include <QDate>
#include <QString>

#include "core/Db.h"
#include "core/Money.h"

namespace todaystore {

struct Figures {
    QString booksIn;            // sum of 藏书总量 of the books entered that day
    QString periodicalsIn;      // sum of 馆藏总量 of the issues entered that day
    QString readers;            // readers registered
    QString bookLoans;          // book loans of the day still open
    QString bookReturns;        // books returned
    QString periodicalLoans;
    QString periodicalReturns;
    Money bookFines;            // fines of the books returned
    Money periodicalFines;      // fines of the issues returned
    QString lostFines;          // lost-item fines of the day
    // The two overdue fine sums together, as 今日超期罚款 shows them.
    QString overdueFines() const;
};

Figures read(const Connection& c, const QDate& day);

// A fine as the window shows it: at least one decimal, a second one only when there are
// cents ("0.0", "12.5", "12.25").
QString fineText(Money m);

}  // namespace todaystore
