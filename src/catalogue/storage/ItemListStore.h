#pragma once
// Statements of the catalogue lists (books, periodical issues, audio-visual items): the
// conditions a list shows by (a class of the tree, the quick search, the condition builder's),
// the figures of its statistics bar, the 选中 marks and the batches over the whole table, and
// the current item's borrowers and loan history. Each list names its table and the columns
// it reads by a ListTable of the schema; values are always bound. Conditions are held as SQL
// with bound values and are self-contained (one comparison or a parenthesised text), so a
// caller may append " and ..." to them.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

#include "core/Db.h"
#include "core/Money.h"
#include "core/rules/QueryCondition.h"

class DataSet;
class ListQuery;

namespace itemliststore {

// One catalogue table as its list reads it: the columns of its bars and panes, and the loan
// tables whose rows name its items.
struct ListTable {
    QString table;        // 书籍资料, 期刊资料
    QString number;       // 书籍编号, 期刊编号
    QString title;        // 书籍名称, 期刊名称
    QString pinyin;       // 拼音
    QString classCode;    // 中图分类
    QString price;        // 书籍价格, 期刊价格
    QString copies;       // 藏书总量, 馆藏总量
    QString remaining;    // 馆内剩余
    QString state;        // 在馆状态
    QString loanTable;    // 书籍借阅清单
    QString returnTable;  // 书籍归还清单
    QString itemIndex;    // 书籍索引: the loan's column holding the item's ID
    // The columns of the borrowers' and the history tabs (of the reader, the item and the loan).
    QStringList borrowerColumns, historyColumns;
    QString mark = QStringLiteral("选中");  // the list's working selection, as the list reads it
    // The table of the marks (书籍选中, 期刊选中: the key of each marked item); empty when the
    // items hold their mark in the column `mark` themselves (音像制品).
    QString marks{};
};
const ListTable& books();
const ListTable& periodicals();
// 音像制品: no 拼音 column.
const ListTable& audioVisual();

// The items a list shows: a condition (empty: every item) and whether it is a class of the
// tree, which the class column's indexes serve without reading the items themselves.
struct Filter {
    query::SqlCondition where;
    bool classRange = false;

