/*
 * Rewrites a grid's select statement so that it returns the same rows ordered by one chosen
 * column. trailingOrderBy scans the text once, tracking quotes, bracketed names and parenthesis
 * depth, to find the last top-level ORDER BY. orderedSql either replaces that clause with the new
 * order, or wraps the whole statement as a subquery when it limits its rows by TOP, LIMIT or
 * OFFSET, so that the same rows come back.
 */
#include "core/GridSort.h"

#include <QRegularExpression>

#include "core/Dialect.h"

namespace gridsort {

int trailingOrderBy(const QString& sql) {
    int depth = 0;
    QChar quote;
    int found = -1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        // Inside quoted text or a bracketed name, only the closing character is watched; a doubled
        // quote closes and reopens, leaving the state unchanged.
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
            // `found` is overwritten at each match, so the last top-level "order by" wins.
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
    const int at = trailingOrderBy(sql);
    const QString order = QStringLiteral(" order by ") + id + (desc ? QStringLiteral(" DESC") : QString());
    // A statement that keeps only some rows (a ranking's first n) keeps the same rows; they
    // are only put in the new order.
    static const QRegularExpression top(QStringLiteral("^\\s*select\\s+(distinct\\s+)?top\\s"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("\\b(limit|offset)\\s+\\d+"), QRegularExpression::CaseInsensitiveOption);
    QString base = sql.trimmed();
    // TOP is tested at the start. LIMIT/OFFSET is tested after the trailing ORDER BY, or, when
    // there is none, after the last ")" so a limit inside a subquery does not count; with no ")",
    // lastIndexOf gives -1 and the whole text is searched.
    if (top.match(base).hasMatch() || (at >= 0 && limit.match(sql.mid(at)).hasMatch()) ||
        (at < 0 && limit.match(sql.mid(sql.lastIndexOf(QLatin1Char(')')) + 1)).hasMatch()))
        return QStringLiteral("select * from (") + base + QStringLiteral(") as q") + order;
    base = at >= 0 ? sql.left(at) : sql;
    while (!base.isEmpty() && base.back().isSpace()) base.chop(1);
    return base + order;
}

}  // namespace gridsort
