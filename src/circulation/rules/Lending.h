#pragma once
// Lending at the counter without a screen: the write of a loan as one transaction, and the
// desk that a lending window drives (the reader looked up and checked, the items listed, the
// scans in their order of checks). Books, periodical issues and audio-visual items share it;
// they differ only in their counter::ItemKind and in how an item is searched.

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "circulation/rules/CounterRules.h"

class Connection;

namespace counter {

// ---- The write of a loan ----

struct LoanLine {
    qint64 itemId = 0;
    Day due;
};

struct LendRequest {
    QString reader;
    QVector<LoanLine> lines;
    Day today;
    QString operatorName;
    int renewalsAllowed = 0;
    // One-key lending counts each item on the reader's 借阅次数; a list commit counts once.
    bool countEachItem = true;
};

struct LendResult {
    bool lent = false;
    int refusedLine = -1;                          // the line that could not be lent
    Availability refusal = Availability::Available;
    QString reservingReader;                       // with ReservedByOther
    bool readerGone = false;                       // the reader row no longer exists
};

// Lends every line or none, in one transaction: for each line the availability is tested
// again, the loan row inserted, 借出次数 raised, the item's reservations deleted (books), and
// the copy taken off the shelf by a conditional update whose rows affected are checked; then
// the reader's 借阅次数 is raised. A refusal writes nothing; a database error (DbError) too.
LendResult lend(const Connection& c, const ItemKind& kind, int oneToOne, const LendRequest& r);

// ---- The desk ----

// How items are searched by a scan.
enum class ScanBy {
    Number,        // the item number, exact
    IsbnFragment,  // books: ISBN containing the text; several items open the picker over the part
    Title,         // periodicals: exact title, the first row decides
    Issn,          // periodicals: exact ISSN, the first row decides
};

enum class ScanStatus {
    Listed,          // accepted and listed (list lending)
    Lent,            // accepted, listed and lent (one-key lending)
    NoReader,        // no reader number typed
    NotLookedUp,     // a number typed but no reader looked up for it
    LimitReached,    // "借阅数量已经到达可借数量！"
    NoItemLimit,     // the reader type has no item limit
    EmptyNumber,     // nothing scanned
    NotFound,        // no such item
    NotChosen,       // several found and none chosen
    AlreadyListed,   // the item is listed already
    RepeatDeclined,  // the librarian said No to the repeat-loan question
    NotAvailable,    // see availability
    NoLoanDays,      // the reader type has no loan days: no due date
    NotWritten,      // accepted, but the write refused it (see write)
};

struct ScanOutcome {
    ScanStatus status = ScanStatus::NotFound;
    Availability availability = Availability::Available;
    QString reservingReader;
    LendResult write;  // with Lent and NotWritten
};

// An ISBN part held by at most this many items is answered with the items themselves.
constexpr int kFewPartItems = 100;

// What the desk asks the librarian during a scan.
struct DeskPrompts {
    // Several items of the scanned number, or the few (at most kFewPartItems) whose ISBN holds
    // the scanned part: returns the index of the chosen one, or -1.
    std::function<int(const QVector<Item>&)> chooseItem;
    // More than kFewPartItems items whose ISBN holds the scanned part (trimmed): returns the key
    // (ID) of the chosen one, or nothing. The picker lists the part's items itself
    // (counterstore::openItemsByIsbnPart), as many as there are, without the desk reading them.
    std::function<std::optional<qint64>(const QString& part)> choosePartItem;
    // "此书已经借阅过了，是否继续借阅？": true to go on.
    std::function<bool()> confirmRepeatLoan;
};

struct ListedItem {
    Item item;
    Day due;
    int lookup = 0;  // the reader look-up under which it was listed
};

struct ImportOutcome {
    bool noReservations = false;
    int listed = 0;
    QStringList refused;  // "number：reason" of reserved books that could not be listed or lent
    bool noLoanDays = false;
};

class LendingDesk {
public:
    LendingDesk(const Connection& c, const ItemKind& kind);

    // Settings read at each use (OneLend, Chongfu, OneToOne) and the operator.
    std::function<bool()> oneKey = [] { return true; };
    std::function<int()> chongfu = [] { return 0; };
    std::function<int()> oneToOne = [] { return 1; };
    std::function<QString()> operatorName = [] { return QString(); };

    // ---- The reader ----
    // Looks the reader up by the typed number (trimmed) and checks the card; on success the
    // reader, the limits and the open loans are kept until the next look-up or clearReader.
    ReaderRefusal lookUp(const QString& typedNumber);
    bool hasReader() const { return reader_.has_value(); }
    const Reader& reader() const { return *reader_; }
    const Limits& limits() const { return limits_; }
    int openLoans() const { return openLoans_; }
    void clearReader();

    // ---- The list ----
    const QVector<ListedItem>& listed() const { return listed_; }
    // Listed for this reader: in list lending anywhere in the list, in one-key lending among
    // the items lent since this reader was looked up.
    bool isListed(qint64 itemId) const;
    void removeListed(int row);
    void clearList() { listed_.clear(); }
    void clear();

    // ---- Scans and writes ----
    // The checks of a scan in their order: the reader, the item limit, the scanned text, the
    // search (and the picker), a second listing, the repeat-loan question (number scans),
    // availability, the due date; then the item is listed and, in one-key lending, lent.
    // `typedReader` is the reader box's text: empty is NoReader, a text without a reader
    // looked up is NotLookedUp.
    ScanOutcome scan(const QString& typedReader, const QString& text, ScanBy by, const DeskPrompts& prompts);
    // List lending: lends every listed item to the looked-up reader, all or none. The list is
    // emptied when they were lent.
    LendResult commit();
    // Lists (and in one-key lending lends) the reader's reserved books that exist, skipping
    // those listed already and refusing those that are not available.
    ImportOutcome importReservations();

    // The items the item limit counts besides the open loans: in list lending every listed
    // item (they will all be lent to this reader); in one-key lending the items lent since
    // this reader was looked up (earlier rows were lent to someone else, or are among the
    // open loans counted at the look-up).
    int countedAgainstLimit() const;

private:
    // The item a scan finds (the one the librarian chose among several), or the status that
    // ends the scan (NotFound, NotChosen).
    struct Found {
        std::optional<Item> item;
        ScanStatus status = ScanStatus::NotFound;
    };
    Found find(const QString& text, ScanBy by, const DeskPrompts& prompts) const;
    LendResult lendNow(const QVector<ListedItem>& items, bool countEachItem);
    ScanOutcome accept(const Item& it, ScanOutcome o);

    const Connection& c_;
    const ItemKind& kind_;
    std::optional<Reader> reader_;
    Limits limits_;
    int openLoans_ = 0;
    int lookup_ = 0;
    QVector<ListedItem> listed_;
};

}  // namespace counter
