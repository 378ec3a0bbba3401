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

}  // namespace

Clauses filterClauses(const Filter& f, const QString& loanTable) {
    struct Box {
        const QString* text;
        const char* column;  // [table].[column]
        bool alwaysExact;
    };
    const Box boxes[] = {
        {&f.bookNumber, "[书籍资料].[书籍编号]", false}, {&f.title, "[书籍资料].[书籍名称]", false},
        {&f.author, "[书籍资料].[作者信息]", false},     {&f.publisher, "[书籍资料].[出版社名]", false},
        {&f.readerNumber, "[读者资料].[读者编号]", false}, {&f.readerName, "[读者资料].[读者姓名]", false},
        {&f.readerType, "[读者资料].[读者类型]", true},   {&f.department, "[读者资料].[单位部门]", true},
    };
    Clauses out;
    for (const Box& b : boxes) {
        if (b.text->trimmed().isEmpty()) continue;
        const QString column = QString::fromUtf8(b.column);
        if (f.fuzzy && !b.alwaysExact) {
            const query::SqlCondition part = query::contains(column, *b.text);
            out.add(QStringLiteral(" and ") + part.sql, part.params.value(0));
        }
        else
            out.add(QStringLiteral(" and ") + column + QStringLiteral("=?"), *b.text);
    }
    if (f.dateRange) {
        const QString column = QStringLiteral("[%1].[借阅日期]").arg(loanTable);
        out.add(QStringLiteral(" and ") + column + QStringLiteral(">=?"), bound(f.from));
        out.add(QStringLiteral(" and ") + column + QStringLiteral("<=?"), bound(f.to));
    }
    return out;
}

Clauses lentOn(const Day& day) { return one(QStringLiteral(" and [书籍借阅清单].[借阅日期]=?"), bound(day)); }

Clauses returnedOn(const Day& day) { return one(QStringLiteral(" and [书籍归还清单].[归还日期]=?"), bound(day)); }

Clauses bookNumberIs(const QString& number) { return one(QStringLiteral(" and [书籍资料].[书籍编号]=?"), number); }

Clauses noRows() { return {QStringLiteral(" and 1=0"), {}}; }

Clauses builderCondition(const query::SqlCondition& condition) {
    if (condition.isEmpty()) return {};
    return {QStringLiteral(" and ") + condition.sql, condition.params};
}

DueRange dueRange(DueList list, const Day& today, int days) {
    auto month = [](const QDate& d) {
        const QDate first(d.year(), d.month(), 1);
        return DueRange{Day(first), Day(first.addMonths(1).addDays(-1)), false};
    };
    switch (list) {
    case DueList::Overdue: return {Day(), today.addDays(-1), true};
    case DueList::ThisMonth: return month(today.date());
    case DueList::NextMonth: return month(today.date().addMonths(1));
    case DueList::OnDay: return {today.addDays(days), today.addDays(days), true};
    case DueList::UpTo: return {Day(), today.addDays(days), true};
    }
    return {};
}

Clauses dueClauses(const DueRange& r) {
    const QString column = QStringLiteral("[书籍借阅清单].[应还日期]");
    Clauses out;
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
    return ok ? n : 10;
}

}  // namespace loanquery
