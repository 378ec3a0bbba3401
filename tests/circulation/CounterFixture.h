/*
 * Writes rows for the counter's tests straight into a connection's tables, fills the columns a
 * test does not set with fixed values, and reads single values back. CounterFixture keeps only a
 * reference to the connection, so the connection must outlive it. Every helper goes through exec,
 * insert or scalar on that connection. Money columns pass through Money::parse and the
 * connection's dialect before they are bound. HeardChanges turns each delivered change into a line
 * of text, and take hands over those lines and starts an empty list.
 */
#pragma once
// Rows for the counter's tests: reader types, readers, books, periodicals, reservations and
// returned loans, written straight into the test database; and the changes a connection
// announced.

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <iterator>
#include <utility>

#include "core/Changes.h"
#include "core/Day.h"
#include "core/Db.h"
#include "core/Money.h"

struct CounterFixture {
    const Connection& c;

    // The parse result is dereferenced, so the text must be a valid amount; the value is stored in
    // the form the connection's dialect gives.
    QVariant money(const QString& text) const { return Money::parse(text)->toDb(c.dialect()); }

    // A reader type with its book (and the same periodical) limits; an empty days text leaves
    // 书籍借出天数 without a value.
    void type(const QString& name, int items, const QString& days, int renewals, const QString& rent = "0",
              const QString& fine = "0", const QString& unlimited = "否") const {
        // The book and periodical columns take the same count, days, renewals, rent and fine.
        // 书籍续借天数 is filled with days.toInt(), so an empty days text puts 0 there rather than null.
        c.exec("insert into [读者类型] ([类型名称],[书籍借出册数],[书籍借出天数],[书籍续借次数],[书籍续借天数],[书籍每日租金],"
               "[书籍超期罚款],[杂志借出册数],[杂志借出天数],[期刊续借次数],[期刊每日租金],[期刊超期罚款],[无限制]) "
               "values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
               {name, items, days.isEmpty() ? QVariant() : QVariant(days.toInt()), renewals, days.toInt(), money(rent),
                money(fine), items, days.isEmpty() ? QVariant() : QVariant(days.toInt()), renewals, money(rent), money(fine),
                unlimited});
    }

    void reader(const QString& number, const QString& name, const QString& type, const QString& status = "正常",
                const QString& unlimited = "是", const QDate& expiry = {}, const QString& idNumber = {}) const {
        // The gender is fixed, the loan count starts at 0 and the deposit is zero. An empty
        // idNumber is bound as null, and the expiry date is bound through Day even when it is
        // empty.
        c.exec("insert into [读者资料] ([读者编号],[读者姓名],[读者性别],[读者类型],[读者状态],[无限制],[截止日期],[身份证号],"
               "[押金金额],[借阅次数]) values (?,?,'男',?,?,?,?,?,?,0)",
               {number, name, type, status, unlimited,
                QVariant::fromValue(Day(expiry)),
                idNumber.isEmpty() ? QVariant() : QVariant(idNumber), money("0")});
    }

    qint64 book(const QString& number, const QString& title, const QString& state = "在馆", int remaining = 1,
                const QString& isbn = {}) const {
        // Both 藏书总量 and 馆内剩余 take `remaining`; the class, publisher and price of 25.80 are fixed.
        // The insert's return value becomes the row's id.
        return c.insert("insert into [书籍资料] ([书籍编号],[书籍名称],[在馆状态],[藏书总量],[馆内剩余],[标准ISBN],[分类名称],"
                        "[书籍价格],[出版社名],[借出次数]) values (?,?,?,?,?,?,'计算机',?,'科学出版社',0)",
                        {number, title, state, remaining, remaining, isbn, money("25.80")})
            .toLongLong();
    }

    qint64 periodical(const QString& number, const QString& title, const QString& state = "在馆", int remaining = 1) const {
        return c.insert("insert into [期刊资料] ([期刊编号],[期刊名称],[在馆状态],[馆藏总量],[馆内剩余],[借出次数]) "
                        "values (?,?,?,?,?,0)",
                        {number, title, state, remaining, remaining})
            .toLongLong();
    }

    void reservation(const QString& reader, qint64 bookId, const QString& bookNumber, const QDate& end,
                     const QDate& from = QDate(2026, 12, 1)) const {
        // bookNumber goes into [当前本数]; the reader's name and the title are fixed filler.
        c.exec("insert into [读者预定] ([读者编号],[读者姓名],[当前本数],[书籍名称],[书籍索引],[预定日期],[终止日期]) "
               "values (?,?,?,?,?,?,?)",
               {reader, "预定人", bookNumber, "预定书", bookId, QVariant::fromValue(Day(from)), QVariant::fromValue(Day(end))});
    }

    void returned(const QString& reader, qint64 bookId) const {
        // The loan has fixed borrow and return dates nine days apart and is marked as not overdue.
        c.exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期],[借出天数],[超期天数],[操作员]) "
               "values (?,?,'2026-01-01','2026-01-10',9,'未超期','admin')",
               {reader, bookId});
    }

    void openLoan(const QString& reader, qint64 bookId, const QString& table = "书籍借阅清单",
                  const QString& index = "书籍索引") const {
        // The table and its item column are placed into the SQL text, so the same row shape can go
        // into another loan table, for example a periodical one with 期刊索引.
        c.exec(QString("insert into [%1] ([读者索引],[%2],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                       "values (?,?,'2026-12-01','2026-12-31','admin',1,0)")
                   .arg(table, index),
               {reader, bookId});
    }

    // A null or non-numeric result reads as 0.
    int count(const QString& sql, const QVariantList& params = {}) const { return c.scalar(sql, params).toInt(); }
    QString text(const QString& sql, const QVariantList& params = {}) const { return asText(c.scalar(sql, params)); }
};

// The announcements of a connection as they are delivered, each as "kind action ids"
// ("Loan Added 3", "Reader Changed"), and whether one came while a transaction was open.
struct HeardChanges : QObject {
    QStringList heard;
    bool duringTransaction = false;

    explicit HeardChanges(const Connection& c) {
        // The lambda holds `c` by reference, and `this` is the context object, so the connection
        // ends when this object is destroyed.
        connect(&c.changes(), &ChangeNotifier::changed, this, [this, &c](const changes::Change& ch) {
            // Once set, the flag stays set; take does not clear it.
            if (c.transactionDepth() > 0) duringTransaction = true;
            static const char* const kinds[] = {"Book", "Periodical", "AudioVisual", "Reader", "ReaderType",
                                                "Loan", "Publisher", "BookClass", "Operator"};
            static const char* const actions[] = {"Added", "Changed", "Removed"};
            // Kinds past the end of the table print as "Other". For example, kind 5 with action 0
            // and ids {3} gives "Loan Added 3".
            const auto kind = std::size_t(ch.kind);
            QString line = QString("%1 %2").arg(kind < std::size(kinds) ? kinds[kind] : "Other", actions[int(ch.action)]);
            for (qint64 id : ch.ids) line += QString(" %1").arg(id);
            heard << line;
        });
    }
    // Returns the lines heard so far and leaves the list empty, so the next take sees only later
    // changes.
    QStringList take() { return std::exchange(heard, {}); }
};
