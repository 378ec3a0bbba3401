#pragma once
// The rules of the counter, shared by books, periodical issues and audio-visual items: the
// reader's card, the lending limits of the reader's type, the item limit, availability and
// reservations, the due date, the repeat-loan question and the charge at return. The three
// kinds of item follow the same rules on different tables and columns, described by an
// ItemKind; nothing here reads the database or the clock ("today" is always handed in).

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/Day.h"
#include "core/Money.h"

namespace counter {

// Where one kind of item lives and what the counter says about it.
struct ItemKind {
    QString itemTable;        // 书籍资料
    QString numberColumn;     // 书籍编号
    QString titleColumn;      // 书籍名称
    QString priceColumn;      // 书籍价格
    QString remainingColumn;  // 馆内剩余: copies on the shelf when copies are counted
    QString volumeColumn;     // 当前本数 (books only; empty for the others)
    QString secretColumn;     // 密级 (empty where the table has none)
    QString isbnColumn;       // 标准ISBN / 标准ISSN (empty for audio-visual items)
    QString loanTable;        // 书籍借阅清单
    QString returnTable;      // 书籍归还清单
    QString itemIndex;        // 书籍索引: the loan's column holding the item's ID
    // Columns of 读者类型; an empty limit column means the kind has no type limits.
    QString limitColumn, daysColumn, renewalsColumn, renewalDaysColumn, rentColumn, fineColumn;
    bool renewals = true;      // loans carry 允许续借 and 已经续借
    bool reservations = false; // 读者预定 holds items of this kind
    // Refusals of the availability test and of a second listing.
    QString notOnShelf, noCopyLeft, alreadyListed;
};

const ItemKind& books();
const ItemKind& periodicals();
const ItemKind& audioVisual();

// The limit every rule gives a reader without limits.
constexpr int kUnlimited = 1000;

// ---- The reader ----

struct Reader {
    QString number, name, sex, type, idNumber, status, unlimited;
    Day expiry;         // 截止日期; no day when empty
    QByteArray photo;   // Image: JPEG bytes, empty for none
    Money deposit;
};

enum class ReaderRefusal { None, EmptyNumber, NotFound, Lost, Cancelled, Expired };

// The checks of a reader look-up, in their order. The card's validity is tested only at
// lending (`testExpiry`): a reader whose 无限制 is "否" and whose 截止日期 lies before today.
ReaderRefusal checkReader(const QString& number, const std::optional<Reader>& r, const Day& today, bool testExpiry);
QString message(ReaderRefusal r);

// ---- The reader type ----

// One row of 读者类型 as the counter reads it for one kind.
struct ReaderType {
    bool unlimited = false;  // 无限制 "是"
    std::optional<int> items, days, renewals, renewalDays;  // empty when the column holds nothing
    Money rentRate, fineRate;
};

// What the counter works with: the limits shown in the window and the rates of the charge.
struct Limits {
    std::optional<int> items, days, renewals, renewalDays;
    Money rentRate, fineRate;
    static QString text(const std::optional<int>& v) { return v ? QString::number(*v) : QString(); }
};

// A missing type, a type whose 无限制 is "是" and a kind without type limits give 1000 for
// every count; the rates are the type's whenever the type exists (0 otherwise).
Limits limitsFor(const ItemKind& kind, const std::optional<ReaderType>& type);

// The item limit: the loans counted at the look-up plus the items listed must stay below the
// type's limit. False also when the type has no limit to compare with.
bool withinItemLimit(const Limits& l, int loans, int listed);

// The due date of a loan made today; none when the type has no loan days.
std::optional<Day> dueDate(const Limits& l, const Day& today);

// ---- The item ----

struct Item {
    qint64 id = 0;
    QString number, title, volume, className, publisher, secret, state, isbn;
    std::optional<Money> price;
    std::optional<int> remaining;
    // The title as the counter lists it: a volume label follows the title after a blank.
    QString listedTitle() const { return volume.isEmpty() ? title : title + QLatin1Char(' ') + volume; }
};

enum class Availability { Available, NotOnShelf, NoCopyLeft, ReservedByOther };

// With one row per copy (`oneToOne` = 1) the state decides: "在馆" passes; "已被预定" passes
// for the reserving reader (the first reservation found, or none) where the kind takes
// reservations; anything else is not on the shelf. With counted copies at least one copy
// must be left, and reservations play no part.
Availability availability(const ItemKind& kind, int oneToOne, const Item& item,
                          const std::optional<QString>& firstReservationReader, const QString& reader);
QString message(const ItemKind& kind, Availability a, const QString& reservingReader = {});

// The repeat-loan question is asked only with `Chongfu` = 1, for a scan by item number, of an
// item this reader has returned before.
bool asksRepeatLoan(int chongfu, bool byNumber, int returnedBefore);

// ---- The charge at return ----

struct Charge {
    int daysLent = 0;
    Money rent;
    std::optional<int> overdueDays;  // none: not overdue
    Money fine;
    // What 超期天数 holds: the days, or "未超期".
    QString overdueText() const { return overdueDays ? QString::number(*overdueDays) : QStringLiteral("未超期"); }
    Money total() const { return rent + fine; }
};

// A loan due today or later pays rent for the days it was held, at least one; an overdue loan
// pays rent for its whole loan period and the fine rate for each day past its due date.
Charge charge(const Day& borrowed, const Day& due, const Day& today, Money rentRate, Money fineRate);

}  // namespace counter
