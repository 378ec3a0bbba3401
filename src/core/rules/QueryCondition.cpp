/*
 * Turns the rows of the condition window into SQL with bound parameters and into readable text.
 * ConditionBuilder lists the query fields of the chosen tables, keeps the rows added once check()
 * accepts them, and saves or reloads them as JSON. toSql() checks every row again before writing
 * it, takes column names from the schema through Dialect::ident and binds each typed value as a
 * parameter.
 */
#include "core/rules/QueryCondition.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <stdexcept>

#include "core/Day.h"

namespace query {

namespace {

// Reads a number as typed ("12", "-3", "12.50"); an invalid QVariant when it is none.
QVariant numberValue(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    // The C locale makes "12.50" parse the same on any system and leaves "12,5" no number;
    // integers are tried first so whole numbers stay exact.
    const qlonglong n = QLocale::c().toLongLong(t, &ok);
    if (ok) return n;
    const double d = QLocale::c().toDouble(t, &ok);
    // Values that parse as a double but are not finite, such as infinity, are refused.
    if (!ok || !std::isfinite(d)) return {};
    return d;
}

// A value compared with a money column, in the column's stored form. An amount with more than
// two decimals ("10.505") is compared exactly: as a fraction of a cent on the embedded database.
QVariant moneyValue(const QString& typed, const Dialect& dialect) {
    // Money::parse gives the stored form when the text is an amount; otherwise the number is taken
    // as is on SQL Server and in cents elsewhere, so "10.505" becomes 1050.5 on the embedded
    // database.
    if (const auto m = Money::parse(typed)) return m->toDb(dialect);
    const QVariant n = numberValue(typed);
    if (dialect.isSqlServer()) return n;
    return n.toDouble() * 100.0;
}

// Surrounding spaces make the text no date, so the value later bound is exactly the text Day
// parsed.
bool isDate(const QString& v) { return v == v.trimmed() && Day::parse(v).has_value(); }

}  // namespace

Line lineOf(schema::Kind kind) {
    using schema::Kind;
    switch (kind) {
    case Kind::Text: return Line::Text;
    case Kind::Integer:
    case Kind::Money:
    case Kind::Real: return Line::Number;
    case Kind::Date:
    case Kind::DateTime: return Line::Date;
    // Boolean and picture columns get no line and so no operators, which makes check() refuse
    // them.
    case Kind::Boolean:
    case Kind::Picture: break;
    }
    return Line::None;
}

QString likeOperator() { return QStringLiteral("模糊匹配"); }
QString relationAnd() { return QStringLiteral("并且"); }
QString relationOr() { return QStringLiteral("或者"); }

// The lists are built once and returned by reference; a row's operator text must match one of them
// exactly.
const QStringList& operatorsOf(Line line) {
    static const QStringList none;
    static const QStringList text = {likeOperator(), QStringLiteral("="), QStringLiteral("<>")};
    static const QStringList compare = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral(">"),
                                        QStringLiteral(">="), QStringLiteral("<"),  QStringLiteral("<=")};
    switch (line) {
    case Line::Text: return text;
    case Line::Number:
    case Line::Date: return compare;
    case Line::None: break;
    }
    return none;
}

// The column is checked against the schema first, so a row naming an unknown or unquotable column
// is refused before its operator or value is looked at.
Problem check(const ConditionRow& row) {
    if (!schema::isColumn(row.field.table, row.field.column) || Dialect::ident(row.field.column).isEmpty())
        return Problem::BadColumn;
    if (!operatorsOf(row.field.line).contains(row.op)) return Problem::BadOperator;
    if (row.value.trimmed().isEmpty()) return Problem::EmptyValue;
    if (row.field.line == Line::Number && !numberValue(row.value).isValid()) return Problem::NotANumber;
    if (row.field.line == Line::Date && !isDate(row.value)) return Problem::NotADate;
    return Problem::None;
}

