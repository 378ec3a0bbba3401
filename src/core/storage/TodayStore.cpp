#include "core/storage/TodayStore.h"

#include <optional>

#include "core/Day.h"

namespace todaystore {

namespace {

// One figure: the first row of a select bound to the day; nullopt when it cannot be read.
std::optional<Row> firstRow(const Connection& c, const QString& sql, const QDate& day) {
    try {
        const auto rows = c.rows(sql, {Day(day).toDb()});
        if (rows.isEmpty()) return Row{};
        return rows.first();
    } catch (const DbError&) {
        return std::nullopt;
    }
}

QString figure(const Connection& c, const QString& sql, const QDate& day) {
    const auto r = firstRow(c, sql, day);
    if (!r) return QStringLiteral("0");
    return r->isEmpty() ? QString() : asText(r->at(0));
}

// A count and a fine sum of a return table.
void returns(const Connection& c, const QString& table, const QDate& day, QString& count, Money& fines) {
    const auto r = firstRow(c, QStringLiteral("select count(*), sum([罚款金额]) from %1 where [归还日期]=?").arg(table), day);
    if (!r || r->size() < 2) {
        count = QStringLiteral("0");
        fines = Money();
        return;
    }
    count = asText(r->at(0));
    fines = Money::fromDb(r->at(1), c.dialect());
}

}  // namespace

QString fineText(Money m) {
    QString s = m.toString();
    if (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

QString Figures::overdueFines() const { return fineText(bookFines + periodicalFines); }

Figures read(const Connection& c, const QDate& day) {
    Figures f;
    f.booksIn = figure(c, QStringLiteral("select sum([藏书总量]) from [书籍资料] where [入库时间]=?"), day);
    f.periodicalsIn = figure(c, QStringLiteral("select sum([馆藏总量]) from [期刊资料] where [入库时间]=?"), day);
    f.readers = figure(c, QStringLiteral("select count(*) from [读者资料] where [办证日期]=?"), day);
    f.bookLoans = figure(c, QStringLiteral("select count(*) from [书籍借阅清单] where [借阅日期]=?"), day);
    returns(c, QStringLiteral("[书籍归还清单]"), day, f.bookReturns, f.bookFines);
    f.periodicalLoans = figure(c, QStringLiteral("select count(*) from [期刊借阅清单] where [借阅日期]=?"), day);
    returns(c, QStringLiteral("[期刊归还清单]"), day, f.periodicalReturns, f.periodicalFines);
    const auto lost = firstRow(c, QStringLiteral("select sum([罚款金额]) from [丢失罚款] where [罚款日期]=?"), day);
    if (!lost) f.lostFines = QStringLiteral("0");
    else if (!lost->isEmpty() && !lost->at(0).isNull()) f.lostFines = fineText(Money::fromDb(lost->at(0), c.dialect()));
    return f;
}

}  // namespace todaystore
