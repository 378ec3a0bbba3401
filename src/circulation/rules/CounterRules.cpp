/*
 * Describes the three kinds of item as table and column names plus refusal texts, and makes the
 * counter's decisions as pure functions of the values handed in. Each kind is a function-local
 * static, built on first use and afterwards shared by reference. The reader checks, limits,
 * availability, the repeat-loan question and the charge read only their arguments; the tables they
 * name are read elsewhere.
 */
#include "circulation/rules/CounterRules.h"

namespace counter {

namespace {

// Only books take reservations, and only books fill both the volume and the secret column.
ItemKind makeBooks() {
    ItemKind k;
    k.itemTable = QStringLiteral("书籍资料");
    k.numberColumn = QStringLiteral("书籍编号");
    k.titleColumn = QStringLiteral("书籍名称");
    k.priceColumn = QStringLiteral("书籍价格");
    k.remainingColumn = QStringLiteral("馆内剩余");
    k.volumeColumn = QStringLiteral("当前本数");
    k.secretColumn = QStringLiteral("密级");
    k.isbnColumn = QStringLiteral("标准ISBN");
    k.loanTable = QStringLiteral("书籍借阅清单");
    k.returnTable = QStringLiteral("书籍归还清单");
    k.itemIndex = QStringLiteral("书籍索引");
    k.limitColumn = QStringLiteral("书籍借出册数");
    k.daysColumn = QStringLiteral("书籍借出天数");
    k.renewalsColumn = QStringLiteral("书籍续借次数");
    k.renewalDaysColumn = QStringLiteral("书籍续借天数");
    k.rentColumn = QStringLiteral("书籍每日租金");
    k.fineColumn = QStringLiteral("书籍超期罚款");
    k.renewals = true;
    k.reservations = true;
    k.notOnShelf = QStringLiteral("此书不在馆内或者不允许借出！");
    k.noCopyLeft = QStringLiteral("此书馆内剩余不足！");
    k.alreadyListed = QStringLiteral("此书已经在借阅列表中！");
    return k;
}

// Periodicals have an ISSN but no volume or secret column, and their count and day limits come
// from the 杂志 columns of the reader type.
ItemKind makePeriodicals() {
    ItemKind k;
    k.itemTable = QStringLiteral("期刊资料");
    k.numberColumn = QStringLiteral("期刊编号");
    k.titleColumn = QStringLiteral("期刊名称");
    k.priceColumn = QStringLiteral("期刊价格");
    k.remainingColumn = QStringLiteral("馆内剩余");
    k.isbnColumn = QStringLiteral("标准ISSN");
    k.loanTable = QStringLiteral("期刊借阅清单");
    k.returnTable = QStringLiteral("期刊归还清单");
    k.itemIndex = QStringLiteral("期刊索引");
    k.limitColumn = QStringLiteral("杂志借出册数");
    k.daysColumn = QStringLiteral("杂志借出天数");
    k.renewalsColumn = QStringLiteral("期刊续借次数");
    k.renewalDaysColumn = QStringLiteral("期刊续借天数");
    k.rentColumn = QStringLiteral("期刊每日租金");
    k.fineColumn = QStringLiteral("期刊超期罚款");
    k.renewals = true;
    k.reservations = false;
    k.notOnShelf = QStringLiteral("此期刊不在馆内！");
    k.noCopyLeft = QStringLiteral("此期刊馆内剩余不足！");
    k.alreadyListed = QStringLiteral("此期刊已经在借阅列表中！");
    return k;
}

// The limit columns stay empty, so limitsFor gives audio-visual items 1000 for every count
// whatever the reader's type.
ItemKind makeAudioVisual() {
    ItemKind k;
    k.itemTable = QStringLiteral("音像制品");
    k.numberColumn = QStringLiteral("编号");
    k.titleColumn = QStringLiteral("名称");
    k.priceColumn = QStringLiteral("价格");
    k.remainingColumn = QStringLiteral("剩余数量");
    k.secretColumn = QStringLiteral("密级");
    k.loanTable = QStringLiteral("音像借阅清单");
    k.returnTable = QStringLiteral("音像归还清单");
    k.itemIndex = QStringLiteral("音像索引");
    k.renewals = false;
    k.reservations = false;
    k.notOnShelf = QStringLiteral("不在馆内！");
    k.noCopyLeft = QStringLiteral("剩余数量不足！");
    k.alreadyListed = QStringLiteral("已经在借阅列表中！");
    return k;
}

const QString kInShelf = QStringLiteral("在馆");
const QString kReserved = QStringLiteral("已被预定");

}  // namespace

const ItemKind& books() {
    // Initialised once, even with several threads, and never destroyed before exit, so the
    // returned reference stays valid.
    static const ItemKind k = makeBooks();
    return k;
}

const ItemKind& periodicals() {
    static const ItemKind k = makePeriodicals();
    return k;
}

const ItemKind& audioVisual() {
    static const ItemKind k = makeAudioVisual();
    return k;
}

ReaderRefusal checkReader(const QString& number, const std::optional<Reader>& r, const Day& today, bool testExpiry) {
    // The blank test comes first: a blank number reports EmptyNumber even when a reader is passed.
    if (number.trimmed().isEmpty()) return ReaderRefusal::EmptyNumber;
    if (!r) return ReaderRefusal::NotFound;
    // The statuses are compared exactly, and the first failing check wins, so a lost card is
    // reported before any expiry.
    if (r->status == QStringLiteral("挂失")) return ReaderRefusal::Lost;
    if (r->status == QStringLiteral("注销")) return ReaderRefusal::Cancelled;
    // An empty 截止日期 under 无限制 "否" gives no date to be past.
    if (testExpiry && r->unlimited == QStringLiteral("否") && !r->expiry.isNull() && r->expiry < today)
        return ReaderRefusal::Expired;
    return ReaderRefusal::None;
}

QString message(ReaderRefusal r) {
    switch (r) {
    case ReaderRefusal::None: return {};
    case ReaderRefusal::EmptyNumber: return QStringLiteral("请输入读者编号！");
    case ReaderRefusal::NotFound: return QStringLiteral("没有找到该读者编号！");
    case ReaderRefusal::Lost: return QStringLiteral("该读者已经挂失！");
    case ReaderRefusal::Cancelled: return QStringLiteral("该读者已经注销！");
    case ReaderRefusal::Expired: return QStringLiteral("该读者已经过期！");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

Limits limitsFor(const ItemKind& kind, const std::optional<ReaderType>& type) {
    Limits l;
    // The rates are the type's even when its counts are unlimited.
    if (type) {
        l.rentRate = type->rentRate;
        l.fineRate = type->fineRate;
    }
    // An unlimited case sets all four counts to 1000; otherwise the type's optionals are copied as
    // they are, so an empty column stays empty.
    if (kind.limitColumn.isEmpty() || !type || type->unlimited) {
        l.items = l.days = l.renewals = l.renewalDays = kUnlimited;
        return l;
    }
    l.items = type->items;
    l.days = type->days;
    l.renewals = type->renewals;
    l.renewalDays = type->renewalDays;
    return l;
}

// The comparison is strict: with a limit of 5, 3 loans and 2 listed, 5 > 5 fails and no sixth item
// is taken.
bool withinItemLimit(const Limits& l, int loans, int listed) { return l.items && *l.items > loans + listed; }

std::optional<Day> dueDate(const Limits& l, const Day& today) {
    // Zero loan days still give a date (due today); only a missing value gives none.
    if (!l.days) return std::nullopt;
    return today.addDays(*l.days);
}

Availability availability(const ItemKind& kind, int oneToOne, const Item& item,
                          const std::optional<QString>& firstReservationReader, const QString& reader) {
    // With counted copies a missing count is taken as 0 and refused.
    if (oneToOne != 1) return item.remaining.value_or(0) < 1 ? Availability::NoCopyLeft : Availability::Available;
    if (item.state == kInShelf) return Availability::Available;
    // A reserved copy of a kind without reservations falls through to NotOnShelf; with no
    // reservation found it passes for anyone.
    if (kind.reservations && item.state == kReserved) {
        if (firstReservationReader && *firstReservationReader != reader) return Availability::ReservedByOther;
        return Availability::Available;
    }
    return Availability::NotOnShelf;
}

QString message(const ItemKind& kind, Availability a, const QString& reservingReader) {
    switch (a) {
    case Availability::Available: return {};
    case Availability::NotOnShelf: return kind.notOnShelf;
    case Availability::NoCopyLeft: return kind.noCopyLeft;
    // Only books take reservations, so this text speaks of a book.
    case Availability::ReservedByOther: return QStringLiteral("此书已经被") + reservingReader + QStringLiteral("号读者预定！");
    }
    return {};
}

bool asksRepeatLoan(int chongfu, bool byNumber, int returnedBefore) { return chongfu == 1 && byNumber && returnedBefore > 0; }

Charge charge(const Day& borrowed, const Day& due, const Day& today, Money rentRate, Money fineRate) {
    Charge c;
    // A loan is overdue only when its due date lies before today; a return on the due date pays
    // rent alone.
    if (due >= today) {
        const qint64 held = borrowed.daysTo(today);
        // A return on the day of the loan gives 0 days held, counted as 1.
        c.daysLent = int(held <= 1 ? 1 : held);
        c.rent = Money::perDay(rentRate, c.daysLent);
        return c;
    }
    // Borrowed on day d, due on d + 30 and returned on d + 33: rent for 30 days and the fine rate
    // for 3.
    c.daysLent = int(borrowed.daysTo(due));
    c.rent = Money::perDay(rentRate, c.daysLent);
    c.overdueDays = int(due.daysTo(today));
    c.fine = Money::perDay(fineRate, *c.overdueDays);
    return c;
}

}  // namespace counter
