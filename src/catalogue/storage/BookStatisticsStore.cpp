/*
 * Computes the book statistics with aggregate queries on 书籍资料, per top-level class for the
 * category statistics and over one condition for the list totals. The per-class figures are also
 * written into 书籍分类统计. Each condition is built from a class prefix and an optional receipt period,
 * then wrapped into a where clause. Its parameters are bound in the order the SQL text uses them.
 * The helper whole turns any count or sum the database returns, NULL included, into a 64-bit
 * integer.
 */
#include "catalogue/storage/BookStatisticsStore.h"

#include <cmath>

#include "catalogue/rules/BookStatistics.h"
#include "core/rules/TitleColumns.h"

namespace bookstatisticsstore {

namespace {

const QString kOnShelf = QStringLiteral("在馆");
const QString kLent = QStringLiteral("借出");

// A count or sum as the database gives it; NULL (a sum over no rows) is 0.
qint64 whole(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    // A value that does not read as an integer is read as a double and rounded, e.g. 12.6 gives
    // 13; NaN or infinity gives 0.
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? std::llround(d) : 0;
}

// The books of a class: 中图分类 begins with `code`.
query::SqlCondition classCondition(const QString& code, const Dialect& d) {
    if (d.isSqlServer())
        return {QStringLiteral("%1=?").arg(d.left(QStringLiteral("[中图分类]"), static_cast<int>(code.size()))), {code}};
    // Every text that begins with the code lies in this range, so the class number's index
    // serves the test.
    return {QStringLiteral("([中图分类]>=? and [中图分类]<?)"), {code, code + QString::fromUcs4(U"\U0010FFFF")}};
}

// `base` and the period (when there is one) joined by "and".
query::SqlCondition withPeriod(query::SqlCondition base, const std::optional<Period>& p) {
    if (!p) return base;
    // Both ends are inclusive, and the two dates are appended after the base's parameters,
    // matching their order in the SQL.
    const QString period = QStringLiteral("[入库时间]>=? and [入库时间]<=?");
    // The class conditions built above are either one comparison or parenthesised, so appending "
    // and " keeps their meaning.
    base.sql = base.sql.isEmpty() ? period : base.sql + QStringLiteral(" and ") + period;
    base.params << QVariant::fromValue(p->from) << QVariant::fromValue(p->to);
    return base;
}

QString whereOf(const query::SqlCondition& c) {
    // The whole condition is parenthesised, so a condition containing "or" stays grouped.
    return c.isEmpty() ? QString() : QStringLiteral(" where (") + c.sql + QLatin1Char(')');
}

qint64 titlesOf(const Connection& c, const query::SqlCondition& where, const QString& kindColumns) {
    // Titles are the number of groups of equal kind columns; three rows of which two share all
    // those columns give 2.
    return whole(c.scalar(QStringLiteral("select count(*) from (select 1 as [种] from [书籍资料]%1 group by %2) t")
                              .arg(whereOf(where), kindcolumns::groupBy(kindColumns)),
                          where.params));
}

}  // namespace

qint64 collectionSize(const Connection& c, const CategoryOptions& o) {
    // Only the period limits the collection size, so every class's share is taken of the same
    // total.
    const query::SqlCondition where = withPeriod({}, o.period);
    const QString what = o.oneToOne ? QStringLiteral("count(*)") : QStringLiteral("sum([藏书总量])");
    return whole(c.scalar(QStringLiteral("select %1 from [书籍资料]%2").arg(what, whereOf(where)), where.params));
}

QVector<ClassFigures> runCategoryStatistics(const Connection& c, const CategoryOptions& o) {
    QVector<ClassFigures> out;
    Transaction tx(c);
    // The delete and every insert below share the transaction, so a failure before commit leaves
    // the earlier rows of 书籍分类统计 in place.
    c.exec(QStringLiteral("delete from [书籍分类统计]"));
    const qint64 total = collectionSize(c, o);
    const QVector<Row> classes =
        c.rows(QStringLiteral("select [分类号],[分类名称] from [图书类型] where [父号]=0 order by [ID]"));
    // Both forms give on-shelf, lent and value at the same three positions, so the reading below
    // does not depend on oneToOne.
    const QString counts = o.oneToOne
                               ? QStringLiteral("select count(case when [在馆状态]=? then 1 end),"
                                                "count(case when [在馆状态]=? then 1 end),sum([书籍价格]) from [书籍资料]%1")
                               : QStringLiteral("select sum([馆内剩余]),sum([藏书总量]-[馆内剩余]),"
                                                "sum([书籍价格]*[藏书总量]) from [书籍资料]%1");
    for (const Row& cls : classes) {
        const QString code = cls.value(0).toString();
        const query::SqlCondition where = withPeriod(classCondition(code, c.dialect()), o.period);
        ClassFigures f;
        f.label = code + QLatin1Char('-') + cls.value(1).toString();
        f.titles = titlesOf(c, where, o.kindColumns);
        Params params;
        // The two state texts are bound before the where values because their placeholders come
        // first, in the select list.
        if (o.oneToOne) params << kOnShelf << kLent;
        params += where.params;
        const QVector<Row> r = c.rows(counts.arg(whereOf(where)), params);
        // If no row comes back, the figures stay 0 and the value stays as default-constructed.
        if (!r.isEmpty()) {
            f.onShelf = whole(r.first().value(0));
            f.lent = whole(r.first().value(1));
            f.value = Money::fromDb(r.first().value(2), c.dialect());
        }
        // The share is taken of collectionSize, computed with the same period and counting mode as
        // the class figures.
        f.share = bookstats::sharePercent(f.copies(), total);
        c.exec(QStringLiteral("insert into [书籍分类统计] ([书籍类型],[种类],[总数量],[比例],[总价格],[在馆数量],[借出数量]) "
                              "values (?,?,?,?,?,?,?)"),
               {f.label, f.titles, f.copies(), f.share, QVariant::fromValue(f.value), f.onShelf, f.lent});
        out << f;
    }
    tx.commit();
    return out;
}

ListTotals listTotals(const Connection& c, const query::SqlCondition& where, bool oneToOne, const QString& kindColumns) {
    // Here lent comes before remaining, the reverse of the category counts, so the states are
    // bound as 借出 then 在馆 to match.
    const QString counts = oneToOne ? QStringLiteral("count(case when [在馆状态]=? then 1 end),count(case when [在馆状态]=? then 1 end)")
                                    : QStringLiteral("sum([藏书总量]-[馆内剩余]),sum([馆内剩余])");
    Params params;
    if (oneToOne) params << kLent << kOnShelf;
    params += where.params;
    ListTotals t;
    const QVector<Row> r = c.rows(
        QStringLiteral("select sum([藏书总量]),sum([书籍价格]*[藏书总量]),%1 from [书籍资料]%2").arg(counts, whereOf(where)), params);
    if (!r.isEmpty()) {
        t.copies = whole(r.first().value(0));
        t.value = Money::fromDb(r.first().value(1), c.dialect());
        t.lent = whole(r.first().value(2));
        t.remaining = whole(r.first().value(3));
    }
    t.titles = titlesOf(c, where, kindColumns);
    return t;
}

}  // namespace bookstatisticsstore
