/*
 * Return and renewal desks for one ItemKind. Both look the reader up through lookUpReader, which
 * fills a DeskReader with the reader, the limits and the count of open loans; the return desk does
 * not test the card's expiry, the renewal desk does. ReturnDesk keeps ReturnLine rows, each a loan
 * with its charge reckoned when it was listed, and how they fill depends on mode(): OneKey returns
 * each scanned item at once, ReaderThenScans adds only the looked-up reader's loans of scanned
 * items, and AllLoans lists every loan of a reader, found by look-up or as the holder of a scanned
 * item. write does the row writes inside its caller's Transaction. commit and oneKey open that
 * transaction and commit only when every line was returned.
 */
#include "circulation/rules/Returns.h"

#include <QSet>

#include "circulation/storage/CounterStore.h"
#include "core/Db.h"

using returnstore::Loan;

namespace counter {

ReaderRefusal lookUpReader(const Connection& c, const ItemKind& kind, const QString& typedNumber, const Day& today,
                           bool testExpiry, DeskReader& into) {
    // An empty number skips the database, leaving r empty for checkReader to judge.
    const QString number = typedNumber.trimmed();
    std::optional<Reader> r;
    if (!number.isEmpty()) r = counterstore::reader(c, number);
    const ReaderRefusal refusal = checkReader(number, r, today, testExpiry);
    // into is reset before the refusal returns, so a refused look-up leaves no earlier reader
    // behind and hasReader is false.
    into = {};
    if (refusal != ReaderRefusal::None) return refusal;
    into.limits = limitsFor(kind, counterstore::readerType(c, kind, r->type));
    into.openLoans = counterstore::openLoans(c, kind, r->number);
    into.reader = std::move(r);
    return ReaderRefusal::None;
}

// ---- Returns ----

ReturnDesk::ReturnDesk(const Connection& c, const ItemKind& kind) : c_(c), kind_(kind) {}

void ReturnDesk::clear() {
    at_ = {};
    lines_.clear();
}

ReturnLine ReturnDesk::lineFor(const Loan& l) const {
    ReturnLine line;
    line.loan = l;
    // The charge uses today and the limits of the reader at listing time; a line keeps that charge
    // until it is written.
    line.charge = charge(l.borrowed, l.due, Day::today(), at_.limits.rentRate, at_.limits.fineRate);
    return line;
}

ReturnOutcome ReturnDesk::lookUp(const QString& typedNumber) {
    // The list is emptied first, even when the look-up is refused.
    lines_.clear();
    ReturnOutcome o;
    o.refusal = lookUpReader(c_, kind_, typedNumber, Day::today(), false, at_);
    if (o.refusal != ReaderRefusal::None) {
        o.status = ReturnStatus::Refused;
        return o;
    }
    // With no open loans the reader stays looked up and the list stays empty.
    if (at_.openLoans == 0) {
        o.status = ReturnStatus::NoLoans;
        return o;
    }
    // Only AllLoans lists loans at look-up; the other modes list them from scans.
    if (mode() == ReturnMode::AllLoans) {
        for (const Loan& l : returnstore::loansOfReader(c_, kind_, at_.reader->number)) lines_ << lineFor(l);
        o.added = int(lines_.size());
    }
    return o;
}

ReturnOutcome ReturnDesk::addLoans(const QVector<Loan>& loans) {
    ReturnOutcome o;
    bool listedAlready = false;
    for (const Loan& l : loans) {
        // Duplicates are found by loan serial. AlreadyListed is set only when every loan was
        // listed already; with no loans at all, status keeps its default and added is 0.
        const bool listed = std::any_of(lines_.begin(), lines_.end(),
                                        [&](const ReturnLine& x) { return x.loan.serial == l.serial; });
        if (listed) {
            listedAlready = true;
            continue;
        }
        lines_ << lineFor(l);
        ++o.added;
    }
    if (o.added == 0 && listedAlready) o.status = ReturnStatus::AlreadyListed;
    return o;
}

ReturnOutcome ReturnDesk::byItems(const QString& typedReader, const QVector<Item>& items, const Chooser& choose) {
    ReturnOutcome o;
    if (items.isEmpty()) {
        o.status = ReturnStatus::NotFound;
        return o;
    }
    int chosen = 0;
    if (items.size() > 1) {
        // A missing chooser counts as nothing chosen, and so does an index outside the items.
        chosen = choose ? choose(items) : -1;
        if (chosen < 0 || chosen >= items.size()) {
            o.status = ReturnStatus::NotChosen;
            return o;
        }
    }
    const qint64 itemId = items[chosen].id;
    if (mode() == ReturnMode::ReaderThenScans)
        return addLoans(returnstore::loansOfItem(c_, kind_, itemId, at_.reader->number));
    Q_UNUSED(typedReader);
    // AllLoans takes loans of any holder; lookUp then replaces the list with every loan of the
    // first loan's reader.
    const QVector<Loan> loans = returnstore::loansOfItem(c_, kind_, itemId);
    if (loans.isEmpty()) {
        o.status = ReturnStatus::NotOnLoan;
        return o;
    }
    return lookUp(loans.first().reader);
}

ReturnOutcome ReturnDesk::scanNumber(const QString& typedReader, const QString& number, const Chooser& choose) {
    const QString text = number.trimmed();
    ReturnOutcome o;
    switch (mode()) {
    case ReturnMode::OneKey:
        return oneKey(text);
    case ReturnMode::ReaderThenScans: {
        if (typedReader.trimmed().isEmpty()) {
            o.status = ReturnStatus::NoReader;
            return o;
        }
        if (!hasReader()) {
            o.status = ReturnStatus::NotLookedUp;
            return o;
        }
        // Every loan of this reader on an item of this number; one the reader does not hold
        // adds nothing.
        QVector<Loan> loans;
        // Every item of the number is searched and no chooser is asked.
        for (const Item& it : counterstore::itemsByNumber(c_, kind_, text))
            loans << returnstore::loansOfItem(c_, kind_, it.id, at_.reader->number);
        return addLoans(loans);
    }
    case ReturnMode::AllLoans:
        return byItems(typedReader, counterstore::itemsByNumber(c_, kind_, text), choose);
    }
    return o;
}

ReturnOutcome ReturnDesk::scanIsbn(const QString& typedReader, const QString& isbn, const Chooser& choose) {
    const QString text = isbn.trimmed();
    ReturnOutcome o;
    // One-key returns ignore ISBN scans, and so does a kind without an ISBN column.
    if (mode() == ReturnMode::OneKey || kind_.isbnColumn.isEmpty()) {
        o.status = ReturnStatus::Ignored;
        return o;
    }
    QVector<Item> items = counterstore::itemsByColumn(c_, kind_, kind_.isbnColumn, text);
    if (mode() == ReturnMode::ReaderThenScans) {
        if (typedReader.trimmed().isEmpty()) {
            o.status = ReturnStatus::NoReader;
            return o;
        }
        if (!hasReader()) {
            o.status = ReturnStatus::NotLookedUp;
            return o;
        }
        // Only the items this reader holds.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const Item& it) {
                                       return returnstore::loansOfItem(c_, kind_, it.id, at_.reader->number).isEmpty();
                                   }),
                    items.end());
    }
    return byItems(typedReader, items, choose);
}

