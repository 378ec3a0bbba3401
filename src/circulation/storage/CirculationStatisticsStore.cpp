/*
 * Computes the circulation statistics from the returns table 书籍归还清单 and the open loans table
 * 书籍借阅清单, adding the two for every loan figure and filtering a period on the loan day 借阅日期. Reader
 * rankings and reader groups are opened into a DataSet for display. Per-class figures come from
 * one query per class, or from one grouped query when the class codes do not nest and a by-key
 * index of the books exists. refillCirculationTable rewrites the stored per-class table in one
 * transaction, and fineSums adds up rents and fines over a period.
 */
#include "circulation/storage/CirculationStatisticsStore.h"

#include "catalogue/storage/BookRankStore.h"
#include "core/DataSet.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"

namespace circulationstatisticsstore {

namespace {

// The two days of a period, bound as days.
Params days(const DateRange& period) { return {QVariant::fromValue(Day(period.from)), QVariant::fromValue(Day(period.to))}; }

// " and <alias>[借阅日期]>=? and <alias>[借阅日期]<=?" with its two values, or nothing.
QString lentIn(const std::optional<DateRange>& period, const QString& alias, Params& params) {
    // Without a period no filter and no values are added, so the counts cover all time.
    if (!period) return {};
    // Values are appended in the order their placeholders appear, so callers must call this in the
    // order the fragments sit in their SQL.
    params << days(*period);
    return QStringLiteral(" and %1[借阅日期]>=? and %1[借阅日期]<=?").arg(alias);
}

qint64 count(const Connection& c, const QString& sql, const Params& params = {}) { return c.scalar(sql, params).toLongLong(); }

// " indexed by [...]": the returns' index that leads with the book, so a walk over the returns
// comes in the order of their books.
QString returnsInBookOrder() {
    // The first index of the returns whose leading column is 书籍索引 and which has further columns is
    // named; with none the query runs without the hint.
    for (const schema::Index& i : schema::findTable(QStringLiteral("书籍归还清单"))->indexes)
        if (i.columns.value(0) == QStringLiteral("书籍索引") && i.columns.size() > 1) return QStringLiteral(" indexed by ") + Dialect::ident(i.name);
    return {};
}

// Distinct values of `column` (书籍索引 or 读者索引) among the returns and open loans of
// the period: those of the returns, plus those only the open loans have.
qint64 distinctLent(const Connection& c, const QString& column, const std::optional<DateRange>& period) {
    const QString col = Dialect::ident(column);
    Params p1;
    const QString returned = lentIn(period, {}, p1);
    // Counting the groups of a grouped subquery gives the number of distinct values among the
    // returns.
    const qint64 inReturns = count(
        c, QStringLiteral("select count(*) from (select %1 from [书籍归还清单] where 1=1%2 group by %1) t").arg(col, returned), p1);
    Params p2;
    // The loan fragment's two values go in before the return fragment's, matching the order of %2
    // and %3 in the SQL.
    const QString lent = lentIn(period, QStringLiteral("l."), p2);
    const QString alsoReturned = lentIn(period, QStringLiteral("r."), p2);
    // Example: returns hold books A and B, open loans A and C; inReturns is 2, onlyLent counts
    // only C because A has a return, giving 3.
    const qint64 onlyLent = count(c,
                                  QStringLiteral("select count(distinct l.%1) from [书籍借阅清单] l where 1=1%2 and not exists "
                                                 "(select 1 from [书籍归还清单] r where r.%1=l.%1%3)")
                                      .arg(col, lent, alsoReturned),
                                  p2);
    return inReturns + onlyLent;
}

}  // namespace

// ---- Reader rankings ----

QStringList rankingColumns(ReaderRanking by) {
    switch (by) {
    case ReaderRanking::Readers:
        return {QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("单位部门")};
    case ReaderRanking::Types: return {QStringLiteral("读者类型")};
    case ReaderRanking::Departments: break;
    }
    // Departments, and any value not listed above, group by 单位部门.
    return {QStringLiteral("单位部门")};
}

void openReaderRanking(DataSet& ds, ReaderRanking by, const std::optional<DateRange>& period, int top) {
    const Dialect& d = ds.connection()->dialect();
    const QStringList g = rankingColumns(by);
    // Without a period the running 借阅次数 kept on each reader row are summed per group.
    if (!period) {
        ds.open(d.selectTopBound(QStringLiteral("sum([借阅次数]) as [借阅次数],%1 from [读者资料] group by %1 order by 1 desc,%1")
                                     .arg(Dialect::identList(g))),
                d.withTop(top, {}));
        return;
    }
    // The returns of the period counted per reader number first, then summed per group.
    QStringList select;
    // Each grouping column is selected under its own name, so the result columns match those of
    // the unfiltered query.
    for (const QString& c : g) select << QStringLiteral("r.%1 as %1").arg(Dialect::ident(c));
    // The ranking counts returns by their 归还日期, not by 借阅日期; ties in the sum are ordered by the
    // grouping columns.
    const QString body =
        QStringLiteral("sum(x.[次数]) as [借阅次数],%1 from [读者资料] r cross join "
                       "(select [读者索引],count(*) as [次数] from [书籍归还清单] where [归还日期]>=? and [归还日期]<=? "
                       "group by [读者索引]) x where x.[读者索引]=r.[读者编号] group by %2 order by 1 desc,%2")
            .arg(select.join(QLatin1Char(',')), Dialect::identList(g, QStringLiteral("r.")));
    ds.open(d.selectTopBound(body), d.withTop(top, days(*period)));
}

// ---- Reader groups ----

const QStringList& readerGroupColumns() {
    static const QStringList l = {QStringLiteral("读者性别"), QStringLiteral("读者类型"), QStringLiteral("单位部门")};
    return l;
}

void openReaderGroups(DataSet& ds, const QString& column) {
    // The column is spliced into the SQL as an identifier, so only the three listed columns are
    // taken; any other throws DbError naming it.
    if (!readerGroupColumns().contains(column)) throw DbError(QStringLiteral("不能按【%1】统计读者资料！").arg(column));
    ds.setMoneyFields({QStringLiteral("押金金额")});
    ds.open(query::textGroups(QStringLiteral("[读者资料]"), Dialect::ident(column),
                              QStringLiteral("count(*) as [合计数量],sum([押金金额]) as [押金金额],sum([借阅次数]) as [借阅次数]")));
}

// ---- Circulation figures ----

qint64 holdings(const Connection& c, bool oneToOne, const std::optional<QString>& classCode) {
    // With oneToOne each book row counts as one copy; otherwise the copies in 藏书总量 are summed.
    const QString figure = oneToOne ? QStringLiteral("count([ID])") : QStringLiteral("sum([藏书总量])");
    if (!classCode) return count(c, QStringLiteral("select %1 from [书籍资料]").arg(figure));
    const query::SqlCondition cls = bookrankstore::classPrefix(c.dialect(), QStringLiteral("[中图分类]"), *classCode);
    return count(c, QStringLiteral("select %1 from [书籍资料] where %2").arg(figure, cls.sql), cls.params);
}

qint64 readerCount(const Connection& c) { return count(c, QStringLiteral("select count(*) from [读者资料]")); }

Circulation circulation(const Connection& c, const std::optional<DateRange>& period) {
    Circulation out;
    Params p1, p2;
    // The events are the returns plus the open loans whose loan day lies in the period.
    out.events = count(c, QStringLiteral("select count(*) from [书籍归还清单] where 1=1%1").arg(lentIn(period, {}, p1)), p1) +
                 count(c, QStringLiteral("select count(*) from [书籍借阅清单] where 1=1%1").arg(lentIn(period, {}, p2)), p2);
    out.books = distinctLent(c, QStringLiteral("书籍索引"), period);
    out.borrowers = distinctLent(c, QStringLiteral("读者索引"), period);
    return out;
}

Circulation classCirculation(const Connection& c, const QString& classCode, const std::optional<DateRange>& period) {
    const query::SqlCondition cls = bookrankstore::classPrefix(c.dialect(), QStringLiteral("b.[中图分类]"), classCode);
    // The books of the class lead (through the class number's index), each finding its loans
    // through their book index: the work follows the class's loans, not all loans.
    Params params = cls.params;
    const QString returned = lentIn(period, QStringLiteral("r."), params);
    params << cls.params;
    const QString lent = lentIn(period, QStringLiteral("l."), params);
    const auto rows = c.rows(
        QStringLiteral("select count(*),count(distinct u.[书籍索引]),count(distinct u.[读者索引]) from ("
                       "select r.[书籍索引] as [书籍索引],r.[读者索引] as [读者索引] from [书籍资料] b cross join [书籍归还清单] r "
                       "where r.[书籍索引]=b.[ID] and %1%2 "
                       "union all "
                       "select l.[书籍索引],l.[读者索引] from [书籍资料] b cross join [书籍借阅清单] l "
                       "where l.[书籍索引]=b.[ID] and %1%3) u")
            .arg(cls.sql, returned, lent),
        params);
    Circulation out;
    // An empty result leaves every figure 0.
    if (!rows.isEmpty()) {
        out.events = rows[0][0].toLongLong();
        out.books = rows[0][1].toLongLong();
        out.borrowers = rows[0][2].toLongLong();
    }
    return out;
}

QVector<Circulation> classCirculations(const Connection& c, const QStringList& classCodes, const std::optional<DateRange>& period) {
    // Codes nest when one begins with another, as with "I" and "I2", or when a code appears twice;
    // the case below gives a book only its first matching class, so nested lists are counted one
    // class at a time.
    bool nested = false;
    for (const QString& a : classCodes)
        for (const QString& b : classCodes)
            nested = nested || (&a != &b && b.startsWith(a));
    const QString byKey = bookrankstore::bookByKeyIndex(c);
    QVector<Circulation> out(classCodes.size());
    // The single grouped query also needs a by-key index of the books, and an empty list needs no
    // query at all.
    if (nested || byKey.isEmpty() || classCodes.isEmpty()) {
        for (int i = 0; i < classCodes.size(); ++i) out[i] = classCirculation(c, classCodes[i], period);
        return out;
    }
    // Each loan's book gets the number of its class; the returns are read in the order of their
    // books, so the look-ups by key walk the index once.
    QString whichClass = QStringLiteral("case");
    Params classParams;
    for (int i = 0; i < classCodes.size(); ++i) {
        const query::SqlCondition cls = bookrankstore::classPrefix(c.dialect(), QStringLiteral("b.[中图分类]"), classCodes[i]);
        whichClass += QStringLiteral(" when %1 then %2").arg(cls.sql).arg(i);
        classParams << cls.params;
    }
    whichClass += QStringLiteral(" end");
    // As in classCirculation, the class values are bound once per half of the union, each followed
    // by its period values.
    Params params = classParams;
    const QString returned = lentIn(period, QStringLiteral("r."), params);
    params << classParams;
    const QString lent = lentIn(period, QStringLiteral("l."), params);
    const auto rows = c.rows(
        QStringLiteral("select k,count(*),count(distinct [书籍索引]),count(distinct [读者索引]) from ("
                       "select %1 as k,r.[书籍索引] as [书籍索引],r.[读者索引] as [读者索引] from [书籍归还清单] r%2 "
                       "cross join [书籍资料] b%3 where b.[ID]=r.[书籍索引]%4 "
                       "union all "
                       "select %1,l.[书籍索引],l.[读者索引] from [书籍借阅清单] l cross join [书籍资料] b%3 where b.[ID]=l.[书籍索引]%5"
                       ") u where k is not null group by k")
            .arg(whichClass, returnsInBookOrder(), byKey, returned, lent),
        params);
    for (const Row& r : rows) {
        const int k = r[0].toInt();
        // Keys outside the list are skipped, and a class with no loans keeps its zeros.
        if (k < 0 || k >= out.size()) continue;
        out[k] = {r[1].toLongLong(), r[2].toLongLong(), r[3].toLongLong()};
    }
    return out;
}

QVector<TopClass> topClasses(const Connection& c) {
    QVector<TopClass> out;
    // Top classes are those whose 父号 is 0, in ID order.
    for (const Row& r : c.rows(QStringLiteral("select [分类号],[分类名称] from [图书类型] where [父号]=0 order by [ID]")))
        out.push_back({asText(r[0]), asText(r[1])});
    return out;
}

void refillCirculationTable(const Connection& c, const QVector<ClassRow>& rows) {
    // The old rows are deleted and the new ones inserted within one transaction.
    Transaction tx(c);
    c.exec(QStringLiteral("delete from [书籍流通统计]"));
    for (const ClassRow& r : rows)
        c.exec(QStringLiteral("insert into [书籍流通统计] ([书籍类型],[总册数],[流通次数],[流通册数],[借阅人数],[流通率],[借阅率],"
                              "[占总流通率]) values (?,?,?,?,?,?,?,?)"),
               {r.type, r.holdings, r.events, r.books, r.borrowers, r.circulationRate.value_or(0), r.borrowingRate.value_or(0),
                r.shareRate.value_or(0)});
    tx.commit();
}

void openCirculationTable(DataSet& ds) { ds.openTable(QStringLiteral("书籍流通统计"), {}, {}, QStringLiteral("[序号]")); }

// ---- Rent and fines ----

FineSums fineSums(const Connection& c, const DateRange& period) {
    // The same two days bind every one of the sums.
    const Params p = days(period);
    auto sum = [&](const QString& column, const QString& table, const QString& day) {
        return sumMoney(c, QStringLiteral("select sum(%1) from %2 where %3>=? and %3<=?")
                               .arg(Dialect::ident(column), Dialect::ident(table), Dialect::ident(day)),
                        p);
    };
    FineSums s;
    s.bookFines = sum(QStringLiteral("罚款金额"), QStringLiteral("书籍归还清单"), QStringLiteral("归还日期"));
    s.bookRents = sum(QStringLiteral("租金金额"), QStringLiteral("书籍归还清单"), QStringLiteral("归还日期"));
    s.periodicalFines = sum(QStringLiteral("罚款金额"), QStringLiteral("期刊归还清单"), QStringLiteral("归还日期"));
    s.periodicalRents = sum(QStringLiteral("租金金额"), QStringLiteral("期刊归还清单"), QStringLiteral("归还日期"));
    // Lost-item fines are dated by their fine day 罚款日期, the returns by their return day.
    s.lostFines = sum(QStringLiteral("罚款金额"), QStringLiteral("丢失罚款"), QStringLiteral("罚款日期"));
    return s;
}

}  // namespace circulationstatisticsstore
