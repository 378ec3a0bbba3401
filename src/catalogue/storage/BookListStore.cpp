/*
 * Each function hands the shared catalogue-list statements of itemliststore the books()
 * description, so the book list itself adds only the mapping of quick-search kinds to columns.
 * Conditions made here (classCondition, quickSearch) or by a caller are what keepKeys, readStats,
 * listBooks and markBooks take. The borrower and history functions open one book's tabs by its ID.
 */
#include "catalogue/storage/BookListStore.h"

#include "core/Dialect.h"
#include "core/Schema.h"

namespace bookliststore {

using itemliststore::books;

Filter classCondition(const QString& code, const Dialect& d) { return itemliststore::classCondition(books(), code, d); }

query::SqlCondition quickSearch(const Connection& c, SearchBy by, const QString& text, bool fuzzy) {
    // The switch has a case for each of the four SearchBy values, so col is set for every kind
    // before the search runs.
    QString col;
    switch (by) {
    case SearchBy::Number: col = QStringLiteral("书籍编号"); break;
    case SearchBy::Pinyin: col = QStringLiteral("拼音"); break;
    case SearchBy::Title: col = QStringLiteral("书籍名称"); break;
    case SearchBy::Isbn: col = QStringLiteral("标准ISBN"); break;
    }
    // A part of a title, a number or the pinyin is looked up in the column's substring index:
    // the rows of the LIKE.
    return itemliststore::search(c, books(), col, text, fuzzy);
}

query::SqlCondition keepKeys(const Connection& c, const query::SqlCondition& where) {
    return itemliststore::keepKeys(c, books(), where);
}

Stats readStats(const Connection& c, const Filter& filter, bool oneToOne, const QString& kindColumns) {
    return itemliststore::readStats(c, books(), filter, oneToOne, kindColumns);
}

void listBooks(ListQuery& q, const QStringList& columns, const query::SqlCondition& where) {
    itemliststore::setSource(q, books(), columns, where);
}

int markBooks(const Connection& c, const query::SqlCondition& where) { return itemliststore::mark(c, books(), where); }

// Both column lists come from the same books() description that openBorrowers and openHistory
// receive.
const QStringList& borrowerColumns() { return books().borrowerColumns; }

const QStringList& historyColumns() { return books().historyColumns; }

void openBorrowers(DataSet& ds, int bookId) { itemliststore::openBorrowers(ds, books(), bookId); }

void openHistory(DataSet& ds, int bookId) { itemliststore::openHistory(ds, books(), bookId); }

}  // namespace bookliststore