QString searchText(const QString& typed) {
    // Everything from the first NUL character on is dropped; with none, indexOf gives -1 and
    // left() keeps the whole text.
    QString text = typed.left(typed.indexOf(QChar(0)));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A valid surrogate pair is stepped over whole, while a lone half is replaced by U+FFFD so
        // the text stays valid UTF-16.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (ch.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

QString tooLongSearchText() { return QStringLiteral("查找的内容太长，请少输入一些字。"); }

SqlCondition contains(const QString& column, const QString& typed) {
    const QString text = searchText(typed);
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (QChar ch : text) {
        // The LIKE wildcards and the escape character itself are escaped, so "50%" is bound as
        // "%50\%%" and matches a literal percent sign.
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\')) escaped += QLatin1Char('\\');
        escaped += ch;
    }
    escaped += QLatin1Char('%');
    return {column + QStringLiteral(" like ? escape '\\'"), {escaped}};
}

QString textGroups(const QString& table, const QString& column, const QString& figures) {
    // Empty and null values are counted together as one group with a null name, then each
    // non-empty value as its own group; %1 is the table, %2 the column and %3 the figures selected
    // for each group.
    return QStringLiteral("select null as [统计名],%3 from %1 where %2 is null or %2='' group by nullif(%2,'') "
                          "union all select %2 as [统计名],%3 from %1 where %2>'' group by %2 order by 1")
        .arg(table, column, figures);
}

SqlCondition toSql(const QVector<ConditionRow>& rows, bool qualify, const Dialect& dialect) {
    SqlCondition out;
    if (rows.isEmpty()) return out;
    QString sql;
    for (int i = 0; i < rows.size(); ++i) {
        const ConditionRow& r = rows[i];
        // Each row is checked again here, so a row that did not pass through add() throws instead
        // of entering the SQL.
        if (check(r) != Problem::None)
            throw std::invalid_argument("condition row refused: " + r.field.column.toStdString());
        const schema::Table* t = schema::findTable(r.field.table);
        const schema::Column* c = t->column(r.field.column);
        QString col = Dialect::ident(c->name);
        if (qualify) col = Dialect::ident(t->name) + QLatin1Char('.') + col;
        // A row's relation joins it to the next row, so the previous row's relation is written
        // before this one and the last row's is never used; any text other than 并且 means or. Rows
        // A = 1 (并且) and B > 2 give "(A=? and B>?)".
        if (i > 0) sql += rows[i - 1].relation == relationAnd() ? QStringLiteral(" and ") : QStringLiteral(" or ");
        switch (r.field.line) {
        case Line::Text:
            if (r.op == likeOperator()) {
                const SqlCondition part = contains(col, r.value);
                sql += part.sql;
                out.params << part.params;
            } else {
                sql += col + r.op + QLatin1Char('?');
                out.params << QVariant(r.value);
            }
            break;
        case Line::Number:
            sql += col + r.op + QLatin1Char('?');
            out.params << (c->kind == schema::Kind::Money ? moneyValue(r.value, dialect) : numberValue(r.value));
            break;
        case Line::Date:
            // Date-times are compared by their day, as the value box holds a day.
            if (c->kind == schema::Kind::DateTime) col = dialect.left(col, 10);
            sql += col + r.op + QLatin1Char('?');
            out.params << QVariant(r.value);
            break;
        case Line::None: break;
        }
    }
    // The parentheses keep the rows' ors together when the caller joins this condition with
    // others.
    out.sql = QLatin1Char('(') + sql + QLatin1Char(')');
    return out;
}

QString toText(const QVector<ConditionRow>& rows) {
    QString text;
    for (int i = 0; i < rows.size(); ++i) {
        const ConditionRow& r = rows[i];
        if (i > 0) text += rows[i - 1].relation == relationAnd() ? QStringLiteral(" 并且 ") : QStringLiteral(" 或者 ");
        // Numbers are shown trimmed and bare, other values in quotes as typed.
        const QString value = r.field.line == Line::Number ? r.value.trimmed()
                                                            : QLatin1Char('\'') + r.value + QLatin1Char('\'');
        text += r.field.label + QLatin1Char(' ') + r.op + QLatin1Char(' ') + value;
    }
    return text;
}

// ---------------------------------------------------------------------------------------

bool ConditionBuilder::isExcluded(const QString& column) {
    static const QSet<QString> excluded = {
        QStringLiteral("id"),   QStringLiteral("密码"),  QStringLiteral("选中"),  QStringLiteral("电子照片"),
        QStringLiteral("图片"), QStringLiteral("大图片"), QStringLiteral("照片"),  QStringLiteral("image"),
        QStringLiteral("bookimage"), QStringLiteral("qkimage"),
    };
    // Lowercasing makes the match ignore case, which is why every entry of the set is lowercase.
    return excluded.contains(column.toLower());
}

void ConditionBuilder::setTables(const QString& tableNames) {
    names_ = tableNames;
    tables_.clear();
    fields_.clear();
    // Rows and sort items go with the old tables, since their fields may not exist among the new
    // ones.
    rows_.clear();
    sort_.clear();
    QVector<const schema::Table*> found;
    for (const QString& name : tableNames.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const schema::Table* t = schema::findTable(name.trimmed());
        // Names the schema does not know are skipped, so tables_ may list fewer tables than
        // tableNames.
        if (!t) continue;
        tables_ << t->name;
        found << t;
    }
    QHash<QString, int> seen;  // column name -> how many of the tables have it
    for (const schema::Table* t : found)
        for (const schema::Column& c : t->columns) ++seen[c.name.toLower()];
    // Fields are listed from the last named table to the first; a column name found in more than
    // one table, compared without case, is labelled table.column in each of them so the labels
    // tell the tables apart.
    for (int i = found.size() - 1; i >= 0; --i) {
        for (const schema::Column& c : found[i]->columns) {
            if (isExcluded(c.name) || Dialect::ident(c.name).isEmpty()) continue;
            Field f;
            f.table = found[i]->name;
            f.column = c.name;
            f.kind = c.kind;
            f.line = lineOf(c.kind);
            f.label = seen.value(c.name.toLower()) > 1 ? f.table + QLatin1Char('.') + c.name : c.name;
            fields_ << f;
        }
    }
}

const Field* ConditionBuilder::field(const QString& label) const {
    for (const Field& f : fields_)
        if (f.label == label) return &f;
    return nullptr;
}

bool ConditionBuilder::offersValueList(const Field& f) const {
    if (f.line != Line::Text || !schema::isColumn(f.table, f.column)) return false;
    // A single table offers the list for every text field; a join offers it only for the
    // classifying columns below.
    if (!isJoin()) return true;
    static const QStringList classifying = {
        QStringLiteral("中图分类"), QStringLiteral("在馆状态"), QStringLiteral("馆藏地"),
        QStringLiteral("存放位置"), QStringLiteral("读者类型"), QStringLiteral("单位部门"),
        QStringLiteral("读者状态"), QStringLiteral("读者性别"),
    };
    return classifying.contains(f.column);
}

Problem ConditionBuilder::add(const ConditionRow& row) {
    const Problem p = check(row);
    if (p == Problem::None) rows_.push_back(row);
    return p;
}

void ConditionBuilder::removeAt(int index) {
    // An index outside the rows is ignored.
    if (index >= 0 && index < rows_.size()) rows_.remove(index);
}

QString ConditionBuilder::ident(const Field& f) const {
    const QString col = Dialect::ident(f.column);
    return isJoin() ? Dialect::ident(f.table) + QLatin1Char('.') + col : col;
}

QString ConditionBuilder::orderBy() const {
    QStringList items;
    for (const SortItem& s : sort_) {
        // Sort items whose column the schema does not know are skipped rather than written.
        if (!schema::isColumn(s.field.table, s.field.column)) continue;
        items << ident(s.field) + (s.descending ? QStringLiteral(" desc") : QString());
    }
    return items.join(QLatin1Char(','));
}

SqlCondition ConditionBuilder::orderedCondition(const Dialect& dialect) const {
    const QString order = orderBy();
    // Without a sort column the result is empty, whatever rows there are.
    if (order.isEmpty()) return {};
    SqlCondition c = condition(dialect);
    c.sql += QStringLiteral(" order by ") + order;
    return c;
}

QString ConditionBuilder::toJson() const {
    QJsonArray rows;
    for (const ConditionRow& r : rows_) {
        // Rows are saved by table and column, not by label, so loadJson() takes each label from
        // the fields of the current tables.
        rows.append(QJsonObject{{QStringLiteral("table"), r.field.table},
                                {QStringLiteral("column"), r.field.column},
                                {QStringLiteral("op"), r.op},
                                {QStringLiteral("value"), r.value},
                                {QStringLiteral("relation"), r.relation}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("rows"), rows}}).toJson(QJsonDocument::Compact));
}

bool ConditionBuilder::loadJson(const QString& json) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonValue list = doc.object().value(QStringLiteral("rows"));
    if (!list.isArray()) return false;
    QVector<ConditionRow> loaded;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject o = v.toObject();
        const QString table = o.value(QStringLiteral("table")).toString();
        const QString column = o.value(QStringLiteral("column")).toString();
        const Field* f = nullptr;
        for (const Field& candidate : fields_)
            if (candidate.table == table && candidate.column == column) f = &candidate;
        // One row whose field is not among the current tables fails the whole load, and rows_ is
        // left as it was.
        if (!f) return false;
        ConditionRow r;
        r.field = *f;
        r.op = o.value(QStringLiteral("op")).toString();
        r.value = o.value(QStringLiteral("value")).toString();
        // Any relation text other than 并且 is loaded as 或者.
        r.relation = o.value(QStringLiteral("relation")).toString() == relationAnd() ? relationAnd() : relationOr();
        if (check(r) != Problem::None) return false;
        loaded << r;
    }
    // A list with no rows also counts as a failed load.
    if (loaded.isEmpty()) return false;
    rows_ = loaded;
    return true;
}


}  // namespace query
