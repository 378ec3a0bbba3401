/*
 * Turns the filter panel of the loan and return queries into " and ..." clauses with bound values,
 * driven by one table of boxes that ties each Filter text member to its table, its column and
 * whether it must always match exactly. parts and filterClauses walk that table in the same order,
 * so a caller that passes withParts=false and looks the parts up itself gets them in box order.
 * The overdue list works in two steps: dueRange maps a DueList command to a range of due days, and
 * dueClauses turns that range into clauses on the loan table's 应还日期.
 */
#include "circulation/rules/LoanQueries.h"
#include "core/rules/QueryCondition.h"

namespace loanquery {

namespace {

QVariant bound(const Day& d) { return QVariant::fromValue(d); }

Clauses one(const QString& clause, const QVariant& value) {
    Clauses out;
    out.add(clause, value);
    return out;
}

// One filter box: a pointer to its Filter text member, the table and column it filters, and
// alwaysExact for the two list boxes (reader type, department), which ignore fuzzy.
struct Box {
    QString Filter::*text;
    const char* table;
    const char* column;
    bool alwaysExact;
};
const Box kBoxes[] = {
    {&Filter::bookNumber, "书籍资料", "书籍编号", false},   {&Filter::title, "书籍资料", "书籍名称", false},
    {&Filter::author, "书籍资料", "作者信息", false},       {&Filter::publisher, "书籍资料", "出版社名", false},
    {&Filter::readerNumber, "读者资料", "读者编号", false}, {&Filter::readerName, "读者资料", "读者姓名", false},
    {&Filter::readerType, "读者资料", "读者类型", true},    {&Filter::department, "读者资料", "单位部门", true},
};

// A box counts as asked when its trimmed text is not empty, yet both parts and filterClauses carry
// the text untrimmed, as typed.
bool asked(const Filter& f, const Box& b) { return !(f.*b.text).trimmed().isEmpty(); }
bool isPart(const Filter& f, const Box& b) { return f.fuzzy && !b.alwaysExact; }

}  // namespace

QVector<Part> parts(const Filter& f) {
    QVector<Part> out;
    for (const Box& b : kBoxes)
        if (asked(f, b) && isPart(f, b)) out.push_back({QString::fromUtf8(b.table), QString::fromUtf8(b.column), f.*b.text});
    return out;
}

Clauses filterClauses(const Filter& f, const QString& loanTable, bool withParts) {
    Clauses out;
    for (const Box& b : kBoxes) {
        if (!asked(f, b)) continue;
        // The column is written as [table].[column], so the clause holds under any join that keeps
        // those table names.
        const QString column = QStringLiteral("[%1].[%2]").arg(QString::fromUtf8(b.table), QString::fromUtf8(b.column));
        if (!isPart(f, b))
            out.add(QStringLiteral(" and ") + column + QStringLiteral("=?"), f.*b.text);
        else if (withParts) {
            // Clauses::add binds one value per clause, so the first parameter of the contains
            // condition is the one carried over.
            const query::SqlCondition part = query::contains(column, f.*b.text);
            out.add(QStringLiteral(" and ") + part.sql, part.params.value(0));
        }
    }
    // Both ends are included: from <= 借阅日期 <= to.
    if (f.dateRange) {
        const QString column = QStringLiteral("[%1].[借阅日期]").arg(loanTable);
        out.add(QStringLiteral(" and ") + column + QStringLiteral(">=?"), bound(f.from));
        out.add(QStringLiteral(" and ") + column + QStringLiteral("<=?"), bound(f.to));
    }
    return out;
}

Clauses lentOn(const Day& day, const counter::ItemKind& kind) {
    return one(QStringLiteral(" and [%1].[借阅日期]=?").arg(kind.loanTable), bound(day));
}

Clauses returnedOn(const Day& day, const counter::ItemKind& kind) {
    return one(QStringLiteral(" and [%1].[归还日期]=?").arg(kind.returnTable), bound(day));
}

Clauses itemNumberIs(const QString& number, const counter::ItemKind& kind) {
    return one(QStringLiteral(" and [%1].[%2]=?").arg(kind.itemTable, kind.numberColumn), number);
}

Clauses readerNumberIs(const QString& number) { return one(QStringLiteral(" and [读者资料].[读者编号]=?"), number); }

Clauses noRows() { return {QStringLiteral(" and 1=0"), {}}; }

Clauses builderCondition(const query::SqlCondition& condition) {
    if (condition.isEmpty()) return {};
    return {QStringLiteral(" and ") + condition.sql, condition.params};
}

DueRange dueRange(DueList list, const Day& today, int days) {
    // A whole calendar month: its 1st to the day before the next month's 1st, so February ends on
    // the 28th or 29th; not ordered by reader.
    auto month = [](const QDate& d) {
        const QDate first(d.year(), d.month(), 1);
        return DueRange{Day(first), Day(first.addMonths(1).addDays(-1)), false};
    };
    switch (list) {
    case DueList::Overdue: return {Day(), today.addDays(-1), true};
    case DueList::ThisMonth: return month(today.date());
    // QDate::addMonths clamps to the month's last day, so from the 31st this still lands in the
    // next month.
    case DueList::NextMonth: return month(today.date().addMonths(1));
    // from equals to here, so dueClauses writes a single equality.
    case DueList::OnDay: return {today.addDays(days), today.addDays(days), true};
    case DueList::UpTo: return {Day(), today.addDays(days), true};
    }
    // Reached only for a value outside the enum: an empty range.
    return {};
}

Clauses dueClauses(const DueRange& r, const counter::ItemKind& kind) {
    const QString column = QStringLiteral("[%1].[应还日期]").arg(kind.loanTable);
    Clauses out;
    // Equality only when from is a real day equal to to; a null from means no lower end, so only
    // "<=to" is written.
    if (!r.from.isNull() && r.from == r.to) {
        out.add(QStringLiteral(" and ") + column + QStringLiteral("=?"), bound(r.from));
        return out;
    }
    if (!r.from.isNull()) out.add(QStringLiteral(" and ") + column + QStringLiteral(">=?"), bound(r.from));
    out.add(QStringLiteral(" and ") + column + QStringLiteral("<=?"), bound(r.to));
    return out;
}

std::optional<int> dayCount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    // Any text that is not a whole number gives 10: " 7 " gives 7, "-3" gives -3, "abc" gives 10.
    return ok ? n : 10;
}

}  // namespace loanquery
