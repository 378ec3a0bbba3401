/*
 * Reads 书籍资料 for the MARC export: every book, every group of equal title columns with its count,
 * and the copies behind a title. walk runs a statement and hands every row to a callback through
 * one Row object, turning money columns into Money. CopyFinder keeps two prepared statements. For
 * call numbers it also fills a hash in one pass over the books, made on the first lookup by call
 * number.
 */
#include "exchange/storage/MarcExportStore.h"

#include <QSqlError>

#include "core/Money.h"
#include "core/Schema.h"

namespace marcexportstore {

namespace {

QString columnList(const QStringList& columns) { return Dialect::identList(columns); }

// Runs `sql` and hands each row on, money columns (by name) read as Money.
void walk(const Connection& c, const QString& sql, const QStringList& columns, const std::function<void(const Row&)>& row) {
    QVector<bool> money;
    // The money flags go by column name and must stand in the same positions as the select list.
    for (const QString& col : columns) money << schema::isMoneyName(col);
    QSqlQuery q = c.query(sql);
    const int n = int(columns.size());
    // The same Row object is refilled for each row, so a callback that keeps values must copy
    // them.
    Row r(n);
    while (q.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            // NULL stays a null value even in a money column.
            r[i] = money[i] && !v.isNull() ? QVariant::fromValue(Money::fromDb(v, c.dialect())) : v;
        }
        row(r);
    }
    // Errors are checked after the loop, because next() returns false both at the end and on an
    // error.
    if (q.lastError().isValid()) throw DbError::fromDriver(q.lastError(), sql, c.dialect().isSqlServer());
}

QString titleGroups() {
    // The same text serves as a subquery in countTitles, so the count there is one per distinct
    // combination of title columns.
    return QStringLiteral("select %1,count(*) as [册数] from [书籍资料] group by %1").arg(columnList(titleColumns()));
}

void prepare(const Connection& c, QSqlQuery& q, const QString& sql) {
    q.setForwardOnly(true);
    c.prepare(q, sql);
}

void run(const Connection& c, QSqlQuery& q, const QString& sql) {
    if (!q.exec()) throw DbError::fromDriver(q.lastError(), sql, c.dialect().isSqlServer());
}

}  // namespace

const QStringList& bookColumns() {
    static const QStringList l = {
        QStringLiteral("书籍编号"), QStringLiteral("标准ISBN"), QStringLiteral("印刷版面"), QStringLiteral("书籍价格"),
        QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("当前本数"), QStringLiteral("书籍版次"),
        QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍页码"),
        QStringLiteral("书籍开本"), QStringLiteral("内容简介"), QStringLiteral("分类名称"), QStringLiteral("中图分类"),
        QStringLiteral("种次号"),
    };
    return l;
}

const QStringList& titleColumns() {
    static const QStringList l = {
        QStringLiteral("标准ISBN"), QStringLiteral("印刷版面"), QStringLiteral("书籍价格"), QStringLiteral("书籍名称"),
        QStringLiteral("作者信息"), QStringLiteral("当前本数"), QStringLiteral("书籍版次"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("书籍开本"),
        QStringLiteral("分类名称"), QStringLiteral("中图分类"), QStringLiteral("种次号"),   QStringLiteral("索书号"),
    };
    return l;
}

int countBooks(const Connection& c) { return c.scalar(QStringLiteral("select count(*) from [书籍资料]")).toInt(); }

int countTitles(const Connection& c) {
    return c.scalar(QStringLiteral("select count(*) from (%1) t").arg(titleGroups())).toInt();
}

void forEachBook(const Connection& c, const std::function<void(const Row&)>& row) {
    walk(c, QStringLiteral("select %1 from [书籍资料] order by [ID]").arg(columnList(bookColumns())), bookColumns(), row);
}

void forEachTitle(const Connection& c, const std::function<void(const Row&)>& row) {
    // 册数 is added as the last name, so walk reads the count column as well, as a plain value and
    // not as money.
    walk(c, titleGroups(), titleColumns() + QStringList{QStringLiteral("册数")}, row);
}

CopyFinder::CopyFinder(const Connection& c) : c_(c), byTitle_(c.db()), summary_(c.db()) {
    const bool sqlite = c.dialect().isSqlite();
    // SQLite's IS also matches two nulls. The other form gets the same effect but needs each value
    // bound twice.
    auto same = [sqlite](const char* column) {
        const QString id = Dialect::ident(QString::fromUtf8(column));
        return sqlite ? QStringLiteral("%1 IS ?").arg(id) : QStringLiteral("(%1=? or (%1 is null and ? is null))").arg(id);
    };
    byTitleSql_ = QStringLiteral("select [书籍编号],[内容简介] from [书籍资料] where %1 and %2 order by [ID]").arg(same("标准ISBN"), same("书籍名称"));
    prepare(c, byTitle_, byTitleSql_);
    summarySql_ = QStringLiteral("select [内容简介] from [书籍资料] where [ID]=?");
    prepare(c, summary_, summarySql_);
}

QString CopyFinder::key(const QString& callNumber) const {
    // SQL Server compares texts without regard to letter case.
    return c_.dialect().isSqlite() ? callNumber : callNumber.toLower();
}

QString CopyFinder::summaryOf(qint64 id) {
    summary_.bindValue(0, id);
    run(c_, summary_, summarySql_);
    // Gives an empty text when no row has that ID.
    const QString s = summary_.next() ? asText(summary_.value(0)) : QString();
    summary_.finish();
    return s;
}

Copies CopyFinder::find(const QVariant& callNumber, const QVariant& isbn, const QVariant& title) {
    Copies out;
    const QString number = asText(callNumber);
    if (!number.isEmpty()) {
        if (!gathered_) {
            // One pass over the books (索书号 has no index, so a query per title would read
            // the whole table each time).
            QSqlQuery q = c_.query(QStringLiteral("select [ID],[书籍编号],[索书号] from [书籍资料] where [索书号]<>'' order by [ID]"));
            while (q.next()) {
                Gathered& g = byCallNumber_[key(q.value(2).toString())];
                // Rows come in ID order, so the first one seen for a key is that key's smallest
                // ID.
                if (g.numbers.isEmpty()) g.first = q.value(0).toLongLong();
                g.numbers << asText(q.value(1));
            }
            if (q.lastError().isValid()) throw DbError::fromDriver(q.lastError(), q.lastQuery(), c_.dialect().isSqlServer());
            gathered_ = true;
        }
        const auto it = byCallNumber_.constFind(key(number));
        // An unknown call number yields empty numbers and summary.
        if (it == byCallNumber_.constEnd()) return out;
        out.numbers = it->numbers;
        out.summary = summaryOf(it->first);
        return out;
    }
    int at = 0;
    // Placeholders are bound in statement order: on SQLite 0 is the ISBN and 1 the title;
    // elsewhere 0 and 1 are the ISBN and 2 and 3 the title.
    for (const QVariant& v : {isbn, title})
        for (int i = 0; i < (c_.dialect().isSqlite() ? 1 : 2); ++i) byTitle_.bindValue(at++, v);
    run(c_, byTitle_, byTitleSql_);
    while (byTitle_.next()) {
        // The summary comes from the first copy in ID order.
        if (out.numbers.isEmpty()) out.summary = asText(byTitle_.value(1));
        out.numbers << asText(byTitle_.value(0));
    }
    byTitle_.finish();
    return out;
}

}  // namespace marcexportstore