    bool isEmpty() const { return where.isEmpty(); }
};

// Items whose class number begins with `code`: the class and every class below it.
Filter classCondition(const ListTable& t, const QString& code, const Dialect& d);

// The quick search on `column` (a column of the table) for `text`: a part of the column with
// `fuzzy`, else the whole value; the text is bound as given. Throws DbError for a column
// the table does not have.
query::SqlCondition search(const ListTable& t, const QString& column, const QString& text, bool fuzzy);
// The same on connection `c`: a part of a column with a substring index (the titles of books
// and periodicals, on the embedded database) is looked up there, with the same rows
// (core/storage/TextSearchStore.h). Throws DbError.
query::SqlCondition search(const Connection& c, const ListTable& t, const QString& column, const QString& text, bool fuzzy);
// The items whose `column` holds `text` (a part, as search() with `fuzzy` finds them), looked up
// in the column's substring index, with their keys as a statement of their own (`keys`) that
// other tables' rows can be matched with (a loan's item). Empty where the column has no such
// index here (another database, or no index of that column) or the plain test is the quicker
// way (core/storage/TextSearchStore.h): the caller searches plainly.
query::SqlCondition indexedSearch(const Connection& c, const ListTable& t, const QString& column, const QString& text);
// The same items, always with their keys as a statement of their own: through the substring
// index where indexedSearch() gives them, else the plain test over the narrowest index holding
// the column (the engine's choice), never over the wide rows. What a loan's item or a read of
// the items by their keys is matched with. Throws DbError.
query::SqlCondition partSearch(const Connection& c, const ListTable& t, const QString& column, const QString& text);

// The condition on the keys of the items of `where`, for the statements of one listing (count,
// statistics, pages): on the embedded database the keys are read once into a table of the
// connection's own, so a condition that no index serves (a part of a title) is evaluated once
// instead of once per statement. Elsewhere, and for an empty condition, `where` itself.
// Throws DbError.
query::SqlCondition keepKeys(const Connection& c, const ListTable& t, const query::SqlCondition& where);

// Makes `q` page the rows of `where` (empty: every row), reading `columns` (empty: every
// column); the whole collection of books counts by its kept number. Throws DbError.
void setSource(ListQuery& q, const ListTable& t, const QStringList& columns, const query::SqlCondition& where);

// The figures of the statistics bar for the items of a filter (empty: every item). A figure
// the database gives as NULL (a sum over no rows) is empty.
struct Stats {
    std::optional<qint64> rows;       // 总行数
    std::optional<qint64> copies;     // 馆藏总量
    std::optional<qint64> lent;       // 借出数量
    std::optional<qint64> remaining;  // 剩余数量
    Money value;                      // total value (price × copies); 0 over no rows
    std::optional<qint64> titles;     // 书籍种类 (only when title columns are given)
};
// With `oneToOne` every row is one copy and its state counts it as lent ("借出") or on the
// shelf ("在馆"; other states count in neither); otherwise the copy counters are summed.
// Titles are the groups of equal `kindColumns` (kindcolumns::groupBy; books only), not
// counted when `kindColumns` is empty. Throws DbError.
Stats readStats(const Connection& c, const ListTable& t, const Filter& items, bool oneToOne,
                const QString& kindColumns = {});
// The figures of every book as the embedded database keeps them (core/storage/BookFiguresStore.h),
// the same readStats gives for an empty filter; none for another table, where they are not
// kept, or where the kept titles count by other columns than `kindColumns` (another
// workstation changed the setting). readStats takes them itself when it can.
std::optional<Stats> keptStats(const Connection& c, const ListTable& t, bool oneToOne, const QString& kindColumns = {});
// The figures counted over the rows, as readStats gives them where none are kept.
Stats countStats(const Connection& c, const ListTable& t, const Filter& items, bool oneToOne, const QString& kindColumns = {});
// Its two parts, each of which finds the items itself, for two connections that read them side
// by side: the figures without the titles, and the number of titles.
Stats countFigures(const Connection& c, const ListTable& t, const Filter& items, bool oneToOne);
std::optional<qint64> countTitles(const Connection& c, const ListTable& t, const Filter& items, const QString& kindColumns);

// The 选中 marks. Each runs in one transaction; the marks are the list's working selection,
// which it lists again itself, and are not announced. A list with a table of marks writes
// only that table: a mark is a row inserted, unmarking a row deleted, and an item deleted
// loses its mark with it.
// Marks every item of `where` (empty: every item); marks set before stay, none is written
// twice. Returns the items newly marked.
int mark(const Connection& c, const ListTable& t, const query::SqlCondition& where);
int markAll(const Connection& c, const ListTable& t);
int unmarkAll(const Connection& c, const ListTable& t);
// Marks or unmarks one item (its key).
void setMark(const Connection& c, const ListTable& t, const QVariant& id, bool on);
// The number of marked items. Throws DbError.
int countMarked(const Connection& c, const ListTable& t);
// The test of a marked item, for a statement on the table.
query::SqlCondition marked(const Connection& c, const ListTable& t);
// The keys of the marked items in the order of the number. Throws DbError.
QVector<int> markedKeys(const Connection& c, const ListTable& t);
// Opens `ds` on the marked items in the order of the number, with `columns` (empty: every
// column); the dataset posts to the table. Throws DbError.
void openMarked(DataSet& ds, const ListTable& t, const QStringList& columns);
// Deletes every marked item, in one transaction; returns the rows deleted. Their loans and
// history stay. Throws DbError (nothing deleted).
int deleteMarked(const Connection& c, const ListTable& t);

// 拼音 := the pinyin initials of the trimmed title, for every item with a title, in one
// transaction; `step` after each row with the count done and the count to do. Returns the
// rows changed. Throws DbError (nothing changed).
int fillPinyin(const Connection& c, const ListTable& t, const std::function<void(int done, int total)>& step = {});

// The current loans and the returns of one item, with their readers (the two tabs under the
// list), with the tab's columns. Throws DbError.
void openBorrowers(DataSet& ds, const ListTable& t, int itemId);
void openHistory(DataSet& ds, const ListTable& t, int itemId);

}  // namespace itemliststore
