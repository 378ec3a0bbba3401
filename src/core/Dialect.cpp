/*
 * Builds the SQL fragments that differ between SQL Server and the other kinds: row limits, paging,
 * substrings, length, today's date, bracketed names and column types. Each instance method
 * branches on kind_; SQL Server gets its own syntax, and every other kind, None included, gets the
 * SQLite form. selectTopBound and withTop work as a pair: the count's mark sits before the body on
 * SQL Server and after it otherwise, so withTop prepends or appends the count to match. The static
 * members need no instance.
 */
#include "core/Dialect.h"

#include "core/Schema.h"

QString Dialect::selectTop(int n, const QString& afterSelect) const {
    if (kind_ == Kind::SqlServer)
        return QStringLiteral("select top %1 %2").arg(n).arg(afterSelect);
    return QStringLiteral("select %1 limit %2").arg(afterSelect).arg(n);
}

QString Dialect::selectTopBound(const QString& afterSelect) const {
    if (kind_ == Kind::SqlServer) return QStringLiteral("select top (?) %1").arg(afterSelect);
    return QStringLiteral("select %1 limit ?").arg(afterSelect);
}

QVariantList Dialect::withTop(qint64 n, QVariantList params) const {
    // The "top (?)" mark comes before every mark in the body, so its value must be bound first;
    // with "limit ?" it is the last mark.
    if (kind_ == Kind::SqlServer) params.prepend(n);
    else params.append(n);
    return params;
}

QString Dialect::selectPage(const QString& afterSelect, int offset, int count) const {
    if (kind_ == Kind::SqlServer)
        return QStringLiteral("select %1 offset %2 rows fetch next %3 rows only").arg(afterSelect).arg(offset).arg(count);
    // The two numbers trade places between the forms: SQLite takes the count first ("limit 20
    // offset 40"), SQL Server the offset first.
    return QStringLiteral("select %1 limit %2 offset %3").arg(afterSelect).arg(count).arg(offset);
}

QString Dialect::left(const QString& expr, int n) const {
    if (kind_ == Kind::SqlServer) return QStringLiteral("left(%1,%2)").arg(expr).arg(n);
    return QStringLiteral("substr(%1,1,%2)").arg(expr).arg(n);
}

QString Dialect::length(const QString& expr) const {
    if (kind_ == Kind::SqlServer) return QStringLiteral("len(%1)").arg(expr);
    return QStringLiteral("length(%1)").arg(expr);
}

QString Dialect::today() const {
    // Style 23 yields yyyy-mm-dd, and varchar(10) keeps exactly those ten characters.
    if (kind_ == Kind::SqlServer) return QStringLiteral("convert(varchar(10),getdate(),23)");
    return QStringLiteral("date('now','localtime')");
}

QString Dialect::ident(const QString& name) {
    // An empty name, or one holding either bracket, gives an empty result; callers such as
    // gridsort::orderedSql test isEmpty() to detect the refusal.
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('[')))
        return {};
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString Dialect::identList(const QStringList& names, const QString& prefix) {
    QStringList out;
    // A refused name still adds its prefix, because ident() returns an empty string for it (prefix
    // "b." gives "b.").
    for (const QString& n : names) out << prefix + ident(n);
    return out.join(QLatin1Char(','));
}

QString Dialect::sqlServerType(int kind, bool key) {
    using schema::Kind;
    // The int is cast to schema::Kind; a value matching no case falls out of the switch to the
    // text types below.
    switch (static_cast<Kind>(kind)) {
    case Kind::Integer: return key ? QStringLiteral("int") : QStringLiteral("int");
    case Kind::Money: return QStringLiteral("money");
    case Kind::Real: return QStringLiteral("float");
    case Kind::Date: return QStringLiteral("varchar(10)");
    case Kind::DateTime: return QStringLiteral("varchar(19)");
    case Kind::Boolean: return QStringLiteral("bit");
    case Kind::Picture: return QStringLiteral("varbinary(max)");
    case Kind::Text: break;
    }
    // Text and unmatched kinds: a key column gets a bounded nvarchar(50), any other column
    // nvarchar(max).
    return key ? QStringLiteral("nvarchar(50)") : QStringLiteral("nvarchar(max)");
}
