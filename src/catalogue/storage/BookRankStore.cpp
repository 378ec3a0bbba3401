/*
 * Builds the SQL of the catalogue statistics windows and opens it into a DataSet: groups by one
 * column, a free summary over chosen columns and price, and the lending ranking of titles. The
 * column names a caller passes reach the SQL only after being checked against the fixed lists of
 * groupColumns, summaryColumns or titleColumns. Those lists choose books or periodical issues by
 * comparing the ListTable's table name with itemliststore's books() and periodicals(). For the
 * ranking, bookByKeyIndex supplies an index hint on the embedded database, and a different join is
 * built when the hint exists. classPrefix gives the per-dialect test that a class number begins
 * with a code.
 */
#include "catalogue/storage/BookRankStore.h"

#include "core/DataSet.h"
#include "core/Schema.h"

namespace bookrankstore {

namespace {

// A table is recognised by its name alone, so any other ListTable gets the empty column lists
// below.
bool isPeriodicals(const itemliststore::ListTable& t) { return t.table == itemliststore::periodicals().table; }
bool isBooks(const itemliststore::ListTable& t) { return t.table == itemliststore::books().table; }

}  // namespace

const QStringList& groupColumns(const itemliststore::ListTable& t) {
    static const QStringList books = {
        QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("存放位置"), QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("印刷版面"),
    };
    static const QStringList issues = {
        QStringLiteral("期刊名称"), QStringLiteral("主编信息"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("存放位置"), QStringLiteral("期刊刊期"), QStringLiteral("期刊开本"), QStringLiteral("所属语种"),
    };
    static const QStringList none;
    // The empty list for an unrecognised table makes openGroups reject every column and
    // openLendingRanking refuse the table.
    return isBooks(t) ? books : isPeriodicals(t) ? issues : none;
}

void openGroups(DataSet& ds, const QString& column, const itemliststore::ListTable& t) {
    // The column is checked against the fixed list before it is quoted into the SQL, so only
    // listed names are ever grouped by.
    if (!groupColumns(t).contains(column)) throw DbError(QStringLiteral("不能按【%1】统计%2！").arg(column, t.table));
    // 借出数量 is derived per group as copies minus remaining: an item with 5 copies and 3 remaining
    // adds 2. 总价格 adds price times copies, so 5 copies at 20 add 100.
    const QString k = Dialect::ident(column);
    ds.setMoneyFields({QStringLiteral("总价格")});
    // Each grouping column of the books has an index that holds the figures too, so the
    // groups come from it in their order without reading the books' rows.
    ds.open(query::textGroups(Dialect::ident(t.table), k,
                              QStringLiteral("sum(%1*%2) as [总价格],sum(%2) as [总数量],sum(%3) as [馆内数量],"
                                             "sum(%2-%3) as [借出数量],sum([借出次数]) as [借出次数]")
                                  .arg(Dialect::ident(t.price), Dialect::ident(t.copies), Dialect::ident(t.remaining))));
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
    // Columns are taken in summaryColumns' order, not the caller's. For example, [出版社名, 书籍名称]
    // groups by 书籍名称 first, and a name given twice appears once.
    QStringList chosen;
    for (const QString& c : summaryColumns())
        if (columns.contains(c)) chosen << c;
    // Every requested name must be a summary column; one unknown name throws even when the others
    // are valid.
    for (const QString& c : columns)
        if (!summaryColumns().contains(c)) throw DbError(QStringLiteral("不能按【%1】汇总书籍资料！").arg(c));
    // This is reached only for an empty `columns`, since a non-empty list either throws above or
    // yields at least one chosen column.
    if (chosen.isEmpty()) throw DbError(QStringLiteral("请选择统计字段！"));
    const QString l = Dialect::identList(chosen);
    ds.setMoneyFields({QStringLiteral("价格")});
    // Price is part of the grouping, so rows with equal chosen values at prices 30 and 40 form two
    // groups. 价格 is price times 册数, e.g. 30 × 3 = 90.
    ds.open(QStringLiteral("select %1,[书籍价格],count(*) as [册数],([书籍价格]*count(*)) as [价格] from [书籍资料] "
                           "group by %1,[书籍价格] order by %1,[书籍价格]")
                .arg(l));
}

const QStringList& titleColumns(const itemliststore::ListTable& t) {
    static const QStringList books = {QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                                      QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名")};
    static const QStringList issues = {QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
                                       QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名")};
    static const QStringList none;
    return isBooks(t) ? books : isPeriodicals(t) ? issues : none;
}

void openLendingRanking(DataSet& ds, const std::optional<DateRange>& period, int top, const itemliststore::ListTable& t) {
    const QStringList& titles = titleColumns(t);
    // Only books and periodical issues have title columns, so any other table is refused before
    // any SQL is built.
    if (titles.isEmpty()) throw DbError(QStringLiteral("不能统计%1的借阅排行！").arg(t.table));
    // The count is checked here because it goes to withTop as the row limit.
    if (top < 1) throw DbError(QStringLiteral("统计的数量必须是大于0的整数！"));
    const Dialect& d = ds.connection()->dialect();
    const QString items = Dialect::ident(t.table);
    ds.setMoneyFields({});
    // Without a period the ranking sums each item's stored 借出次数 counter, so no return rows are
    // read.
    if (!period) {
        // order by 1 desc puts the largest sum first, and the title columns break ties.
        ds.open(d.selectTopBound(QStringLiteral("sum([借出次数]) as [借出次数],%1 from %2 group by %1 "
                                                "order by 1 desc,%1")
                                     .arg(Dialect::identList(titles), items)),
                d.withTop(top, {}));
        return;
    }
    // The returns of the period counted per item first, so the items are read once each.
    const QString returns = QStringLiteral("(select %1,count(*) as [次数] from %2 where [归还日期]>=? and [归还日期]<=? "
                                           "group by %1) x")
                                .arg(Dialect::ident(t.itemIndex), Dialect::ident(t.returnTable));
    // Each title column is read from the item alias b under its own name, so the result fields are
    // named as in titleColumns.
    QStringList select;
    for (const QString& c : titles) select << QStringLiteral("b.%1 as %1").arg(Dialect::ident(c));
    // A non-empty hint means SQLite has an index led by ID for this table, and that decides which
    // join order is built.
    const QString byKey = bookByKeyIndex(*ds.connection(), t.table);
    if (!byKey.isEmpty()) {
        // The returns of the period counted per book, in the order of the books; each book's
        // title then comes from the index by key, and the titles are summed.
        QStringList select;
        for (const QString& c : titleColumns()) select << QStringLiteral("b.%1 as %1").arg(Dialect::ident(c));
        // Here the per-item counts x come first, and each is matched to its item by ID through the
        // indexed-by hint appended to alias b.
        const QString body = QStringLiteral("sum(x.[次数]) as [借出次数],%1 from %2 cross join %3 b%4 "
                                            "where b.[ID]=x.%5 group by %6 order by 1 desc,%6")
                                 .arg(select.join(QLatin1Char(',')), returns, items, byKey, Dialect::ident(t.itemIndex),
                                      Dialect::identList(titles, QStringLiteral("b.")));
        // The two period dates fill x's placeholders and are compared with >= and <=, so returns
        // on both the first and the last day count.
        ds.open(d.selectTopBound(body), d.withTop(top, {period->fromText(), period->toText()}));
        return;
    }
    // The titles then come from the index that holds the title columns, walked once (never a
    // read of the wide item rows per return).
    const QString body = QStringLiteral("sum(x.[次数]) as [借出次数],%1 from %2 b cross join %3 where x.%4=b.[ID] "
                                        "group by %5 order by 1 desc,%5")
                             .arg(select.join(QLatin1Char(',')), items, returns, Dialect::ident(t.itemIndex),
                                  Dialect::identList(titles, QStringLiteral("b.")));
    // Without the hint the items are the outer side, and x is matched where its item index equals
    // b.ID.
    ds.open(d.selectTopBound(body), d.withTop(top, {period->fromText(), period->toText()}));
}

QString bookByKeyIndex(const Connection& c, const QString& table) {
    // Only SQLite gets a hint; other dialects get empty, and so does a table the schema does not
    // know.
    if (!c.dialect().isSqlite()) return {};
    const schema::Table* items = schema::findTable(table);
    if (!items) return {};
    // The first declared index whose first column is ID and that has further columns is chosen; an
    // index on ID alone is skipped.
    for (const schema::Index& i : items->indexes)
        if (i.columns.value(0) == QStringLiteral("ID") && i.columns.size() > 1) {
            // The schema may declare an index that the database file lacks, so sqlite_master is
            // asked. When it is missing, no other index is tried.
            if (!c.scalar(QStringLiteral("select 1 from sqlite_master where type='index' and name=?"), {i.name}).isValid()) return {};
            return QStringLiteral(" indexed by ") + Dialect::ident(i.name);
        }
    return {};
}

query::SqlCondition classPrefix(const Dialect& d, const QString& column, const QString& code) {
    // SQL Server compares the leading characters, as many as the code has, with the code; for code
    // TP3 the first 3 characters must equal TP3.
    if (d.isSqlServer()) return {QStringLiteral("%1=?").arg(d.left(column, int(code.size()))), {code}};
    // Every text that begins with the code lies between the code and the code followed by the
    // last character there is.
    return {QStringLiteral("(%1>=? and %1<?)").arg(column), {code, code + QString::fromUcs4(U"\U0010FFFF")}};
}

}  // namespace bookrankstore
