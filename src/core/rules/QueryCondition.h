#pragma once
// Search conditions built by the librarian in the query windows: a list of rows (column,
// comparison, value, relation to the next row) that becomes one SQL condition with
// placeholders and its bound values. Columns come from the schema, so no typed name or value
// ever reaches the SQL text.

#include <QString>
#include <QStringList>
#include <QVector>

#include "core/Db.h"
#include "core/Schema.h"

namespace query {

// The condition handed to a caller: append `sql` after " where " or " and " and bind
// `params` in order. The text is enclosed in parentheses so that an "or" inside it never
// escapes the caller's own joins; it is empty when there are no rows.
struct SqlCondition {
    QString sql;
    Params params;
    // Where the condition is a set of keys: a statement that selects exactly those keys on its
    // own (with the same `params`), so that a caller wanting only the keys need not step
    // through the table's rows. Empty for any other condition.
    QString keys;

    SqlCondition() = default;
    SqlCondition(QString text, Params values = {}, QString keySet = {})
        : sql(std::move(text)), params(std::move(values)), keys(std::move(keySet)) {}

    bool isEmpty() const { return sql.isEmpty(); }
};

// A fuzzy search of `column` (a bracketed name from the schema or a fixed list): the rows whose
// value contains `text` as typed, "%", "_" and "\" included ("like ? escape '\'"). A text
// longer than the database can search for is refused when the statement runs (DbError).
SqlCondition contains(const QString& column, const QString& text);
// A searched text as the database can take it: up to its first NUL (where the database's text
// ends), a lone half of a surrogate pair as U+FFFD (what the database reads in its place).
// contains() searches this text.
QString searchText(const QString& text);
// The longest searched text, in characters: a longer one is refused with a message
// (tooLongSearchText()).
constexpr int kMaxSearchChars = 1000;
QString tooLongSearchText();

// The statement of the groups of the text column `column` (a bracketed name from the schema
// or a fixed list) of `table` (bracketed): per value, the value as [统计名] with `figures`
// (aggregates with their names, "sum(x) as [y],..."), in the order of the values. NULL and
// the empty text are one group, its 统计名 NULL, listed first: rows saved by different
// windows hold either for "nothing". The other groups are the values above the empty text,
// so an index on the column still serves them in their order.
QString textGroups(const QString& table, const QString& column, const QString& figures);

// Which entry line a column belongs to: it decides the value box and the comparisons.
enum class Line { None, Text, Number, Date };

Line lineOf(schema::Kind kind);

// The comparison of text columns that matches a part of the value.
QString likeOperator();  // "模糊匹配"
// The comparisons offered on a line, in the order of the builder's chooser (none for None).
const QStringList& operatorsOf(Line line);
// "并且" and "或者"; any other relation text counts as "或者".
QString relationAnd();
QString relationOr();

struct Field {
    QString table;   // a table of the schema
    QString column;  // a column of that table
    schema::Kind kind = schema::Kind::Text;
    Line line = Line::Text;
    QString label;   // what the choosers and the rows show
};

struct ConditionRow {
    Field field;
    QString op;
    QString value;     // as shown: text as typed, number as typed, date as "yyyy-MM-dd"
    QString relation;  // joins this row to the next one; the last row's is not used
};

enum class Problem { None, BadColumn, BadOperator, EmptyValue, NotANumber, NotADate };

// Checks one row before it joins a condition.
Problem check(const ConditionRow& row);

// The rows joined in order: row 1, the joiner of row 1's relation, row 2, ... With
// `qualify` the columns are written with their table ("[t].[c]") for statements over
// several tables. Throws std::invalid_argument for a row that check() refuses.
SqlCondition toSql(const QVector<ConditionRow>& rows, bool qualify, const Dialect& dialect);
// The readable form of the rows for the condition box.
QString toText(const QVector<ConditionRow>& rows);

// The columns and rows of the condition and sort builder over one table or a list of
// tables ("a,b,c").
class ConditionBuilder {
public:
    struct SortItem {
        Field field;
        bool descending = false;
    };

    void setTables(const QString& tableNames);
    const QString& tableNames() const { return names_; }
    const QStringList& tables() const { return tables_; }
    bool isJoin() const { return tables_.size() > 1; }

    // The columns offered, the last named table's first; pictures, keys, passwords and
    // marks are left out. A column that several of the tables have is labelled "table.column".
    const QVector<Field>& fields() const { return fields_; }
    const Field* field(const QString& label) const;
    static bool isExcluded(const QString& column);

    // True when the value picker offers the distinct values of a column: text columns of one
    // table, and over several tables only a few classifying columns (storage/ValueLists.h).
    bool offersValueList(const Field& f) const;

    const QVector<ConditionRow>& rows() const { return rows_; }
    // Appends a row after check(); returns why it was refused.
    Problem add(const ConditionRow& row);
    void removeAt(int index);
    void clearRows() { rows_.clear(); }
    SqlCondition condition(const Dialect& dialect) const { return toSql(rows_, isJoin(), dialect); }
    QString text() const { return toText(rows_); }

    const QVector<SortItem>& sortItems() const { return sort_; }
    void addSort(const Field& f, bool descending) { sort_.push_back({f, descending}); }
    void clearSort() { sort_.clear(); }
    // "[a],[b] desc", empty without sort items.
    QString orderBy() const;
    // The condition followed by " order by " and the sort items; empty without sort items.
    SqlCondition orderedCondition(const Dialect& dialect) const;

    // The rows as saved in 查询条件.条件内容.
    QString toJson() const;
    // Replaces the rows with saved ones; false (rows unchanged) when the text is not a saved
    // condition or a row does not fit the columns of these tables.
    bool loadJson(const QString& json);

private:
    QString ident(const Field& f) const;

    QString names_;
    QStringList tables_;
    QVector<Field> fields_;
    QVector<ConditionRow> rows_;
    QVector<SortItem> sort_;
};


}  // namespace query
