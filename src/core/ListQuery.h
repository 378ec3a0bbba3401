#pragma once
// Page-wise loading of a list window's rows and the order of a title-click sort. A list window
// never reads its whole table: each page is one statement that returns at most a page of rows,
// cut by the table's key. Sort and order columns come only from the fields of the result
// (or the schema), never from typed text.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/Db.h"
#include "core/GridSort.h"

class DataSet;


// The statements of page-wise reading for one dialect. A page is read in two steps: first the
// keys of its rows, through the key alone (the database walks a narrow index, never the wide
// rows before the page), then the rows of those keys. The next and previous pages start at the
// shown page's last or first key; a page further away starts at a key counted through the key
// index. Statements take the condition's values first, then the key values they name.
class PageSql {
public:
    enum class Keys { First, Last, After, Before, From };

    PageSql() = default;
    PageSql(const Dialect& d, const QString& table, const QString& key, const QString& selectList,
            const QString& condition);

    QString count() const;
    // The keys of up to `n` rows in key order: the first or last of the list, or those after,
    // before or from one bound key on.
    QString keys(Keys which, int n) const;
    // The first `examined` keys in the key order of `which` (backwards for Last and Before),
    // each with 1 when its row meets the condition, else 0: with a condition that many rows
    // meet, walking the key order finds a page sooner than sorting every matching key.
    QString walk(Keys which, int examined) const;
    // The key of the row `offset` rows from the start of the key order (or from its end).
    QString keyAt(int offset, bool fromEnd) const;
    // The rows of a page in key order: with `listed` > 0 the rows of that many bound keys,
    // otherwise the matching rows between two bound keys (condition values first).
    QString rows(int listed) const;
    // Pages with a condition are read by their keys up to this many rows; larger pages, and
    // lists without a condition, by the range of their keys.
    static constexpr int kMaxListedKeys = 1000;
    bool hasCondition() const { return !condition_.isEmpty(); }

private:
    QString where(const QString& keyTest = {}) const;
    static QString keyTest(Keys which, const QString& key);

    Dialect dialect_;
    QString table_, key_, selectList_, condition_;
};

class ListQuery {
public:
    ListQuery(const Connection* c, DataSet* ds) : conn_(c), ds_(ds) {}

    // The rows to list: "select <columns> from [table] <condition>". `columns` is a list of
    // schema columns (empty: every column); `condition` is empty or starts with "where" and
    // holds "?" for each of `params`. Pages are cut in the order of the table's key.
    // `readAs` gives columns of the list read from an expression in place of the table's own
    // value (a mark the table keeps elsewhere): column name → SQL over the table's row.
    // Throws DbError for a table or column not in the schema.
    void setSource(const QString& table, const QStringList& columns = {}, const QString& condition = {},
                   const Params& params = {}, const QHash<QString, QString>& readAs = {});
    void setPageSize(int rows) { pageSize_ = rows > 0 ? rows : 1; }
    // For a source without a condition: the number of the table's rows as the database keeps
    // it (none when it keeps none), which open() and reload() take in place of counting every
    // row. setSource forgets it.
    using KeptTotal = std::function<std::optional<qint64>(const Connection&)>;
    void setKeptTotal(KeptTotal kept) { keptTotal_ = std::move(kept); }

    // Counts the matching rows and loads the first page.
    void open();
    // Loads page `page` (1-based, clamped to the pages there are). A row being edited is
    // written first (DbError when it cannot be, and the page stays). The page next to the
    // shown one is read from the shown page's boundary key, the first and last pages from
    // either end, any other page through the key index.
    void setPage(int page);
    void first() { setPage(1); }
    void prior() { setPage(page_ - 1); }
    void next() { setPage(page_ + 1); }
    void last() { setPage(pageCount()); }
    // Counts the matching rows again and reads the page shown once more, from its first key
    // (a list following changes of its rows); the page number stays where it can.
    void reload();

    // Sorts the rows of the page shown by a field of the result ("" = the key order again),
    // in memory (DataSet::sort); the pages loaded later come in the same order. Returns false
    // (rows unchanged) for a field that is not in the result; throws DbError for a field that
    // cannot be sorted.
    bool sortBy(const QString& field, bool desc);

    int pageSize() const { return pageSize_; }
    int currentPage() const { return page_; }
    int totalRows() const { return total_; }
    int pageCount() const { return total_ == 0 ? 0 : (total_ + pageSize_ - 1) / pageSize_; }
    const QString& table() const { return table_; }
    const QString& sortField() const { return sortField_; }
    DataSet* dataSet() const { return ds_; }
    const PageSql& statements() const { return sql_; }

private:
    // Reads the keys of a page, then its rows.
    void load(PageSql::Keys which, int rows, const QVariant& key = {});
    Params pageKeys(PageSql::Keys which, int rows, const Params& params) const;
    int countRows() const;

    const Connection* conn_;
    DataSet* ds_;
    QString table_, key_;
    PageSql sql_;
    Params params_;
    KeptTotal keptTotal_;
    int pageSize_ = 100;
    int page_ = 1;
    int total_ = 0;
    QVariant firstKey_, lastKey_;  // of the page shown, in key order
    QString sortField_;
    bool sortDesc_ = false;
};
