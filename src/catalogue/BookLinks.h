#pragma once
// The circulation windows the book list opens for its current book: the loan query and the
// return history. They belong to the circulation library, which registers them here when the
// program starts; the book list calls them through these hooks.

#include <QString>
#include <functional>

namespace booklinks {

// The loan query of a book: its number and its 在馆状态.
using LoanQuery = std::function<void(const QString& bookNumber, const QString& bookState)>;
// The return history of a book: its number.
using ReturnQuery = std::function<void(const QString& bookNumber)>;

void setLoanQuery(LoanQuery open);
void setReturnQuery(ReturnQuery open);
// Run the registered window; false when none is registered.
bool openLoanQuery(const QString& bookNumber, const QString& bookState);
bool openReturnQuery(const QString& bookNumber);

}  // namespace booklinks
