#include "catalogue/storage/BookRankStore.h"

#include "core/DataSet.h"
#include "core/Schema.h"

namespace bookrankstore {

const QStringList& groupColumns() {
    static const QStringList l = {
        QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("存放位置"), QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("印刷版面"),
    };
    return l;
}

void openGroups(DataSet& ds, const QString& column) {
    if (!groupColumns().contains(column)) throw DbError(QStringLiteral("不能按【%1】统计书籍资料！").arg(column));
    const QString k = Dialect::ident(column);
    ds.setMoneyFields({QStringLiteral("总价格")});
    // Each grouping column has an index that holds the figures too, so the groups come from
    // it in their order without reading the books' rows.
    ds.open(QStringLiteral("select %1 as [统计名],sum([书籍价格]*[藏书总量]) as [总价格],sum([藏书总量]) as [总数量],"
                           "sum([馆内剩余]) as [馆内数量],sum([藏书总量]-[馆内剩余]) as [借出数量],"
                           "sum([借出次数]) as [借出次数] from [书籍资料] group by %1 order by %1")
                .arg(k));
}

const QStringList& summaryColumns() {
    static const QStringList l = {
        QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("当前本数"),
        QStringLiteral("作者信息"), QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"),
        QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("书籍页码"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("书籍版次"), QStringLiteral("所属丛书"), QStringLiteral("印刷版面"),
        QStringLiteral("入库时间"), QStringLiteral("配送物品"), QStringLiteral("存放位置"), QStringLiteral("馆藏地"),
    };
    return l;
}

void openSummary(DataSet& ds, const QStringList& columns) {
    QStringList chosen;
    for (const QString& c : summaryColumns())
        if (columns.contains(c)) chosen << c;
    for (const QString& c : columns)
        if (!summaryColumns().contains(c)) throw DbError(QStringLiteral("不能按【%1】汇总书籍资料！").arg(c));
    if (chosen.isEmpty()) throw DbError(QStringLiteral("请选择统计字段！"));
    const QString l = Dialect::identList(chosen);
    ds.setMoneyFields({QStringLiteral("价格")});
    ds.open(QStringLiteral("select %1,[书籍价格],count(*) as [册数],([书籍价格]*count(*)) as [价格] from [书籍资料] "
                           "group by %1,[书籍价格] order by %1,[书籍价格]")
                .arg(l));
}

const QStringList& titleColumns() {
    static const QStringList l = {QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                                  QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名")};
    return l;
}

void openLendingRanking(DataSet& ds, const std::optional<DateRange>& period, int top) {
    const Dialect& d = ds.connection()->dialect();
    ds.setMoneyFields({});
    if (!period) {
        ds.open(d.selectTopBound(QStringLiteral("sum([借出次数]) as [借出次数],%1 from [书籍资料] group by %1 "
                                                "order by 1 desc,%1")
                                     .arg(Dialect::identList(titleColumns()))),
                d.withTop(top, {}));
        return;
    }
    const QString byKey = bookByKeyIndex(*ds.connection());
    if (!byKey.isEmpty()) {
        // The returns of the period counted per book, in the order of the books; each book's
        // title then comes from the index by key, and the titles are summed.
        QStringList select;
        for (const QString& c : titleColumns()) select << QStringLiteral("b.%1 as %1").arg(Dialect::ident(c));
        const QString body =
            QStringLiteral("sum(x.[次数]) as [借出次数],%1 from (select [书籍索引],count(*) as [次数] from [书籍归还清单] "
                           "where [归还日期]>=? and [归还日期]<=? group by [书籍索引]) x cross join [书籍资料] b%2 "
                           "where b.[ID]=x.[书籍索引] group by %3 order by 1 desc,%3")
                .arg(select.join(QLatin1Char(',')), byKey, Dialect::identList(titleColumns(), QStringLiteral("b.")));
        ds.open(d.selectTopBound(body), d.withTop(top, {period->fromText(), period->toText()}));
        return;
    }
    // The returns of the period are counted per book first; the titles then come from the
    // index that holds the title columns, walked once (never a read of the wide book rows per
    // return).
    QStringList select;
    for (const QString& c : titleColumns()) select << QStringLiteral("b.%1 as %1").arg(Dialect::ident(c));
    const QString body =
        QStringLiteral("sum(x.[次数]) as [借出次数],%1 from [书籍资料] b cross join "
                       "(select [书籍索引],count(*) as [次数] from [书籍归还清单] where [归还日期]>=? and [归还日期]<=? "
                       "group by [书籍索引]) x where x.[书籍索引]=b.[ID] group by %2 order by 1 desc,%2")
            .arg(select.join(QLatin1Char(',')), Dialect::identList(titleColumns(), QStringLiteral("b.")));
    ds.open(d.selectTopBound(body), d.withTop(top, {period->fromText(), period->toText()}));
}

QString bookByKeyIndex(const Connection& c) {
    if (!c.dialect().isSqlite()) return {};
    const schema::Table* books = schema::findTable(QStringLiteral("书籍资料"));
    for (const schema::Index& i : books->indexes)
        if (i.columns.value(0) == QStringLiteral("ID") && i.columns.size() > 1) {
            if (!c.scalar(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {i.name}).isValid()) return {};
            return QStringLiteral(" indexed by ") + Dialect::ident(i.name);
        }
    return {};
}

query::SqlCondition classPrefix(const Dialect& d, const QString& column, const QString& code) {
    if (d.isSqlServer()) return {QStringLiteral("%1=?").arg(d.left(column, int(code.size()))), {code}};
    // Every text that begins with the code lies between the code and the code followed by the
    // last character there is.
    return {QStringLiteral("(%1>=? and %1<?)").arg(column), {code, code + QString::fromUcs4(U"\U0010FFFF")}};
}

}  // namespace bookrankstore
