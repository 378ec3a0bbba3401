/*
 * Turns a saved comma-separated list of title columns into column names checked against 书籍资料, and
 * into a GROUP BY list. parse does the checking; normalize and groupBy build on it, and groupBy
 * falls back to the four default choices.
 */
#include "core/rules/TitleColumns.h"

#include "core/Dialect.h"
#include "core/Schema.h"

namespace kindcolumns {

const QStringList& choices() {
    static const QStringList l = {QStringLiteral("书籍名称"), QStringLiteral("出版社名"), QStringLiteral("作者信息"),
                                  QStringLiteral("标准ISBN")};
    return l;
}

QString defaultText() { return choices().join(QLatin1Char(',')); }

QStringList parse(const QString& text) {
    QStringList out;
    if (text.trimmed().isEmpty()) return out;
    const schema::Table* books = schema::findTable(QStringLiteral("书籍资料"));
    for (QString item : text.split(QLatin1Char(','))) {
        item = item.trimmed();
        // One pair of brackets around an item is stripped, then the inner text is trimmed.
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']'))) item = item.mid(1, item.size() - 2).trimmed();
        const schema::Column* col = books ? books->column(item) : nullptr;
        // One unknown or picture column empties the whole result, not only that item.
        if (!col || col->kind == schema::Kind::Picture) return {};
        out << col->name;
    }
    return out;
}

QString normalize(const QString& text) { return parse(text).join(QLatin1Char(',')); }

QString groupBy(const QString& text) {
    QStringList cols = parse(text);
    if (cols.isEmpty()) cols = choices();
    for (QString& c : cols) c = Dialect::ident(c);
    return cols.join(QLatin1Char(','));
}

}  // namespace kindcolumns
