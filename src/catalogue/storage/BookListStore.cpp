#include "catalogue/storage/BookListStore.h"

#include "core/Dialect.h"
#include "core/Schema.h"
#include "core/storage/SchemaStore.h"

namespace bookliststore {

using itemliststore::books;

namespace {

// Whether a typed part can be looked up in the titles' substring index: three characters or
// more, and none of LIKE's own marks, which the search matches as typed.
bool indexedPart(const QString& text) {
    for (const QChar ch : text)
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\')) return false;
    return text.toUcs4().size() >= 3;
}

// Whether a typed part holds a Latin letter: the only characters LIKE matches in either case.
bool hasLatinLetter(const QString& text) {
    for (const QChar ch : text)
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))) return true;
    return false;
}

}  // namespace

Filter classCondition(const QString& code, const Dialect& d) { return itemliststore::classCondition(books(), code, d); }

query::SqlCondition quickSearch(const Connection& c, SearchBy by, const QString& text, bool fuzzy) {
    QString col;
    switch (by) {
    case SearchBy::Number: col = QStringLiteral("书籍编号"); break;
    case SearchBy::Pinyin: col = QStringLiteral("拼音"); break;
    case SearchBy::Title: col = QStringLiteral("书籍名称"); break;
    case SearchBy::Isbn: col = QStringLiteral("标准ISBN"); break;
    }
    // A part of a title is looked up in the substring index, which then tests the same LIKE on
    // the titles it found: the rows are those of the LIKE.
    if (fuzzy && by == SearchBy::Title && indexedPart(text)) {
        const schema::Table* table = schema::findTable(books().table);
        if (table && schemastore::hasTextSearch(c, table->name))
            return {QStringLiteral("[ID] in (select rowid from %1 where [书籍名称] like ?)").arg(Dialect::ident(table->textSearch.name)),
                    {QLatin1Char('%') + text + QLatin1Char('%')}};
    }
    // A part too short for the index is looked for in every title. Without a Latin letter the
    // plain substring test finds the rows LIKE finds ("%" and "_" as typed, no case to fold) and
    // costs about half of LIKE's pattern matching over a million titles.
    if (fuzzy && by == SearchBy::Title && c.dialect().isSqlite() && !hasLatinLetter(text))
        return {QStringLiteral("instr([书籍名称],?)>0"), {text}};
    return itemliststore::search(books(), col, text, fuzzy);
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

const QStringList& borrowerColumns() { return books().borrowerColumns; }

const QStringList& historyColumns() { return books().historyColumns; }

void openBorrowers(DataSet& ds, int bookId) { itemliststore::openBorrowers(ds, books(), bookId); }

void openHistory(DataSet& ds, int bookId) { itemliststore::openHistory(ds, books(), bookId); }

}  // namespace bookliststore
