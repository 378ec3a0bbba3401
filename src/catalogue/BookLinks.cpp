/*
 * Keeps one hook each for the loan query and the return history in function-local statics. The
 * setters replace a hook; the open functions call it, or return false while it is empty.
 */
#include "catalogue/BookLinks.h"

namespace booklinks {

namespace {
LoanQuery& loanQuery() {
    static LoanQuery q;
    return q;
}
ReturnQuery& returnQuery() {
    static ReturnQuery q;
    return q;
}
}  // namespace

void setLoanQuery(LoanQuery open) { loanQuery() = std::move(open); }
void setReturnQuery(ReturnQuery open) { returnQuery() = std::move(open); }

bool openLoanQuery(const QString& bookNumber, const QString& bookState) {
    if (!loanQuery()) return false;
    loanQuery()(bookNumber, bookState);
    return true;
}

bool openReturnQuery(const QString& bookNumber) {
    if (!returnQuery()) return false;
    returnQuery()(bookNumber);
    return true;
}

}  // namespace booklinks
