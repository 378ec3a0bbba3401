/*
 * Runs the queries on 书籍资料 that the book picker and the class numbering need, either opening a
 * result set into a DataSet or returning one count. Column names quoted into the SQL come from the
 * fixed picker list or are checked against the schema first, and values are bound as parameters.
 */
#include "catalogue/storage/BookStore.h"

#include "core/DataSet.h"
#include "core/Dialect.h"
#include "core/Schema.h"
#include "core/rules/TitleColumns.h"

namespace bookstore {

int countTitlesInClass(const Connection& c, const QString& cls, const QString& kindColumns) {
    // Only books whose class number equals cls exactly are counted, so books of subclasses are
    // left out.
    const QString sql = QStringLiteral("select count(*) from (select 1 as [种] from [书籍资料] where [中图分类]=? group by %1) t")
                            .arg(kindcolumns::groupBy(kindColumns));
    return c.scalar(sql, {cls}).toInt();
}

const QStringList& pickerColumns() {
    static const QStringList l = {
        QStringLiteral("在馆状态"), QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("当前本数"),
        QStringLiteral("标准ISBN"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("种次号"),
        QStringLiteral("索书号"),   QStringLiteral("书籍价格"), QStringLiteral("作者信息"), QStringLiteral("密级"),
        QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("存放位置"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"), QStringLiteral("所属丛书"),
        QStringLiteral("印刷版面"), QStringLiteral("入库时间"),
    };
    return l;
}

void openPickerList(DataSet& ds, const query::SqlCondition& where, int limit) {
    // ID is read ahead of the picker columns, so every row carries its key.
    QStringList cols{QStringLiteral("[ID]")};
    for (const QString& f : pickerColumns()) cols << Dialect::ident(f);
    QString body = cols.join(QLatin1Char(',')) + QStringLiteral(" from [书籍资料]");
    if (!where.isEmpty()) body += QStringLiteral(" where ") + where.sql;
    body += QStringLiteral(" order by [书籍编号]");
    const Dialect& d = ds.connection()->dialect();
    ds.setTable(QStringLiteral("书籍资料"));
    // A positive limit wraps the body in the dialect's top clause; zero or a negative limit
    // selects every matching row.
    ds.open(limit > 0 ? d.selectTop(limit, body) : QStringLiteral("select ") + body, where.params);
}

void openNumberRange(DataSet& ds, const QStringList& columns, const QString& from, const QString& to) {
    const QString table = QStringLiteral("书籍资料");
    QStringList cols;
    for (const QString& c : columns) {
        // Each name is checked against the schema before it is quoted, so one unknown name fails
        // the whole open.
        if (!schema::isColumn(table, c)) throw DbError(QStringLiteral("书籍资料中没有列【%1】！").arg(c));
        cols << Dialect::ident(c);
    }
    ds.setTable(table);
    ds.open(QStringLiteral("select %1 from [书籍资料] where [书籍编号] between ? and ? order by [书籍编号]")
                .arg(cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1Char(','))),
            {from, to});
}

query::SqlCondition classPrefix(const Dialect& d, const QString& code) {
    // The leading characters of 中图分类, as many as the code has, must equal the code: code I2
    // matches I2 and I24 but not I3.
    return {d.left(QStringLiteral("[中图分类]"), int(code.size())) + QStringLiteral("=?"), {code}};
}

}  // namespace bookstore
