#pragma once
// Lost-book fines without a screen: the checks of a fine as typed, its save, and the
// write-off of a lost loan (the fine, the loan's end and the book's state "不可借" in one
// transaction).

#include <QString>
#include <optional>

#include "circulation/storage/ReturnStore.h"
#include "core/Money.h"

class Connection;

namespace lostfine {

enum class Check {
    Ok,
    NoReader,   // "请先输入读者编号！": no number, or no reader looked up (no name shown)
    NoAmount,   // "请输入罚款金额！": empty, or zero
    BadAmount,  // "罚款金额输入错误！": not an amount, or negative
};

// The checks in their order; on Ok `amount` holds the fine.
Check check(const QString& typedReader, const QString& shownName, const QString& amountText, Money* amount = nullptr);
QString message(Check c);

// The loan a write-off starts from: the current row of a loan list.
struct LostLoan {
    qint64 serial = 0;   // the loan's 序号; 0 when the list does not carry it
    qint64 bookId = 0;
    QString bookNumber, title;
    QString reader, name, sex, type, idNumber;
    std::optional<Money> price;
};

// "是否确定处理当前图书【…】进行丢失罚款？"
QString writeOffQuestion(const LostLoan& l);

enum class WriteOff { Done, LoanGone, BookGone };

// Saves the fine alone.
void save(const Connection& c, const returnstore::FineRow& fine);
// Saves the fine, deletes the loan and marks the book "不可借", all or nothing: a loan
// returned meanwhile (LoanGone) or a book row deleted (BookGone) writes nothing.
WriteOff writeOff(const Connection& c, const returnstore::FineRow& fine, const LostLoan& loan);
QString message(WriteOff w);

}  // namespace lostfine
