#pragma once
// 丢失处理: writing a lost loan off from the loan query or the overdue list. The list hands
// its current row over; the write-off itself (the question, the lost-book fine window, and
// after a saved fine the loan's end and the book's state "不可借") belongs to the lost-book fine
// window, which the circulation entries register in the typed registry (lostloan::WriteOff);
// tests register their own. With none registered the command says the function is not there
// and changes nothing.

#include <QString>
#include <optional>

#include "circulation/rules/LostFines.h"

class DataSet;
class QWidget;

namespace lostloan {

// The current row of a loan list, as the write-off reads it.
using LostLoan = lostfine::LostLoan;

// The current row of a loan list (loanquerystore's loan fields).
LostLoan fromRow(const DataSet& ds);

// The write-off of one loan.
class WriteOff {
public:
    virtual ~WriteOff() = default;
    // True when it was done (the list then shows its rows again).
    virtual bool writeOffLoan(QWidget* parent, const LostLoan& loan) = 0;
};

// 丢失处理 on the current row of `loans`: nothing for an empty list. True when the loan was
// written off.
bool writeOff(QWidget* parent, const DataSet& loans);

}  // namespace lostloan
