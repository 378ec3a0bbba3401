#pragma once
// Returns and renewals at the counter without a screen. The desk a return window drives holds
// the reader looked up, the type's rates and the listed loans with their charges and ticks;
// the desk a renewal window drives holds the reader's loans with their renewal counts. Books,
// periodical issues and audio-visual items share them through their counter::ItemKind. Each
// return and each renewal batch is one transaction addressing loans by their 序号.

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "circulation/rules/CounterRules.h"
#include "circulation/storage/ReturnStore.h"

class Connection;

namespace counter {

// The reader a counter desk works for: looked up, checked, with the type's limits and rates.
struct DeskReader {
    std::optional<Reader> reader;
    Limits limits;
    int openLoans = 0;
};
// Looks the reader up by the typed number (trimmed) and checks the card (its validity only
// with `testExpiry`); on a refusal `into` is emptied.
ReaderRefusal lookUpReader(const Connection& c, const ItemKind& kind, const QString& typedNumber, const Day& today,
                           bool testExpiry, DeskReader& into);

// ---- Returns ----

enum class ReturnMode { ReaderThenScans = 0, AllLoans = 1, OneKey = 2 };

struct ReturnLine {
    returnstore::Loan loan;
    Charge charge;
    bool ticked = true;
};

enum class ReturnStatus {
    Done,           // the look-up or scan listed what it found; a one-key scan returned its loan
    Refused,        // the reader look-up refused (see `refusal`)
    NoLoans,        // "该读者还未借阅书籍！"
    NoReader,       // a scan of mode 0 without a reader number
    NotLookedUp,    // a reader number typed but no reader looked up for it
    EmptyNumber,    // nothing scanned (mode 2 resets the window)
    NotFound,       // no such item
    NotChosen,      // several found and none chosen
    NotOnLoan,      // the item is not lent
    AlreadyListed,  // the loan is listed already
    Ignored,        // the entry does nothing in this mode
    ReturnGone,     // a one-key return found its loan returned meanwhile: nothing written
};

struct ReturnOutcome {
    ReturnStatus status = ReturnStatus::Done;
    ReaderRefusal refusal = ReaderRefusal::None;
    int added = 0;  // rows added to the list
};

enum class CommitStatus {
    Returned,
    OneKeyMode,     // "当前还书方式为扫描图书条码后自动还书，不需要点此按钮！"
    NoReader,       // "请先输入读者编号或书籍编号！"
    EmptyList,      // "该读者没有借阅图书！"
    NothingTicked,  // "请选中要归还的书籍！"
    ListedTwice,    // one loan is listed twice: nothing written
    LoanGone,       // a listed loan was returned meanwhile: nothing written, the row dropped
    ItemGone,       // the item row of a listed loan no longer exists: nothing written
};

struct CommitOutcome {
    CommitStatus status = CommitStatus::Returned;
    int returned = 0;
    QString itemNumber;  // with LoanGone / ItemGone / ListedTwice
};

class ReturnDesk {
public:
    ReturnDesk(const Connection& c, const ItemKind& kind);

    // Settings read at each use, and the operator.
    std::function<ReturnMode()> mode = [] { return ReturnMode::AllLoans; };
    std::function<int()> oneToOne = [] { return 1; };
    std::function<QString()> operatorName = [] { return QString(); };

    // ---- The reader ----
    // Looks the reader up (lost and cancelled cards refused, validity not tested), reads the
    // rates and counts the open loans; empties the list. In ReturnMode::AllLoans every open
    // loan is listed, ticked.
    ReturnOutcome lookUp(const QString& typedNumber);
    bool hasReader() const { return at_.reader.has_value(); }
    const Reader& reader() const { return *at_.reader; }
    const Limits& limits() const { return at_.limits; }
    int openLoans() const { return at_.openLoans; }

    // ---- Scans ----
    // Several items found: the index of the chosen one, or -1.
    using Chooser = std::function<int(const QVector<Item>&)>;
    // A scan of an item number. AllLoans: the item's borrower is looked up and all of that
    // reader's loans listed. ReaderThenScans: the looked-up reader's loans of the item are
    // added. OneKey: the item's first loan is returned at once (one transaction).
    // `typedReader` is the reader box's text.
    ReturnOutcome scanNumber(const QString& typedReader, const QString& number, const Chooser& choose);
    // The same by exact ISBN (ISSN); OneKey ignores it.
    ReturnOutcome scanIsbn(const QString& typedReader, const QString& isbn, const Chooser& choose);

    // ---- The list and its totals ----
    const QVector<ReturnLine>& lines() const { return lines_; }
    void setTicked(int row, bool on);
    void tickAll(bool on);
    // Sums over the ticked rows.
    Money fineTotal() const;
    Money rentTotal() const;
    Money total() const { return fineTotal() + rentTotal(); }

    // 归还: returns every ticked loan in one transaction, or none. Each deletes exactly its
    // loan row (by 序号, of the looked-up reader), writes one history row with the charge
    // listed, and puts the copy back. Returned loans leave the list.
    CommitOutcome commit(const QString& typedReader);

    // Empties the reader, the rates and the list.
    void clear();

private:
    ReturnLine lineFor(const returnstore::Loan& l) const;
    // Adds the loans that are not listed yet; AlreadyListed when every one was.
    ReturnOutcome addLoans(const QVector<returnstore::Loan>& loans);
    ReturnOutcome byItems(const QString& typedReader, const QVector<Item>& items, const Chooser& choose);
    ReturnOutcome oneKey(const QString& number);
    // Writes the returns of these lines inside the caller's transaction.
    CommitOutcome write(const QVector<int>& rows);

    const Connection& c_;
    const ItemKind& kind_;
    DeskReader at_;
    QVector<ReturnLine> lines_;
};

// ---- Renewals ----

struct RenewalLine {
    returnstore::Loan loan;
    bool ticked = false;
    bool renewable() const { return loan.renewalsMade < loan.renewalsAllowed; }
};

enum class RenewalStatus {
    Renewed,
    NoReader,         // "请先输入读者编号！"
    NotLookedUp,      // a number typed but no reader looked up for it
    EmptyList,        // "该读者没有续借图书信息！"
    NothingToRenew,   // "请选中要续借的书籍！达到续借次数的书籍将不能续借！"
    NoRenewalDays,    // the reader type has no renewal days
    Gone,             // a loan was returned or renewed elsewhere meanwhile: nothing written
};

struct RenewalOutcome {
    RenewalStatus status = RenewalStatus::Renewed;
    int renewed = 0;
    QString itemNumber;  // with Gone
};

class RenewalDesk {
public:
    RenewalDesk(const Connection& c, const ItemKind& kind);

    // Looks the reader up as lending does (the card's validity tested) and lists every open
    // loan, unticked.
    ReaderRefusal lookUp(const QString& typedNumber);
    bool hasReader() const { return at_.reader.has_value(); }
    const Reader& reader() const { return *at_.reader; }
    const Limits& limits() const { return at_.limits; }
    int openLoans() const { return at_.openLoans; }

    const QVector<RenewalLine>& lines() const { return lines_; }
    void setTicked(int row, bool on);
    void tickAll(bool on);

    // Unticks the rows whose renewals are used up, then renews the rest in one transaction:
    // 借阅日期 today, 应还日期 today plus the type's renewal days, 已经续借 + 1. The list is
    // emptied when they were renewed.
    RenewalOutcome renew(const QString& typedReader);

    void clear();

private:
    const Connection& c_;
    const ItemKind& kind_;
    DeskReader at_;
    QVector<RenewalLine> lines_;
};

}  // namespace counter
