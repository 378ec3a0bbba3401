/*
 * Statements on the audio-visual catalogue 音像制品 and its loan tables, with bound values. The list,
 * the groups and the history each open a DataSet. In both removals the open-loan test kLent and
 * the delete share one Transaction, and the transaction is committed only when the whole step
 * succeeded. The copy source and the type and publisher setters feed the edited item.
 */
#include "serials/storage/AudioVisualStore.h"

#include <QStringList>

#include "catalogue/storage/ItemListStore.h"
#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Dialect.h"

namespace audiovisualstore {

namespace {
const QString kTable = QStringLiteral("音像制品");
// An open loan names the item of the statement's row.
const QString kLent = QStringLiteral("exists (select 1 from [音像借阅清单] l where l.[音像索引]=[音像制品].[ID])");
}  // namespace

void openList(DataSet& ds, const query::SqlCondition& where) {
    ds.setMoneyFields({QStringLiteral("价格")});
    ds.openTable(kTable, where.sql, where.params, QStringLiteral("[编号]"));
}

query::SqlCondition numberIs(const QString& number) { return {QStringLiteral("[编号]=?"), {number}}; }

query::SqlCondition nameHolds(const QString& part) { return query::contains(QStringLiteral("[名称]"), part); }

bool removeUnlent(const Connection& c, const QVariant& id) {
    Transaction tx(c);
    // The lent test sits in the delete's where clause, so one statement decides. Zero rows deleted
    // means either an open loan or a row that is already gone.
    if (c.exec(QStringLiteral("delete from [音像制品] where [ID]=? and not %1").arg(kLent), {id}) == 0)
        return c.scalar(QStringLiteral("select count(*) from [音像制品] where [ID]=?"), {id}).toInt() == 0;  // gone already
    changes::announce(c, changes::Kind::AudioVisual, changes::Action::Removed, {id.toLongLong()});
    tx.commit();
    return true;
}

MarkedRemoval removeMarkedUnlent(const Connection& c) {
    Transaction tx(c);
    const query::SqlCondition marked = itemliststore::marked(c, itemliststore::audioVisual());
    MarkedRemoval r;
    // Counts the marked items that have an open loan. Any such item stops the whole removal, with
    // deleted left at 0 and nothing committed.
    r.lent = c.scalar(QStringLiteral("select count(*) from [音像制品] where %1 and %2").arg(marked.sql, kLent), marked.params).toInt();
    if (r.lent > 0) return r;
    r.deleted = itemliststore::deleteMarked(c, itemliststore::audioVisual());
    tx.commit();
    return r;
}

const QStringList& copiedColumns() {
    static const QStringList l = {
        QStringLiteral("名称"),     QStringLiteral("ISBN"),     QStringLiteral("主演"),     QStringLiteral("价格"),
        QStringLiteral("分类号"),   QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("导演"),     QStringLiteral("存放位置"), QStringLiteral("密级"),
        QStringLiteral("商品类型"), QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("区域类型"),
        QStringLiteral("印刷版面"), QStringLiteral("备注信息"), QStringLiteral("总数量"),   QStringLiteral("剩余数量"),
        QStringLiteral("路径"),
    };
    return l;
}

QVariantMap copySource(const Connection& c, const QString& number) {
    DataSet ds;
    ds.setConnection(&c);
    ds.setMoneyFields({QStringLiteral("价格")});
    // Ordered by ID, so when several items share the number the values come from the one with the
    // lowest ID.
    ds.open(QStringLiteral("select * from [音像制品] where [编号]=? order by [ID]"), {number});
    QVariantMap out;
    if (ds.isEmpty()) return out;
    for (const QString& col : copiedColumns()) out.insert(col, ds.value(col));
    return out;
}

const QStringList& groupColumns() {
    static const QStringList l = {
        QStringLiteral("名称"), QStringLiteral("分类名称"), QStringLiteral("商品类型"), QStringLiteral("主演"),
        QStringLiteral("导演"), QStringLiteral("区域类型"), QStringLiteral("出版社名"), QStringLiteral("所属语种"),
    };
    return l;
}

void openGroups(DataSet& ds, const QString& column) {
    // The column's name goes into the statement text rather than a bound value, so only names in
    // groupColumns() are accepted. Any other name throws before a statement is built.
    if (!groupColumns().contains(column)) throw DbError(QStringLiteral("不能按【%1】统计音像制品！").arg(column));
    const QString k = Dialect::ident(column);
    ds.setMoneyFields({QStringLiteral("总价格")});
    // e.g. a group of two rows, 20.00 × 3 and 15.00 × 2, gives 总价格 90.00 and 总数量 5.
    ds.open(query::textGroups(QStringLiteral("[音像制品]"), k, QStringLiteral("sum([价格]*[总数量]) as [总价格],sum([总数量]) as [总数量]")));
}

namespace {
QString loanTable(History h) { return h == History::Loans ? QStringLiteral("音像借阅清单") : QStringLiteral("音像归还清单"); }
}  // namespace

const QStringList& historyColumns(History h) {
    static const QStringList loans = {
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("编号"),
        QStringLiteral("名称"),     QStringLiteral("分类名称"), QStringLiteral("借阅日期"), QStringLiteral("应还日期"),
        QStringLiteral("价格"),     QStringLiteral("商品类型"), QStringLiteral("出版社名"), QStringLiteral("操作员"),
    };
    static const QStringList returns = {
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("编号"),
        QStringLiteral("名称"),     QStringLiteral("分类名称"), QStringLiteral("借阅日期"), QStringLiteral("归还日期"),
        QStringLiteral("价格"),     QStringLiteral("商品类型"), QStringLiteral("出版社名"), QStringLiteral("借出天数"),
        QStringLiteral("操作员"),
    };
    // Loans show 应还日期, while returns show 归还日期 and 借出天数, so the lists have 12 and 13 columns.
    return h == History::Loans ? loans : returns;
}

QString historyTables(History h) { return QStringLiteral("音像制品,读者资料,") + loanTable(h); }

void openHistory(DataSet& ds, History h, const query::SqlCondition& where) {
    static const QStringList readerColumns = {QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型")};
    static const QStringList loanColumns = {QStringLiteral("借阅日期"), QStringLiteral("应还日期"), QStringLiteral("归还日期"),
                                            QStringLiteral("借出天数"), QStringLiteral("操作员")};
    const QString loan = Dialect::ident(loanTable(h));
    QStringList select;
    // Each grid column is qualified by its table: reader columns by 读者资料, loan columns by the loan
    // or return table, all others by 音像制品. For example, 借阅日期 is read from the loan table and 名称
    // from the item.
    for (const QString& col : historyColumns(h)) {
        const QString table = readerColumns.contains(col) ? QStringLiteral("[读者资料]")
                              : loanColumns.contains(col) ? loan
                                                          : QStringLiteral("[音像制品]");
        select << table + QLatin1Char('.') + Dialect::ident(col);
    }
    // The result joins three tables, so the dataset is given no table of its own.
    ds.setTable({});
    ds.setMoneyFields({QStringLiteral("价格")});
    // The joins are written as where conditions, so a loan whose item or reader row is gone drops
    // out. `where` is appended after " and ", and rows follow the loan table's 序号.
    ds.open(QStringLiteral("select %1 from [音像制品],[读者资料],%2 where [音像制品].[ID]=%2.[音像索引] and "
                           "[读者资料].[读者编号]=%2.[读者索引]%3 order by %2.[序号]")
                .arg(select.join(QLatin1Char(',')), loan, where.isEmpty() ? QString() : QStringLiteral(" and ") + where.sql),
            where.params);
}

query::SqlCondition itemNumberIs(const QString& number) { return {QStringLiteral("[音像制品].[编号]=?"), {number}}; }
query::SqlCondition readerNumberIs(const QString& number) { return {QStringLiteral("[读者资料].[读者编号]=?"), {number}}; }

void setType(DataSet& item, const QString& code, const QString& name) {
    item.setValue(QStringLiteral("分类号"), code);
    item.setValue(QStringLiteral("分类名称"), name);
}

void setPublisher(DataSet& item, const QString& name, const QString& place, const QString& isbn) {
    item.setValue(QStringLiteral("出版社名"), name);
    item.setValue(QStringLiteral("出版地点"), place);
    item.setValue(QStringLiteral("ISBN"), isbn);
}

}  // namespace audiovisualstore
