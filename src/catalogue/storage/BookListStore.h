#pragma once
// Statements of the book list: the conditions it lists by (a class of the tree, the quick
// search, the condition builder's), the figures of its statistics bar, the 选中 marks of a
// search, and the current book's borrowers and loan history: the catalogue lists' statements
// (ItemListStore.h) on 书籍资料. Conditions are held as SQL with bound values and are always
// self-contained (one comparison or a parenthesised text), so a caller may append " and ..."
// to them.

#include <QString>
#include <QStringList>

#include "catalogue/storage/ItemListStore.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;
class ListQuery;

namespace bookliststore {

// The books a list shows: a condition (empty: every book) and whether it is a class of the
// tree, whose figures the statistics index gives without reading the books themselves.
using Filter = itemliststore::Filter;

// Books whose 中图分类 begins with `code`: the class and every class below it.
Filter classCondition(const QString& code, const Dialect& d);

// The four kinds of the quick search, in the order of the search bar's buttons.
enum class SearchBy { Number, Pinyin, Title, Isbn };
// The quick search for `text` (already trimmed, not empty): a part of the column with
// `fuzzy` (query::contains: "%" and "_" typed match themselves, Latin letters either case),
// else the whole value. On the embedded database a part of a title of any length is found
// through the titles' substring index, with the same rows.
query::SqlCondition quickSearch(const Connection& c, SearchBy by, const QString& text, bool fuzzy);

// The condition on the keys of the books of `where`, for the statements of one listing (count,
// statistics, pages): on the embedded database the keys are read once into a table of the
// connection's own, so a condition that no index serves (a part of a title) is evaluated once
// instead of once per statement. Elsewhere, and for an empty condition, `where` itself.
// Throws DbError.
query::SqlCondition keepKeys(const Connection& c, const query::SqlCondition& where);

// The figures of the statistics bar for the books of `where` (empty: every book). A figure
// the database gives as NULL (a sum over no rows) is empty.
using Stats = itemliststore::Stats;
// With `oneToOne` every row is one copy and its state counts it as lent ("借出") or on the
// shelf ("在馆"; other states count in neither); otherwise the copy counters are summed.
// Titles are the groups of equal `kindColumns` (kindcolumns::groupBy). Throws DbError.
Stats readStats(const Connection& c, const Filter& books, bool oneToOne, const QString& kindColumns);

// Makes `q` page the books of `where` (empty: every book), reading `columns` (empty: every
// column). Throws DbError.
void listBooks(ListQuery& q, const QStringList& columns, const query::SqlCondition& where);

// Marks every book of `where` as 选中; marks set before stay. Returns the rows marked.
// Throws DbError.
int markBooks(const Connection& c, const query::SqlCondition& where);

// The current loans and the returns of one book, with their readers (the two tabs under
// the list), and the columns each tab's grid shows.
void openBorrowers(DataSet& ds, int bookId);
void openHistory(DataSet& ds, int bookId);
const QStringList& borrowerColumns();
const QStringList& historyColumns();

}  // namespace bookliststore
