#pragma once
// 丢失处理: writing a lost loan off from the loan query or the overdue list. The list hands
// its current row over; the write-off itself (the question, the lost-book fine window, and
// after a saved fine the loan's end and the book's state "不可借") belongs to the lost-book fine
// window, which registers it here (setWriteOff). Until one is registered the command says the
// function is not there yet and changes nothing.

#include <QString>
#include <functional>
#include <optional>

#include "shell/Money.h"

class DataSet;
class QWidget;

namespace lostloan {

// The current row of a loan list, as the write-off reads it.
struct LostLoan {
    qint64 serial = 0;  // 书籍借阅清单.序号
    qint64 bookId = 0;
    QString bookNumber, title;
    QString reader, name, sex, type, idNumber;
    std::optional<Money> price;  // 书籍价格; none when empty
};

// The current row of a loan list (loanquerystore's loan fields).
LostLoan fromRow(const DataSet& ds);

// The write-off of one loan; true when it was done (the list then shows its rows again).
using WriteOff = std::function<bool(QWidget* parent, const LostLoan& loan)>;
void setWriteOff(WriteOff w);

// 丢失处理 on the current row of `loans`: nothing for an empty list. True when the loan was
// written off.
bool writeOff(QWidget* parent, const DataSet& loans);

}  // namespace lostloan
