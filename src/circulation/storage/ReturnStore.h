#pragma once
// The statements of returns, renewals and lost-book fines, for every kind of item
// (counter::ItemKind names the tables and columns). Every value is bound; a loan is addressed
// by its 序号, so two loans of one item row stay two loans.

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

#include "circulation/rules/CounterRules.h"

class Connection;

namespace returnstore {

// One open loan joined with its item.
struct Loan {
    qint64 serial = 0;  // 序号
    QString reader;     // 读者索引
    QDate borrowed, due;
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
int deleteLoan(const Connection& c, const counter::ItemKind& kind, qint64 serial, const QString& reader);

struct ReturnRecord {
    QString reader;
    qint64 itemId = 0;
    QDate borrowed, returned;
    int daysLent = 0;
    Money rent;
    QString overdue;  // days, or "未超期"
    Money fine;
    QString operatorName;
};
void insertReturn(const Connection& c, const counter::ItemKind& kind, const ReturnRecord& r);

// Puts the copy back on the shelf: 在馆状态 "在馆" (one row per copy) or 馆内剩余 + 1 (counted
// copies). Returns the rows changed: 0 when the item row no longer exists.
int putCopyBack(const Connection& c, const counter::ItemKind& kind, int oneToOne, qint64 itemId);

// ---- Renewal ----

// Restarts this loan on `today`, due on `due`, and counts the renewal, only while renewals
// are left. Returns the rows changed: 0 when the loan is gone or its renewals are used up.
int renewLoan(const Connection& c, const counter::ItemKind& kind, qint64 serial, const QString& reader,
              const QDate& today, const QDate& due);

// ---- Lost-book fines ----

struct FineRow {
    QString reader, name, sex, type;
    Money amount;
    QString title;
    QDate date;
    QString remark;
};
void insertFine(const Connection& c, const FineRow& f);
// The loan a write-off ends: this 序号, or (serial 0) the first loan of this book and reader.
// Returns the rows deleted.
int deleteLostLoan(const Connection& c, qint64 serial, qint64 bookId, const QString& reader);
// 在馆状态 "不可借"; returns the rows changed.
int markNotLendable(const Connection& c, qint64 bookId);

}  // namespace returnstore
