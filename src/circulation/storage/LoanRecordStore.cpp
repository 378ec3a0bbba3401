/*
 * Generates artificial finished book loans in 书籍归还清单. loanDays lists the days a loan may fall on;
 * generate reads the allowed reader numbers and book IDs once, draws every loan from the caller's
 * rng, sorts the loans by day and writes one row per book inside a single transaction.
 * readerGroupFilter and classFilter pair a filter's shown text with its bound condition for the
 * readers and books of Settings, and message gives the text of an outcome that wrote nothing.
 */
#include "circulation/storage/LoanRecordStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "catalogue/storage/BookStore.h"

namespace loanrecordstore {

// Either end null gives no days, and a `from` after `to` gives none because the loop never runs.
// dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so < 6 drops Saturday and Sunday when noWeekends
// is set; a Friday-to-Monday range yields Friday and Monday.
QVector<Day> loanDays(const Day& from, const Day& to, bool noWeekends) {
    QVector<Day> days;
    if (from.isNull() || to.isNull()) return days;
    for (Day d = from; d <= to; d = d.addDays(1))
        if (!noWeekends || d.date().dayOfWeek() < 6) days << d;
    return days;
}

Filter readerGroupFilter(bool byType, const QString& label, const QString& value) {
    const QString column = byType ? QStringLiteral("读者类型") : QStringLiteral("单位部门");
    // The shown text quotes the value while the condition binds it. byType with label 读者类型 and
    // value 教师 shows 读者类型='教师' and binds 教师 to [读者类型]=?.
    return {label + QStringLiteral("='") + value + QLatin1Char('\''), {QLatin1Char('[') + column + QStringLiteral("]=?"), {value}}};
}

Filter classFilter(const Dialect& d, const QString& code) {
    return {QStringLiteral(" left([中图分类],%1)='%2'").arg(code.size()).arg(code), bookstore::classPrefix(d, code)};
}

QString message(Outcome::Kind k) {
    switch (k) {
    case Outcome::Kind::NoDay: return QStringLiteral("借书时间范围内没有可以借书的日期！");
    case Outcome::Kind::NoReader: return QStringLiteral("没有符合条件的读者！");
    case Outcome::Kind::NoBook: return QStringLiteral("没有符合条件的图书！");
    case Outcome::Kind::Done: break;
    }
    return {};
}

namespace {

// An empty condition adds no where, so the query reads every row.
QString whereOf(const query::SqlCondition& c) { return c.isEmpty() ? QString() : QStringLiteral(" where ") + c.sql; }

}  // namespace

Outcome generate(const Connection& c, const Settings& s, std::mt19937& rng, const std::function<void(int)>& progress) {
    // Everything that can be drawn is read once, so every draw finds a row and no draw repeats.
    const QVector<Day> days = loanDays(s.from, s.to, s.noWeekends);
    // The checks run in the order days, readers, books, and each returns a written count of 0
    // before any write.
    if (days.isEmpty()) return {Outcome::Kind::NoDay, 0};
    QStringList readers;
    {
        QSqlQuery q = c.query(QStringLiteral("select [读者编号] from [读者资料]") + whereOf(s.readers) +
                                  QStringLiteral(" order by [读者编号]"),
                              s.readers.params);
        while (q.next()) readers << q.value(0).toString();
    }
    if (readers.isEmpty()) return {Outcome::Kind::NoReader, 0};
    QVector<int> books;
    {
        QSqlQuery q = c.query(QStringLiteral("select [ID] from [书籍资料]") + whereOf(s.books), s.books.params);
        while (q.next()) books << q.value(0).toInt();
    }
    if (books.isEmpty()) return {Outcome::Kind::NoBook, 0};

    // The bounds of each distribution are inclusive, so every draw is a valid index into its
    // vector.
    std::uniform_int_distribution<int> pickDay(0, int(days.size()) - 1);
    std::uniform_int_distribution<int> pickReader(0, int(readers.size()) - 1);
    std::uniform_int_distribution<int> pickBook(0, int(books.size()) - 1);
    // A maxPerReader of 0 or less is taken as 1 book per loan.
    std::uniform_int_distribution<int> pickCount(1, std::max(1, s.maxPerReader));

    // Every loan is drawn first, then written in the order of its day: the indexes by loan day
    // and by return day then take their rows at their end instead of all over the history.
    struct Loan {
        int day, reader;
        QVector<int> books;
    };
    // A negative count gives no loans, so nothing is written but the transaction still opens and
    // commits.
    std::vector<Loan> loans(size_t(std::max(0, s.count)));
    for (Loan& l : loans) {
        l.day = pickDay(rng);
        l.reader = pickReader(rng);
        const int m = pickCount(rng);
        for (int j = 0; j < m; ++j) l.books << books[pickBook(rng)];
    }
    // stable_sort keeps loans of the same day in the order they were drawn.
    std::stable_sort(loans.begin(), loans.end(), [](const Loan& a, const Loan& b) { return a.day < b.day; });

    // commit is reached only after every insert has succeeded.
    Transaction tx(c);
    QSqlQuery insert(c.db());
    c.prepare(insert, QStringLiteral("insert into [书籍归还清单] ([书籍索引],[读者索引],[借阅日期],[归还日期],[借出天数],[操作员]) "
                                  "values (?,?,?,?,?,?)"));
    Outcome out;
    for (size_t i = 0; i < loans.size(); ++i) {
        const Day& lent = days[loans[i].day];
        const auto lentValue = lent.toDb();
        // Only the loan day is filtered for weekends, so the return day can fall on one. With days
        // 5, a Monday loan returns on Saturday.
        const auto backValue = lent.addDays(s.days).toDb();
        for (const int book : loans[i].books) {
            insert.bindValue(0, book);
            insert.bindValue(1, readers[loans[i].reader]);
            insert.bindValue(2, lentValue);
            insert.bindValue(3, backValue);
            insert.bindValue(4, s.days);
            insert.bindValue(5, s.operatorName);
            if (!insert.exec()) throw DbError::fromDriver(insert.lastError(), insert.lastQuery(), c.dialect().isSqlServer());
            ++out.written;
        }
        // progress counts loans, not rows, so its last call passes s.count.
        if (progress) progress(int(i) + 1);
    }
    tx.commit();
    return out;
}

}  // namespace loanrecordstore
