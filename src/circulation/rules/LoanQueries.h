#pragma once
// The conditions of the loan and return queries and of the overdue list, without a screen:
// the filter panel's boxes as clauses on fixed columns (every value bound), and the date
// ranges of the overdue list's commands.
//
// The clauses are written against the tables by name ([书籍资料], [读者资料] and the loan or
// return table), so they can follow the joins of loanquerystore and the conditions of the
// condition builder alike.

#include <QString>
#include <QVector>
#include <optional>

#include "circulation/rules/CounterRules.h"
#include "core/Day.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

namespace loanquery {

// " and ..." clauses with their bound values, in order.
struct Clauses {
    QString sql;
    Params params;

    bool isEmpty() const { return sql.isEmpty(); }
    void add(const QString& clause, const QVariant& value) {
        sql += clause;
        params.append(value);
    }
};

// The filter panel of the loan and return queries.
struct Filter {
    QString bookNumber, title, author, publisher, readerNumber, readerName;  // Edit1 … Edit6
    QString readerType, department;                                       // ComboBox1, ComboBox2
    bool fuzzy = true;                                                    // 模糊查询
    bool dateRange = false;                                               // 按借阅日期从
    Day from, to;
};

// The clauses of a filter: a box whose trimmed text is not empty filters its column by the
// text as typed (a part of the column with `fuzzy`, the whole column otherwise); the two lists
// always match the whole column; the date range takes the loan dates from `from` to `to`, both
// included. `loanTable` is 书籍借阅清单 or 书籍归还清单. Empty when nothing was asked.
// Without `withParts`, the parts (below) are left out, for a caller that looks them up itself.
Clauses filterClauses(const Filter& f, const QString& loanTable, bool withParts = true);

// A part typed into a box with `fuzzy`: the text as typed and the column it is looked for in, of
// 书籍资料 or 读者资料.
struct Part {
    QString table, column, text;
};
// The parts of a filter, in the order of the boxes (none without `fuzzy`).
QVector<Part> parts(const Filter& f);

// The loans lent on `day` (今日借出图书), the returns made on `day` (今日归还图书), of the
// items of `kind`.
Clauses lentOn(const Day& day, const counter::ItemKind& kind = counter::books());
Clauses returnedOn(const Day& day, const counter::ItemKind& kind = counter::books());
// The loans of the item with exactly this number, as typed.
Clauses itemNumberIs(const QString& number, const counter::ItemKind& kind = counter::books());
// The loans or returns of the reader with exactly this number, as typed.
Clauses readerNumberIs(const QString& number);
// No row at all: a result that only brings its columns.
Clauses noRows();
// The condition of the condition builder (高级查询), after the join's own.
Clauses builderCondition(const query::SqlCondition& condition);

// The lists of the overdue window.
enum class DueList {
    Overdue,    // due before today
    ThisMonth,  // due in the month of today
    NextMonth,  // due in the calendar month after today's
    OnDay,      // due on today + N days
    UpTo,       // due on or before today + N days (the overdue loans too)
};

struct DueRange {
    Day from;               // first due day listed; no day: no lower end
    Day to;                 // last due day listed
    bool byReader = false;  // ordered by reader number
};
DueRange dueRange(DueList list, const Day& today, int days = 0);
// The clauses on the loan table's 应还日期 of a range.
Clauses dueClauses(const DueRange& r, const counter::ItemKind& kind = counter::books());

// The days of the overdue list's day fields: nothing for an empty field (the command does
// nothing), the whole number typed, or 10 for anything else.
std::optional<int> dayCount(const QString& text);

}  // namespace loanquery
