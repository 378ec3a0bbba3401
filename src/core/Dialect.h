#pragma once
// What differs between the embedded SQLite database and SQL Server. Everything else in the
// program writes one SQL text for both. Values never pass through here: they are bound.

#include <QString>
#include <QStringList>
#include <QVariantList>

class Dialect {
public:
    enum class Kind { None, SQLite, SqlServer };

    Dialect() = default;
    explicit Dialect(Kind k) : kind_(k) {}

    Kind kind() const { return kind_; }
    bool isSqlite() const { return kind_ == Kind::SQLite; }
    bool isSqlServer() const { return kind_ == Kind::SqlServer; }

    // The date delimiter of the dialect: "'" for both databases, empty without one.
    QString dateQuote() const { return kind_ == Kind::None ? QString() : QStringLiteral("'"); }
    // True for the embedded database (the file database of the program folder).
    bool isJetDatabase() const { return kind_ == Kind::SQLite; }

    // Booleans are stored as 0/1 in both databases.
    QString boolLiteral(bool b) const { return b ? QStringLiteral("1") : QStringLiteral("0"); }

    // "select top n ..." / "select ... limit n": wraps a select statement body (the text after
    // "select ") so that at most n rows come back.
    QString selectTop(int n, const QString& afterSelect) const;
    // The same with the count as a bound value ("select top (?) ..." / "select ... limit ?");
    // withTop() puts the count among the statement's other values at its place.
    QString selectTopBound(const QString& afterSelect) const;
    QVariantList withTop(qint64 n, QVariantList params) const;
    // Rows `offset`..`offset+count-1` of an ordered select (the text after "select "); the
    // statement must carry its own ORDER BY.
    QString selectPage(const QString& afterSelect, int offset, int count) const;

    // left(x, n) / substr(x, 1, n)
    QString left(const QString& expr, int n) const;
    // Length of a text expression.
    QString length(const QString& expr) const;
    // Today's date as a 'yyyy-MM-dd' text expression evaluated by the database.
    QString today() const;

    // A table or column name in square brackets. The caller must have checked the name
    // against the schema; a name carrying "]" is refused with an empty result.
    static QString ident(const QString& name);
    // Checked names joined with ",", each after `prefix` ("b.[书籍名称],b.[出版社名]").
    static QString identList(const QStringList& names, const QString& prefix = {});

    // Type names for a CREATE TABLE on SQL Server.
    static QString sqlServerType(int kind, bool key);

private:
    Kind kind_ = Kind::None;
};
