#include "circulation/rules/LoanQueries.h"

namespace loanquery {

namespace {

QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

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
        if (f.fuzzy && !b.alwaysExact)
            out.add(QStringLiteral(" and ") + column + QStringLiteral(" like ?"), QLatin1Char('%') + *b.text + QLatin1Char('%'));
        else
            out.add(QStringLiteral(" and ") + column + QStringLiteral("=?"), *b.text);
    }
    if (f.dateRange) {
        const QString column = QStringLiteral("[%1].[借阅日期]").arg(loanTable);
        out.add(QStringLiteral(" and ") + column + QStringLiteral(">=?"), iso(f.from));
        out.add(QStringLiteral(" and ") + column + QStringLiteral("<=?"), iso(f.to));
    }
    return out;
}

DueRange dueRange(DueList list, const QDate& today, int days) {
    auto month = [](const QDate& d) {
        const QDate first(d.year(), d.month(), 1);
        return DueRange{first, first.addMonths(1).addDays(-1), false};
    };
    switch (list) {
    case DueList::Overdue: return {QDate(), today.addDays(-1), true};
    case DueList::ThisMonth: return month(today);
    case DueList::NextMonth: return month(today.addMonths(1));
    case DueList::OnDay: return {today.addDays(days), today.addDays(days), true};
    case DueList::UpTo: return {QDate(), today.addDays(days), true};
    }
    return {};
}

Clauses dueClauses(const DueRange& r) {
    const QString column = QStringLiteral("[书籍借阅清单].[应还日期]");
    Clauses out;
    if (r.from.isValid() && r.from == r.to) {
        out.add(QStringLiteral(" and ") + column + QStringLiteral("=?"), iso(r.from));
        return out;
    }
    if (r.from.isValid()) out.add(QStringLiteral(" and ") + column + QStringLiteral(">=?"), iso(r.from));
    out.add(QStringLiteral(" and ") + column + QStringLiteral("<=?"), iso(r.to));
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