ReturnOutcome ReturnDesk::oneKey(const QString& number) {
    ReturnOutcome o;
    if (number.isEmpty()) {
        o.status = ReturnStatus::EmptyNumber;
        return o;
    }
    // The first open loan of an item of this number, whoever holds it.
    std::optional<Loan> first;
    // The loan with the smallest serial wins across all items of the number.
    for (const Item& it : counterstore::itemsByNumber(c_, kind_, number))
        for (const Loan& l : returnstore::loansOfItem(c_, kind_, it.id))
            if (!first || l.serial < first->serial) first = l;
    if (!first) {
        o.status = ReturnStatus::NotOnLoan;
        return o;
    }
    // The holder's card: lost and cancelled cards are refused and the loan stays.
    const auto holder = counterstore::reader(c_, first->reader);
    o.refusal = checkReader(first->reader, holder, Day::today(), false);
    if (o.refusal != ReaderRefusal::None) {
        o.status = ReturnStatus::Refused;
        return o;
    }
    // Another reader's item starts a new list.
    if (!hasReader() || at_.reader->number != holder->number) {
        lines_.clear();
        at_ = {};
        at_.limits = limitsFor(kind_, counterstore::readerType(c_, kind_, holder->type));
        at_.reader = holder;
    }
    // The line is appended first because write takes row indices; it is removed again if the write
    // fails.
    lines_ << lineFor(*first);
    {
        Transaction tx(c_);
        const CommitOutcome w = write({int(lines_.size()) - 1});
        if (w.status != CommitStatus::Returned) {
            lines_.removeLast();
            // ReturnGone stands for either LoanGone or ItemGone from write, and the transaction is
            // left without commit.
            o.status = ReturnStatus::ReturnGone;
            return o;
        }
        tx.commit();
    }
    at_.openLoans = counterstore::openLoans(c_, kind_, at_.reader->number);
    o.added = 1;
    return o;
}

