/*
 * Builds the statements that a list window reads its rows with. setSource checks the table and
 * columns against the schema and fixes the select list. open counts the matching rows and loads
 * page one. setPage and sortBy change page_ or the sort field, and then load reopens the dataset
 * with pageSql. Both setSource and open drop the sort. The gridsort helpers rewrite a free
 * statement's trailing ORDER BY for a title click.
 */
#include "shell/ListQuery.h"

#include <QRegularExpression>

#include "shell/DataSet.h"
#include "shell/Schema.h"

namespace gridsort {

int trailingOrderBy(const QString& sql) {
    int depth = 0;
    QChar quote;
    int found = -1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        // Inside a quoted or bracketed name every character is skipped until the closing mark, so
        // an "order by" in a string or a [name] is never found.
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) quote = ch;
        else if (ch == QLatin1Char('[')) quote = QLatin1Char(']');
        else if (ch == QLatin1Char('(')) ++depth;
        else if (ch == QLatin1Char(')')) --depth;
        else if (depth == 0 && (ch == QLatin1Char('o') || ch == QLatin1Char('O')) &&
                 (i == 0 || sql[i - 1].isSpace() || sql[i - 1] == QLatin1Char(')') || sql[i - 1] == QLatin1Char(']'))) {
            static const QString orderKw = QStringLiteral("order");
            if (sql.mid(i, 5).compare(orderKw, Qt::CaseInsensitive) != 0) continue;
            int j = i + 5;
            if (j >= sql.size() || !sql[j].isSpace()) continue;
            while (j < sql.size() && sql[j].isSpace()) ++j;
            if (sql.mid(j, 2).compare(QStringLiteral("by"), Qt::CaseInsensitive) == 0) found = i;
        }
    }
    return found;
}

QString orderedSql(const QString& sql, const QString& field, bool desc, const QStringList& fields) {
    QString name;
    for (const auto& f : fields)
        if (f.compare(field, Qt::CaseInsensitive) == 0) name = f;
    const QString id = Dialect::ident(name);
    if (id.isEmpty()) return {};
    // For example, "select a from t order by b" gives at = 16.
    const int at = trailingOrderBy(sql);
    const QString order = QStringLiteral(" order by ") + id + (desc ? QStringLiteral(" DESC") : QString());
    // A statement that keeps only some rows (a ranking's first n) keeps the same rows; they
    // are only put in the new order.
    static const QRegularExpression top(QStringLiteral("^\\s*select\\s+(distinct\\s+)?top\\s"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("\\b(limit|offset)\\s+\\d+"), QRegularExpression::CaseInsensitiveOption);
    QString base = sql.trimmed();
    // Without an ORDER BY, LIMIT or OFFSET is looked for after the last ")". When there is no ")",
    // lastIndexOf gives -1 and the whole statement is searched.
    if (top.match(base).hasMatch() || (at >= 0 && limit.match(sql.mid(at)).hasMatch()) ||
        (at < 0 && limit.match(sql.mid(sql.lastIndexOf(QLatin1Char(')')) + 1)).hasMatch()))
        return QStringLiteral("select * from (") + base + QStringLiteral(") as q") + order;
    // Otherwise the old ORDER BY and the blanks before it are cut, so "select a from t order by b"
    // becomes "select a from t" plus the new order.
    base = at >= 0 ? sql.left(at) : sql;
    while (!base.isEmpty() && base.back().isSpace()) base.chop(1);
    return base + order;
}

}  // namespace gridsort

