#include "circulation/storage/SmsReaderStore.h"

#include "core/Db.h"

namespace smsreaderstore {

namespace {

const QString kSelect = QStringLiteral("select [读者姓名],[联系电话] from [读者资料]");
const QString kOrder = QStringLiteral(" order by [读者编号]");

QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

QVector<Phone> phones(const Connection& c, Group g, const QDate& today) {
    const QString mm = today.toString(QStringLiteral("MM"));
    const QString limited = QStringLiteral("[无限制]=?");
    const QString no = QStringLiteral("否");
    QString where;
    Params params;
    switch (g) {
    case Group::All: break;
    case Group::Expired:
        where = limited + QStringLiteral(" and [截止日期]<?");
        params = {no, day(today)};
        break;
    case Group::BirthdayThisMonth:
        // Dates are stored as "yyyy-MM-dd": the month is the text's sixth and seventh characters.
        where = QStringLiteral("[出生日期] like ?");
        params = {QStringLiteral("____-%1-%").arg(mm)};
        break;
    case Group::BirthdayToday:
        where = QStringLiteral("[出生日期] like ?");
        params = {QStringLiteral("____-%1-%2%").arg(mm, today.toString(QStringLiteral("dd")))};
        break;
    case Group::ExpiringThisMonth:
        where = limited + QStringLiteral(" and [截止日期]>=? and [截止日期]<?");
        params = {no, day(QDate(today.year(), today.month(), 1)), day(QDate(today.year(), today.month(), 1).addMonths(1))};
        break;
    }
    const QString sql = kSelect + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) + kOrder;
    QVector<Phone> out;
    for (const Row& r : c.rows(sql, params)) out.push_back({asText(r[0]), asText(r[1])});
    return out;
}

std::optional<Phone> phoneOf(const Connection& c, const QString& readerNumber) {
    const auto rows = c.rows(kSelect + QStringLiteral(" where [读者编号]=?"), {readerNumber});
    if (rows.isEmpty()) return std::nullopt;
    return Phone{asText(rows.first()[0]), asText(rows.first()[1])};
}

}  // namespace smsreaderstore