void ReturnDesk::setTicked(int row, bool on) {
    // Rows outside the list are ignored.
    if (row >= 0 && row < lines_.size()) lines_[row].ticked = on;
}

void ReturnDesk::tickAll(bool on) {
    for (ReturnLine& l : lines_) l.ticked = on;
}

Money ReturnDesk::fineTotal() const {
    Money sum;
    for (const ReturnLine& l : lines_)
        if (l.ticked) sum += l.charge.fine;
    return sum;
}

Money ReturnDesk::rentTotal() const {
    Money sum;
    for (const ReturnLine& l : lines_)
        if (l.ticked) sum += l.charge.rent;
    return sum;
}

// Needs at_.reader set and valid row indices, and opens no transaction of its own. Per line it
// deletes the loan, inserts the return record and puts the copy back, and it stops at the first
// line whose delete or copy update does not touch exactly one row.
CommitOutcome ReturnDesk::write(const QVector<int>& rows) {
    CommitOutcome o;
    const QString reader = at_.reader->number;
    for (int row : rows) {
        const ReturnLine& l = lines_[row];
        // The delete matches serial and reader, so a loan returned meanwhile or held by another
        // reader touches 0 rows.
        if (returnstore::deleteLoan(c_, kind_, l.loan.serial, reader) != 1) {
            o.status = CommitStatus::LoanGone;
            o.itemNumber = l.loan.item.number;
            return o;
        }
        returnstore::ReturnRecord r;
        r.reader = reader;
        r.itemId = l.loan.item.id;
        r.borrowed = l.loan.borrowed;
        r.returned = Day::today();
        r.daysLent = l.charge.daysLent;
        r.rent = l.charge.rent;
        r.overdue = l.charge.overdueText();
        r.fine = l.charge.fine;
        r.operatorName = operatorName();
        returnstore::insertReturn(c_, kind_, r);
        // The copy update depends on the OneToOne setting and must touch exactly one item row.
        if (returnstore::putCopyBack(c_, kind_, oneToOne(), l.loan.item.id) != 1) {
            o.status = CommitStatus::ItemGone;
            o.itemNumber = l.loan.item.number;
            return o;
        }
        ++o.returned;
    }
    return o;
}

