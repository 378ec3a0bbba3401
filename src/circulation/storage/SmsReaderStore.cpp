/*
 * Builds one select on 读者资料 for the chosen group by adding a where clause and its bound values,
 * then reads each row's name and phone in reader-number order. phoneOf reads the same two columns
 * for one reader number.
 */
#include "circulation/storage/SmsReaderStore.h"

#include "core/Db.h"

namespace smsreaderstore {

namespace {

const QString kSelect = QStringLiteral("select [读者姓名],[联系电话] from [读者资料]");
const QString kOrder = QStringLiteral(" order by [读者编号]");

}  // namespace

QVector<Phone> phones(const Connection& c, Group g, const Day& today) {
    const QDate d = today.date();
    // Month and day are padded to two digits, e.g. March 5 gives "03" and "05", to match the
    // stored text form of a day.
    const QString mm = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    const QString dd = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
    const QString limited = QStringLiteral("[无限制]=?");
    const QString no = QStringLiteral("否");
    QString where;
    Params params;
    switch (g) {
    case Group::All: break;
    case Group::Expired:
        where = limited + QStringLiteral(" and [截止日期]<?");
        params = {no, QVariant::fromValue(today)};
        break;
    case Group::BirthdayThisMonth:
        // Days are stored as text (core/Day.h): the month is the text's sixth and seventh characters.
        where = QStringLiteral("[出生日期] like ?");
        // In March the pattern is "____-03-%": any four characters of year, then the month.
        params = {QStringLiteral("____-%1-%").arg(mm)};
        break;
    case Group::BirthdayToday:
        where = QStringLiteral("[出生日期] like ?");
        // On March 5 this is "____-03-05%"; the trailing % accepts whatever follows the day.
        params = {QStringLiteral("____-%1-%2%").arg(mm, dd)};
        break;
    case Group::ExpiringThisMonth: {
        where = limited + QStringLiteral(" and [截止日期]>=? and [截止日期]<?");
        // From the first of this month, included, to the first of the next, excluded; addMonths
        // carries December into January of the next year.
        const Day first(d.year(), d.month(), 1);
        params = {no, QVariant::fromValue(first), QVariant::fromValue(Day(first.date().addMonths(1)))};
        break;
    }
    }
    // The All group adds no condition, so no where clause is written.
    const QString sql = kSelect + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) + kOrder;
    QVector<Phone> out;
    for (const Row& r : c.rows(sql, params)) out.push_back({asText(r[0]), asText(r[1])});
    return out;
}

std::optional<Phone> phoneOf(const Connection& c, const QString& readerNumber) {
    const auto rows = c.rows(kSelect + QStringLiteral(" where [读者编号]=?"), {readerNumber});
    // When several readers share a number, the first row returned is used.
    if (rows.isEmpty()) return std::nullopt;
    return Phone{asText(rows.first()[0]), asText(rows.first()[1])};
}

}  // namespace smsreaderstore
