#pragma once
// Open loans with chosen dates and renewal counts, for the return and renewal tests.

#include <QDate>
#include <QString>

#include "core/Day.h"
#include "core/Db.h"

// Inserts a loan of the book row to the reader; returns its 序号.
inline qint64 insertLoan(const Connection& c, const QString& reader, qint64 bookId, const QDate& borrowed, const QDate& due,
                         int allowed = 1, int made = 0) {
    return c.insert("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                    "values (?,?,?,?,'admin',?,?)",
                    {reader, bookId, QVariant::fromValue(Day(borrowed)), QVariant::fromValue(Day(due)), allowed, made})
        .toLongLong();
}
