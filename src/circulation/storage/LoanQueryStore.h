#pragma once
// The loan and return queries and the overdue lists: open loans (书籍借阅清单, 期刊借阅清单) or
// returns (书籍归还清单, 期刊归还清单) joined with their item and reader rows (a row whose item
// or reader is gone is not listed). Books and periodical issues differ only in their
// counter::ItemKind: the tables and the item's columns.
//
// A result holds the fields asked for, by their column names, from a fixed list of the three
// tables' columns; a name not on the list is left out, so a layout file can never put text of
// its own into the select.

#include <QString>
#include <QStringList>

#include "circulation/rules/CounterRules.h"
#include "circulation/rules/LoanQueries.h"

class Connection;
class DataSet;

namespace loanquerystore {

enum class History { Loans, Returns };

// The loan or return table of a history.
QString tableOf(History h, const counter::ItemKind& kind = counter::books());

// The fields a result of the history can hold, in the grid's design order; the loan list
// also carries the fields its commands read (ID of the item, 借阅序号 of the loan, 读者性别,
// 身份证号, 联系电话). Only books and periodical issues are listed.
QStringList fieldsOf(History h, const counter::ItemKind& kind = counter::books());
// Of them, the fields read and never shown.
QStringList commandFields();

// The clauses of the book filter panel (loanquery::filterClauses) for the history `h`, built on
// the embedded database so that a part typed into a box reaches its loans through indexes: the
// keys of the books or readers holding it come from the column's substring index (titles and
// book numbers) or from a narrow index holding the column, never from the wide rows, and the
// history's rows are found by the index of their book or reader column instead of walking the
// whole history. The rows are those of the plain clauses, which SQL Server keeps.
loanquery::Clauses filterClauses(const Connection& c, const loanquery::Filter& f, History h);

enum class Order { None, ByReader };

// Opens the join of the history with `fields` (empty: every field of fieldsOf) and the clauses
// appended after the join's own condition.
void open(DataSet& ds, History h, const QStringList& fields, const loanquery::Clauses& clauses,
          Order order = Order::None, const counter::ItemKind& kind = counter::books());

}  // namespace loanquerystore
