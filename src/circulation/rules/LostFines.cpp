/*
 * Checks a typed lost-book fine in a fixed order, maps each check and write-off result to its
 * message, and writes fines and write-offs through returnstore inside a Transaction. writeOff
 * reaches commit only when the loan delete and the book update each touch exactly one row; every
 * other path returns before commit.
 */
#include "circulation/rules/LostFines.h"

#include "core/Db.h"

namespace lostfine {

Check check(const QString& typedReader, const QString& shownName, const QString& amountText, Money* amount) {
    if (typedReader.trimmed().isEmpty() || shownName.isEmpty()) return Check::NoReader;
    const QString text = amountText.trimmed();
    // A literal "0" is caught before parsing; other zero spellings such as "0.00" are caught after
    // parsing by isZero.
    if (text.isEmpty() || text == QStringLiteral("0")) return Check::NoAmount;
    const std::optional<Money> m = Money::parse(text);
    if (!m || m->isNegative()) return Check::BadAmount;
    // "0.0" and its kind are no fine either.
    if (m->isZero()) return Check::NoAmount;
    // amount may be null, for a caller that wants only the verdict.
    if (amount) *amount = *m;
    return Check::Ok;
}

QString message(Check c) {
    switch (c) {
    case Check::Ok: return {};
    case Check::NoReader: return QStringLiteral("请先输入读者编号！");
    case Check::NoAmount: return QStringLiteral("请输入罚款金额！");
    case Check::BadAmount: return QStringLiteral("罚款金额输入错误！");
    }
    return {};
}

QString writeOffQuestion(const LostLoan& l) {
    return QStringLiteral("是否确定处理当前图书【") + l.title + QStringLiteral("】进行丢失罚款？");
}

void save(const Connection& c, const returnstore::FineRow& fine) {
    Transaction tx(c);
    returnstore::insertFine(c, fine);
    tx.commit();
}

WriteOff writeOff(const Connection& c, const returnstore::FineRow& fine, const LostLoan& loan) {
    Transaction tx(c);
    // The loan must match on serial, book and reader; 0 rows means it was returned or changed
    // meanwhile, and the book is then not touched.
    if (returnstore::deleteLostLoan(c, loan.serial, loan.bookId, loan.reader) != 1) return WriteOff::LoanGone;
    // Runs only after the loan is gone; a book row that no longer exists stops the write-off
    // before the fine is inserted.
    if (returnstore::markNotLendable(c, loan.bookId) != 1) return WriteOff::BookGone;
    returnstore::insertFine(c, fine);
    tx.commit();
    return WriteOff::Done;
}

QString message(WriteOff w) {
    switch (w) {
    case WriteOff::Done: return QStringLiteral("操作成功！");
    case WriteOff::LoanGone: return QStringLiteral("该借阅记录已经不存在，可能已经归还！罚款没有保存。");
    case WriteOff::BookGone: return QStringLiteral("该书籍已经不存在！罚款没有保存。");
    }
    return {};
}

}  // namespace lostfine