CommitOutcome ReturnDesk::commit(const QString& typedReader) {
    CommitOutcome o;
    // CommitOutcome starts as Returned, so a status still Returned here means every check passed;
    // the first failing check decides.
    if (mode() == ReturnMode::OneKey) o.status = CommitStatus::OneKeyMode;
    else if (typedReader.trimmed().isEmpty() || !hasReader()) o.status = CommitStatus::NoReader;
    else if (lines_.isEmpty()) o.status = CommitStatus::EmptyList;
    if (o.status != CommitStatus::Returned) return o;
    QVector<int> rows;
    QSet<qint64> serials;
    for (int i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].ticked) continue;
        // The same loan ticked on two rows is refused before anything is written.
        if (serials.contains(lines_[i].loan.serial)) {
            o.status = CommitStatus::ListedTwice;
            o.itemNumber = lines_[i].loan.item.number;
            return o;
        }
        serials.insert(lines_[i].loan.serial);
        rows << i;
    }
    if (rows.isEmpty()) {
        o.status = CommitStatus::NothingTicked;
        return o;
    }
    {
        Transaction tx(c_);
        o = write(rows);
        // Commit only when every ticked row was returned.
        if (o.status == CommitStatus::Returned) tx.commit();
    }
    if (o.status != CommitStatus::Returned) {
        // Nothing was written; a loan returned elsewhere cannot be returned here again.
        if (o.status == CommitStatus::LoanGone)
            lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                        [&](const ReturnLine& l) { return !returnstore::loanExists(c_, kind_, l.loan.serial); }),
                         lines_.end());
        return o;
    }
    // rows is ascending, so removing from the last index down keeps the lower indices valid.
    for (int i = int(rows.size()) - 1; i >= 0; --i) lines_.removeAt(rows[i]);
    at_.openLoans = counterstore::openLoans(c_, kind_, at_.reader->number);
    return o;
}

// ---- Renewals ----

RenewalDesk::RenewalDesk(const Connection& c, const ItemKind& kind) : c_(c), kind_(kind) {}

void RenewalDesk::clear() {
    at_ = {};
    lines_.clear();
}

ReaderRefusal RenewalDesk::lookUp(const QString& typedNumber) {
    lines_.clear();
    // Renewals, unlike returns, refuse an expired card.
    const ReaderRefusal r = lookUpReader(c_, kind_, typedNumber, Day::today(), true, at_);
    if (r != ReaderRefusal::None) return r;
    // Every open loan is listed unticked.
    for (const Loan& l : returnstore::loansOfReader(c_, kind_, at_.reader->number)) lines_ << RenewalLine{l, false};
    return r;
}

void RenewalDesk::setTicked(int row, bool on) {
    if (row >= 0 && row < lines_.size()) lines_[row].ticked = on;
}

void RenewalDesk::tickAll(bool on) {
    for (RenewalLine& l : lines_) l.ticked = on;
}

RenewalOutcome RenewalDesk::renew(const QString& typedReader) {
    RenewalOutcome o;
    if (typedReader.trimmed().isEmpty()) o.status = RenewalStatus::NoReader;
    else if (!hasReader()) o.status = RenewalStatus::NotLookedUp;
    else if (lines_.isEmpty()) o.status = RenewalStatus::EmptyList;
    if (o.status != RenewalStatus::Renewed) return o;
    // Rows whose renewals are used up are unticked first.
    QVector<int> rows;
    for (int i = 0; i < lines_.size(); ++i) {
        // Ticked rows that cannot be renewed are unticked without a message, so they stay unticked
        // after this call.
        if (lines_[i].ticked && !lines_[i].renewable()) lines_[i].ticked = false;
        if (lines_[i].ticked) rows << i;
    }
    if (rows.isEmpty()) {
        o.status = RenewalStatus::NothingToRenew;
        return o;
    }
    // A reader type without renewal days writes nothing.
    if (!at_.limits.renewalDays) {
        o.status = RenewalStatus::NoRenewalDays;
        return o;
    }
    const Day today = Day::today();
    // Every renewed loan gets the same due date: with 30 renewal days, 30 days after today.
    const Day due = today.addDays(*at_.limits.renewalDays);
    Transaction tx(c_);
    for (int row : rows) {
        const Loan& l = lines_[row].loan;
        // The update matches serial and reader; any count but one returns Gone before commit, so
        // no earlier row is kept either.
        if (returnstore::renewLoan(c_, kind_, l.serial, at_.reader->number, today, due) != 1) {
            o.status = RenewalStatus::Gone;
            o.itemNumber = l.item.number;
            return o;
        }
        ++o.renewed;
    }
    tx.commit();
    // The list is emptied after success; a new look-up shows the new due dates.
    lines_.clear();
    return o;
}

}  // namespace counter
