#pragma once
// The statements of returns, renewals and lost-book fines, for every kind of item
// (counter::ItemKind names the tables and columns). Every value is bound; a loan is addressed
// by its 序号, so two loans of one item row stay two loans. The steps that end or renew a loan
// or change an item announce it (core/Changes.h), heard after the caller's commit.

#include <QString>
#include <QVector>
#include <optional>

#include "circulation/rules/CounterRules.h"

class Connection;
class DataSet;

namespace returnstore {

// One open loan joined with its item.
struct Loan {
    qint64 serial = 0;  // 序号
    QString reader;     // 读者索引
    Day borrowed, due;
    // 允许续借 / 已经续借; 1 and 0 where the column holds nothing (loans written before the
    // columns existed).
    int renewalsAllowed = 1, renewalsMade = 0;
    counter::Item item;
    QString location;   // 存放位置 (books)
};

// The reader's open loans whose item exists, in loan order.
QVector<Loan> loansOfReader(const Connection& c, const counter::ItemKind& kind, const QString& reader);
// The open loans of one item row, of any reader or of one reader, in loan order.
QVector<Loan> loansOfItem(const Connection& c, const counter::ItemKind& kind, qint64 itemId,
                          const std::optional<QString>& reader = std::nullopt);
// Whether this loan is still open.
bool loanExists(const Connection& c, const counter::ItemKind& kind, qint64 serial);

// ---- The steps of a return (inside the caller's transaction) ----

// Deletes exactly this loan of this reader; returns the rows deleted (0: returned already).
// Announces the loan removed.
int deleteLoan(const Connection& c, const counter::ItemKind& kind, qint64 serial, const QString& reader);

struct ReturnRecord {
    QString reader;
    qint64 itemId = 0;
    Day borrowed, returned;
    int daysLent = 0;
    Money rent;
    QString overdue;  // days, or "未超期"
    Money fine;
    QString operatorName;
};
void insertReturn(const Connection& c, const counter::ItemKind& kind, const ReturnRecord& r);

// Puts the copy back on the shelf: 在馆状态 "在馆" (one row per copy) or 馆内剩余 + 1 (counted
// copies). Returns the rows changed: 0 when the item row no longer exists. Announces the item
// changed.
int putCopyBack(const Connection& c, const counter::ItemKind& kind, int oneToOne, qint64 itemId);

// ---- Renewal ----

// Restarts this loan on `today`, due on `due`, and counts the renewal, only while renewals
// are left. Returns the rows changed: 0 when the loan is gone or its renewals are used up.
// Announces the loan changed.
int renewLoan(const Connection& c, const counter::ItemKind& kind, qint64 serial, const QString& reader,
              const Day& today, const Day& due);

// ---- Lost-book fines ----

struct FineRow {
    QString reader, name, sex, type;
    Money amount;
    QString title;
    Day date;
    QString remark;
};
void insertFine(const Connection& c, const FineRow& f);
// The loan a write-off ends: this 序号, or (serial 0) the first loan of this book and reader.
// Returns the rows deleted; announces the loan removed.
int deleteLostLoan(const Connection& c, qint64 serial, qint64 bookId, const QString& reader);
// 在馆状态 "不可借"; returns the rows changed; announces the book changed.
int markNotLendable(const Connection& c, qint64 bookId);

// ---- The fine register (丢失罚款) ----

// How the register is searched: every fine newest first, every fine in the table's order
// (after 添加), the fines of one reader number (exact, as typed), of a name containing the
// text, or of fine dates from `from` to `to`, both included.
struct FineSearch {
    enum class By { NewestFirst, All, ReaderNumber, NamePart, Dates } by = By::NewestFirst;
    QString text;
    Day from, to;
};
// Opens the register's rows (every column of 丢失罚款) for editing in place.
void openFines(DataSet& ds, const FineSearch& s);

}  // namespace returnstore
