/*
 * Statements on 期刊资料 beyond a list page. numberTaken counts the holders of a number. openByNumber
 * and openFind open datasets on the table. openPickerList builds its own select of ID plus the
 * picker's columns.
 */
#include "serials/storage/PeriodicalStore.h"

#include "core/DataSet.h"

namespace periodicalstore {

namespace {
const QString kTable = QStringLiteral("期刊资料");
}  // namespace

bool numberTaken(const Connection& c, const QString& number, qint64 exceptId) {
    // Rows whose ID equals exceptId are excluded. storeChange passes the edited row's own ID so
    // that the row does not count against itself.
    return c.scalar(QStringLiteral("select count(*) from [期刊资料] where [期刊编号]=? and [ID]<>?"), {number, exceptId}).toInt() > 0;
}

void openByNumber(DataSet& ds, const QString& number) {
    ds.openTable(kTable, QStringLiteral("[期刊编号]=?"), {number});
}

const QStringList& pickerColumns() {
    static const QStringList l = {
        QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
        QStringLiteral("期刊价格"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("馆藏总量"),
        QStringLiteral("馆内剩余"), QStringLiteral("期刊刊次"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("存放位置"), QStringLiteral("期刊开本"),
        QStringLiteral("期刊刊期"), QStringLiteral("总刊次数"), QStringLiteral("期刊页数"), QStringLiteral("借出次数"),
        QStringLiteral("入库时间"), QStringLiteral("备注信息"),
    };
    return l;
}

const QStringList& pickerSearchColumns() {
    static const QStringList l = {
        QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("拼音"),     QStringLiteral("标准ISSN"),
        QStringLiteral("主编信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("期刊刊次"), QStringLiteral("存放位置"), QStringLiteral("期刊开本"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("期刊刊期"), QStringLiteral("总刊次数"),
        QStringLiteral("备注信息"),
    };
    return l;
}

void openPickerList(DataSet& ds, const query::SqlCondition& where, int limit) {
    // ID leads the select, ahead of the picker's columns, each quoted by Dialect::ident.
    QStringList select{QStringLiteral("[ID]")};
    for (const QString& col : pickerColumns()) select << Dialect::ident(col);
    const QString body = QStringLiteral("%1 from [期刊资料]%2 order by [期刊编号]")
                             .arg(select.join(QLatin1Char(',')), where.isEmpty() ? QString() : QStringLiteral(" where ") + where.sql);
    ds.setTable(kTable);
    // With limit > 0 the dialect builds its own row-limited select around the body, e.g.
    // selectTop(100, body) for the first 100 issues. Otherwise it is a plain select.
    ds.open(limit > 0 ? ds.connection()->dialect().selectTop(limit, body) : QStringLiteral("select ") + body, where.params);
}

void openFind(DataSet& ds, const query::SqlCondition& where, bool byNumber) {
    // An order clause is passed only when byNumber; otherwise no order is asked for.
    if (byNumber) ds.openTable(kTable, where.sql, where.params, QStringLiteral("[期刊编号]"));
    else ds.openTable(kTable, where.sql, where.params);
}

// The day is bound as a QVariant holding the Day and compared for equality with 入库时间.
query::SqlCondition receivedOn(const Day& day) { return {QStringLiteral("[入库时间]=?"), {QVariant::fromValue(day)}}; }

}  // namespace periodicalstore