void ListQuery::setSource(const QString& table, const QStringList& columns, const QString& condition,
                          const Params& params) {
    const schema::Table* t = schema::findTable(table);
    if (!t) throw DbError(QStringLiteral("未知的数据表：") + table);
    if (t->keyColumn().isEmpty()) throw DbError(QStringLiteral("数据表没有关键字段：") + table);
    QStringList cols;
    for (const auto& c : columns) {
        const schema::Column* col = t->column(c);
        if (!col) throw DbError(QStringLiteral("数据表【%1】没有字段【%2】").arg(t->name, c));
        cols << Dialect::ident(col->name);
    }
    // The key is always read: pages are cut by it and the dataset posts edits by it.
    if (!cols.isEmpty() && !cols.contains(Dialect::ident(t->keyColumn()), Qt::CaseInsensitive))
        cols << Dialect::ident(t->keyColumn());
    table_ = t->name;
    key_ = t->keyColumn();
    selectList_ = cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1Char(','));
    condition_ = condition;
    params_ = params;
    sortField_.clear();
    sortDesc_ = false;
}

void ListQuery::open() {
    const QString count = QStringLiteral("select count(*) from %1%2")
                              .arg(Dialect::ident(table_), condition_.isEmpty() ? QString() : QLatin1Char(' ') + condition_);
    total_ = conn_->scalar(count, params_).toInt();
    page_ = 1;
    sortField_.clear();
    sortDesc_ = false;
    load();
}

void ListQuery::setPage(int page) {
    // With no rows, pageCount() is 0, and min then max clamps the page to 1, so load still runs.
    page_ = std::max(1, std::min(page, pageCount()));
    load();
}

bool ListQuery::sortBy(const QString& field, bool desc) {
    QString name;
    // An empty field leaves name empty, so the key order comes back.
    if (!field.isEmpty()) {
        for (const auto& f : ds_->fieldNames())
            if (f.compare(field, Qt::CaseInsensitive) == 0) name = f;
        if (name.isEmpty()) return false;
    }
    const QString oldField = sortField_;
    const bool oldDesc = sortDesc_;
    sortField_ = name;
    sortDesc_ = desc;
    // If the page cannot be read, the previous sort is restored before rethrowing, so sortField()
    // still describes the rows shown.
    try {
        load();
    } catch (const DbError&) {
        sortField_ = oldField;
        sortDesc_ = oldDesc;
        throw;
    }
    return true;
}

QString ListQuery::pageSql(int page) const {
    const QString key = Dialect::ident(key_);
    const QString body = QStringLiteral("%1 from %2%3").arg(selectList_, Dialect::ident(table_),
                                                           condition_.isEmpty() ? QString() : QLatin1Char(' ') + condition_);
    const int offset = std::max(0, (page - 1) * pageSize_);
    // Pages in the back half are read from the end of the key order, so the last page costs
    // as little as the first; the outer order puts the rows back.
    const bool fromEnd = total_ > 0 && offset > total_ / 2;
    QString inner;
    if (fromEnd) {
        const int count = std::min(pageSize_, total_ - offset);
        const int rev = std::max(0, total_ - offset - count);
        inner = conn_->dialect().selectPage(body + QStringLiteral(" order by ") + key + QStringLiteral(" DESC"), rev,
                                            std::max(count, 0));
    } else {
        inner = conn_->dialect().selectPage(body + QStringLiteral(" order by ") + key, offset, pageSize_);
    }
    QString outer = sortField_.isEmpty() ? key : Dialect::ident(sortField_) + (sortDesc_ ? QStringLiteral(" DESC") : QString());
    // The key follows the sort field as a tie-break, so equal values keep a fixed order.
    if (!sortField_.isEmpty()) outer += QStringLiteral(",") + key;
    // A forward page in key order already has its rows in order and needs no outer select.
    if (!fromEnd && sortField_.isEmpty()) return inner;
    return QStringLiteral("select * from (%1) as q order by %2").arg(inner, outer);
}

void ListQuery::load() {
    // Posting first keeps the edited row from being dropped when the page changes. A failed post
    // throws before the dataset is reopened.
    if (ds_->isEditing()) ds_->post();  // another page must not drop the row being edited
    ds_->setConnection(conn_);
    ds_->setTable(table_);
    ds_->open(pageSql(page_), params_);
}
