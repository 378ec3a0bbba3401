#include "catalogue/storage/BatchEditStore.h"

#include <limits>

#include "core/Changes.h"
#include "core/Day.h"
#include "core/Money.h"
#include "core/Schema.h"

namespace batcheditstore {

namespace {

const QString kBooks = QStringLiteral("书籍资料");

// The column's name as the schema writes it, when it is offered; else empty.
QString offered(const QString& column) {
    for (const QString& c : offeredColumns())
        if (c.compare(column, Qt::CaseInsensitive) == 0) return c;
    return {};
}

// `column` when it is offered, else DbError: a name that is not on the list never reaches SQL.
// The books a batch changed are announced, not one by one.
void announceChanged(const Connection& c, int rows) {
    if (rows > 0) changes::announce(c, changes::Kind::Book, changes::Action::Changed);
}

QString checked(const QString& column) {
    const QString c = offered(column);
    if (c.isEmpty()) throw DbError(QStringLiteral("不能批量修改的字段：") + column);
    return Dialect::ident(c);
}

bool isCount(const QString& column) {
    return column.compare(QStringLiteral("藏书总量"), Qt::CaseInsensitive) == 0 ||
           column.compare(QStringLiteral("馆内剩余"), Qt::CaseInsensitive) == 0;
}

// After a count was set on the books of `where`: none may keep more copies on the shelf than
// it has. Throws DbError, so that the caller's transaction undoes the whole change.
void checkCounts(const Connection& c, const QString& column, const QString& where, const Params& params) {
    if (!isCount(column)) return;
    const int wrong =
        c.scalar(QStringLiteral("select count(*) from [书籍资料] where coalesce([馆内剩余],0)>coalesce([藏书总量],0) and (%1)").arg(where),
                 params)
            .toInt();
    if (wrong > 0)
        throw DbError(QStringLiteral("有%1条书籍资料的馆内剩余将大于藏书总量，没有修改任何资料！").arg(wrong));
}

}  // namespace

const QStringList& offeredColumns() {
    static const QStringList cols = [] {
        static const QStringList left = {
            QStringLiteral("ID"),        QStringLiteral("选中"),     QStringLiteral("书籍编号"), QStringLiteral("图片"),
            QStringLiteral("大图片"),    QStringLiteral("bookimage"), QStringLiteral("借出次数"), QStringLiteral("收藏次数"),
            QStringLiteral("拼音"),
        };
        QStringList l;
        for (const QString& c : schema::findTable(kBooks)->columnNames())
            if (!left.contains(c, Qt::CaseInsensitive)) l << c;
        return l;
    }();
    return cols;
}

QString emptyWord() { return QStringLiteral("空"); }

std::optional<QVariant> valueFor(const QString& column, const QString& typed) {
    const QString name = offered(column);
    if (name.isEmpty()) return std::nullopt;
    const schema::Column* col = schema::findTable(kBooks)->column(name);
    const QString t = typed.trimmed();
    switch (col->kind) {
    case schema::Kind::Money: {
        const std::optional<Money> m = Money::parse(t);
        if (!m) return std::nullopt;
        return QVariant::fromValue(*m);
    }
    case schema::Kind::Integer: {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // Counts are whole numbers from 0, within what every database's column holds.
        if (isCount(name) && (n < 0 || n > std::numeric_limits<int>::max())) return std::nullopt;
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    case schema::Kind::Real: {
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? std::optional<QVariant>(d) : std::nullopt;
    }
    case schema::Kind::Date:
    case schema::Kind::DateTime: {
        const std::optional<Day> d = Day::parse(t);
        return d ? std::optional<QVariant>(QVariant::fromValue(*d)) : std::nullopt;
    }
    case schema::Kind::Boolean:
    case schema::Kind::Picture: return std::nullopt;
    case schema::Kind::Text: break;
    }
    return QVariant(typed);
}

int replaceEverywhere(const Connection& c, const QString& column, const QString& oldValue, const QString& newValue) {
    const QString col = checked(column);
    const QString to = newValue == emptyWord() || newValue.isNull() ? QStringLiteral("") : newValue;
    Transaction tx(c);
    int n = 0;
    if (oldValue == emptyWord())
        n = c.exec(QStringLiteral("update [书籍资料] set %1=? where (%1='' or %1 is null)").arg(col), {to});
    else
        n = c.exec(QStringLiteral("update [书籍资料] set %1=? where %1=?").arg(col), {to, oldValue});
    announceChanged(c, n);
    tx.commit();
    return n;
}

int setRange(const Connection& c, const QString& column, const QVariant& value, const QString& from, const QString& to) {
    const QString col = checked(column);
    Transaction tx(c);
    const int n = c.exec(QStringLiteral("update [书籍资料] set %1=? where [书籍编号] between ? and ?").arg(col), {value, from, to});
    checkCounts(c, column, QStringLiteral("[书籍编号] between ? and ?"), {from, to});
    announceChanged(c, n);
    tx.commit();
    return n;
}

int setBooks(const Connection& c, const QString& column, const QVariant& value, const QStringList& numbers) {
    const QString col = checked(column);
    // In parts, so that a long list stays within the database's limit of bound values.
    constexpr int kPart = 500;
    Transaction tx(c);
    int n = 0;
    for (int at = 0; at < numbers.size(); at += kPart) {
        const QStringList part = numbers.mid(at, kPart);
        Params params{value};
        QStringList marks;
        for (const QString& number : part) {
            params << number;
            marks << QStringLiteral("?");
        }
        const QString where = QStringLiteral("[书籍编号] in (%1)").arg(marks.join(QLatin1Char(',')));
        n += c.exec(QStringLiteral("update [书籍资料] set %1=? where %2").arg(col, where), params);
        checkCounts(c, column, where, params.mid(1));
    }
    announceChanged(c, n);
    tx.commit();
    return n;
}

bool isReversed(const QString& from, const QString& to) {
    // Book numbers compare without regard to letter case (the column's collation).
    return QString::compare(from, to, Qt::CaseInsensitive) > 0;
}

}  // namespace batcheditstore
