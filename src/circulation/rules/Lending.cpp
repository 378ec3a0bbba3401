/*
 * Writes loans and keeps the state of one lending window. lend() tests again and writes every line
 * inside one transaction and commits only when all of them and the reader's count succeed.
 * LendingDesk keeps the reader of the last successful lookUp with its limits and open loans, and
 * the items listed so far, each tagged with the look-up it was taken under. scan() passes only for
 * the reader looked up, finds the item, then lists it, or in one-key lending writes it at once
 * through lendNow(); commit() writes the whole list, and importReservations() takes the reader's
 * reserved books the same way.
 */
#include "circulation/rules/Lending.h"

#include "circulation/storage/CounterStore.h"
#include "core/Db.h"

namespace counter {

namespace {

// A scan that ends without an item taken.
ScanOutcome stopped(ScanStatus s) {
    ScanOutcome o;
    o.status = s;
    return o;
}

// The reader of the first reservation, read only where it can decide (a copy marked reserved).
std::optional<QString> reservationThatDecides(const Connection& c, const ItemKind& kind, int oneToOne, const Item& it) {
    // Availability ignores the reservation except for a reserved copy counted one row per copy in
    // a kind that takes reservations, so the query is skipped elsewhere.
    if (!kind.reservations || oneToOne != 1 || it.state != QStringLiteral("已被预定")) return std::nullopt;
    return counterstore::firstReservationReader(c, it.id);
}

}  // namespace

LendResult lend(const Connection& c, const ItemKind& kind, int oneToOne, const LendRequest& r) {
    LendResult out;
    // Every refusal below returns before tx.commit(), so none of the lines' writes is committed.
    Transaction tx(c);
    for (int i = 0; i < r.lines.size(); ++i) {
        const LoanLine& line = r.lines[i];
        // Tested again inside the transaction: another counter may have lent the copy since
        // it was scanned.
        const auto it = counterstore::item(c, kind, line.itemId);
        const auto reserving = it ? reservationThatDecides(c, kind, oneToOne, *it) : std::nullopt;
        const Availability a = it ? availability(kind, oneToOne, *it, reserving, r.reader)
                                  : (oneToOne == 1 ? Availability::NotOnShelf : Availability::NoCopyLeft);
        if (a != Availability::Available) {
            out.refusedLine = i;
            out.refusal = a;
            out.reservingReader = reserving.value_or(QString());
            return out;
        }
        // Loan, lending count and the item's reservations are written before the copy is taken; a
        // takeCopy() result other than 1 refuses the line after those writes, uncommitted.
        counterstore::insertLoan(c, kind, r.reader, line.itemId, r.today, line.due, r.operatorName, r.renewalsAllowed);
        counterstore::countLending(c, kind, line.itemId);
        if (kind.reservations) counterstore::deleteReservationsOf(c, line.itemId);
        if (counterstore::takeCopy(c, kind, oneToOne, line.itemId) != 1) {
            out.refusedLine = i;
            out.refusal = oneToOne == 1 ? Availability::NotOnShelf : Availability::NoCopyLeft;
            return out;
        }
    }
    // The reader's loans are raised by the number of lines or by 1; a result other than 1 is
    // reported as the reader gone, and nothing is committed.
    if (counterstore::countReaderLoans(c, r.reader, r.countEachItem ? int(r.lines.size()) : 1) != 1) {
        out.readerGone = true;
        return out;
    }
    tx.commit();
    out.lent = true;
    return out;
}

LendingDesk::LendingDesk(const Connection& c, const ItemKind& kind) : c_(c), kind_(kind) {}

ReaderRefusal LendingDesk::lookUp(const QString& typedNumber) {
    const QString number = typedNumber.trimmed();
    std::optional<Reader> r;
    // A blank number is not looked up, so checkReader() reports EmptyNumber.
    if (!number.isEmpty()) r = counterstore::reader(c_, number);
    const ReaderRefusal refusal = checkReader(number, r, Day::today(), true);
    if (refusal != ReaderRefusal::None) {
        // Nothing may be lent to a reader that did not pass.
        clearReader();
        return refusal;
    }
    // Limits and open loans are read once here; later loans of this reader elsewhere are not seen
    // before the next look-up.
    limits_ = limitsFor(kind_, counterstore::readerType(c_, kind_, r->type));
    openLoans_ = counterstore::openLoans(c_, kind_, r->number);
    reader_ = std::move(r);
    // Items listed under earlier look-ups keep their old number, which isListed() and
    // countedAgainstLimit() use in one-key lending.
    ++lookup_;
    return ReaderRefusal::None;
}

void LendingDesk::clearReader() {
    reader_.reset();
    limits_ = {};
    openLoans_ = 0;
}

bool LendingDesk::isListed(qint64 itemId) const {
    // Waiting for 借阅, every listed item counts; in one-key lending only items of the current
    // look-up.
    const bool all = !oneKey();
    for (const ListedItem& l : listed_)
        if (l.item.id == itemId && (all || l.lookup == lookup_)) return true;
    return false;
}

void LendingDesk::removeListed(int row) {
    // A row outside the list is ignored.
    if (row >= 0 && row < listed_.size()) listed_.remove(row);
}

void LendingDesk::clear() {
    clearReader();
    listed_.clear();
}

int LendingDesk::countedAgainstLimit() const {
    const bool all = !oneKey();
    int n = 0;
    for (const ListedItem& l : listed_)
        if (all || l.lookup == lookup_) ++n;
    return n;
}

LendResult LendingDesk::lendNow(const QVector<ListedItem>& items, bool countEachItem) {
    LendRequest r;
    // reader_ is dereferenced unchecked: accept() is reached only after scan() matched the reader,
    // and commit() returns first without one.
    r.reader = reader_->number;
    r.today = Day::today();
    r.operatorName = operatorName();
    // A type without a renewal count writes 0 renewals.
    r.renewalsAllowed = limits_.renewals.value_or(0);
    r.countEachItem = countEachItem;
    for (const ListedItem& l : items) r.lines << LoanLine{l.item.id, l.due};
    return lend(c_, kind_, oneToOne(), r);
}

ScanOutcome LendingDesk::scan(const QString& typedReader, const QString& text, ScanBy by, const DeskPrompts& prompts) {
    ScanOutcome o;
    const QString typed = typedReader.trimmed();
    if (typed.isEmpty()) return stopped(ScanStatus::NoReader);
    // The typed number must be the one looked up, in any letter case, so a number changed after
    // the look-up is refused.
    if (!reader_ || reader_->number.compare(typed, Qt::CaseInsensitive) != 0) return stopped(ScanStatus::NotLookedUp);
    if (!limits_.items) return stopped(ScanStatus::NoItemLimit);
    // The limit is tested before any item is read: limit 5, 4 open loans and 1 listed stops the
    // scan here.
    if (!withinItemLimit(limits_, openLoans_, countedAgainstLimit())) return stopped(ScanStatus::LimitReached);
    const QString t = text.trimmed();
    if (t.isEmpty()) return stopped(ScanStatus::EmptyNumber);

    const Found found = find(t, by, prompts);
    if (!found.item) return stopped(found.status);
    const Item& it = *found.item;
    // A list waiting for 借阅 takes an item once; in one-key lending the listed items are lent
    // already, and the shelf says why the same item cannot go out again.
    if (!oneKey() && isListed(it.id)) return stopped(ScanStatus::AlreadyListed);
    // chongfu() is tested first so the returnedBefore() query runs only where the question can be
    // asked; a missing prompt counts as declined.
    if (by == ScanBy::Number && chongfu() == 1 &&
        asksRepeatLoan(chongfu(), true, counterstore::returnedBefore(c_, kind_, reader_->number, it.id)) &&
        !(prompts.confirmRepeatLoan && prompts.confirmRepeatLoan()))
        return stopped(ScanStatus::RepeatDeclined);
    return accept(it, o);
}

LendingDesk::Found LendingDesk::find(const QString& t, ScanBy by, const DeskPrompts& prompts) const {
    Found out;
    QVector<Item> found;
    switch (by) {
    case ScanBy::Number: found = counterstore::itemsByNumber(c_, kind_, t); break;
    case ScanBy::Title: found = counterstore::itemsByColumn(c_, kind_, kind_.titleColumn, t); break;
    case ScanBy::Issn: found = counterstore::itemsByColumn(c_, kind_, kind_.isbnColumn, t); break;
    case ScanBy::IsbnFragment: {
        // A part may be held by a large share of the books. One reading of the ISBNs' index
        // finds the keys of a part held by a few (a rare part is found only by reading the whole
        // index, once): those books are read by key and offered as the number's are. A part held
        // by more is left to the picker, which reads its books itself in steps; only the book
        // taken is read here.
        const QVector<qint64> keys = counterstore::itemKeysByIsbnPart(c_, kind_, t, kFewPartItems + 1);
        if (keys.size() <= kFewPartItems) {
            found = counterstore::itemsByKeys(c_, kind_, keys);
            break;
        }
        // Without a picker the scan ends as NotChosen.
        const std::optional<qint64> key = prompts.choosePartItem ? prompts.choosePartItem(t) : std::nullopt;
        if (!key) {
            out.status = ScanStatus::NotChosen;
            return out;
        }
        out.item = counterstore::item(c_, kind_, *key);  // none: deleted meanwhile, not found
        return out;
    }
    }
    // No match leaves no item and the default status.
    if (found.isEmpty()) return out;
    int chosen = 0;
    // Title and ISSN matches take the first row without asking.
    const bool picks = by == ScanBy::Number || by == ScanBy::IsbnFragment;
    if (picks && found.size() > 1) {
        chosen = prompts.chooseItem ? prompts.chooseItem(found) : -1;
        // A chooser answering -1 or an index outside the matches ends the scan as NotChosen.
        if (chosen < 0 || chosen >= found.size()) {
            out.status = ScanStatus::NotChosen;
            return out;
        }
    }
    out.item = found[chosen];
    return out;
}

ScanOutcome LendingDesk::accept(const Item& it, ScanOutcome o) {
    const auto reserving = reservationThatDecides(c_, kind_, oneToOne(), it);
    o.availability = availability(kind_, oneToOne(), it, reserving, reader_->number);
    if (o.availability != Availability::Available) {
        o.status = ScanStatus::NotAvailable;
        o.reservingReader = reserving.value_or(QString());
        return o;
    }
    const auto due = dueDate(limits_, Day::today());
    if (!due) {
        o.status = ScanStatus::NoLoanDays;
        return o;
    }
    // The item is listed before writing because lendNow() takes it from the list; a failed write
    // removes it, leaving the list as before.
    listed_ << ListedItem{it, *due, lookup_};
    if (!oneKey()) {
        o.status = ScanStatus::Listed;
        return o;
    }
    // A single line whose write raises the reader's loans by one.
    o.write = lendNow({listed_.last()}, true);
    if (!o.write.lent) {
        listed_.removeLast();
        o.status = ScanStatus::NotWritten;
        return o;
    }
    o.status = ScanStatus::Lent;
    return o;
}

LendResult LendingDesk::commit() {
    // Nothing to lend gives a default result, lent false.
    if (!reader_ || listed_.isEmpty()) return {};
    LendResult r = lendNow(listed_, false);
    // After a refusal the list stays, and refusedLine indexes it, so the refused item can be
    // removed and the rest lent again.
    if (r.lent) listed_.clear();
    return r;
}

ImportOutcome LendingDesk::importReservations() {
    ImportOutcome o;
    if (!reader_) return o;
    const QStringList numbers = counterstore::reservedBookNumbers(c_, reader_->number);
    if (numbers.isEmpty()) {
        o.noReservations = true;
        return o;
    }
    const auto due = dueDate(limits_, Day::today());
    if (!due) {
        o.noLoanDays = true;
        return o;
    }
    for (const QString& number : numbers) {
        const QVector<Item> found = counterstore::itemsByNumber(c_, kind_, number);
        // Only the first match of a number is considered; numbers not found or already listed are
        // skipped without a refusal.
        if (found.isEmpty() || isListed(found.first().id)) continue;
        const Item& it = found.first();
        const auto reserving = reservationThatDecides(c_, kind_, oneToOne(), it);
        const Availability a = availability(kind_, oneToOne(), it, reserving, reader_->number);
        if (a != Availability::Available) {
            // Each refusal names the number and its reason, and the import goes on with the next
            // reservation.
            o.refused << number + QStringLiteral("：") + message(kind_, a, reserving.value_or(QString()));
            continue;
        }
        listed_ << ListedItem{it, *due, lookup_};
        // In one-key lending each reserved item is written at once; otherwise it waits for
        // commit().
        if (oneKey()) {
            const LendResult w = lendNow({listed_.last()}, true);
            if (!w.lent) {
                listed_.removeLast();
                o.refused << number + QStringLiteral("：") +
                                 (w.readerGone ? message(ReaderRefusal::NotFound) : message(kind_, w.refusal, w.reservingReader));
                continue;
            }
        }
        // Counts items listed, which in one-key lending are also written.
        ++o.listed;
    }
    return o;
}

}  // namespace counter
