#pragma once
// Page-wise loading of a list window's rows and the order of a title-click sort. A list window
// never reads its whole table: each page is one statement that returns at most a page of rows,
// cut by the table's key. Sort and order columns come only from the fields of the result
// (or the schema), never from typed text.

#include <QString>
#include <QStringList>

#include "shell/Db.h"

class DataSet;

namespace gridsort {

// `sql` with its own trailing top-level ORDER BY replaced by "order by [field]" (+ " DESC"); a
// statement that keeps only its first rows (TOP, LIMIT) is wrapped, so the same rows come back.
// `field` must be one of `fields` (the fields of the open result); otherwise returns an empty
// text and the caller keeps its rows.
QString orderedSql(const QString& sql, const QString& field, bool desc, const QStringList& fields);

// The position of the trailing top-level "order by" of `sql` (outside brackets, quotes and
// parentheses), or -1.
int trailingOrderBy(const QString& sql);

}  // namespace gridsort

class ListQuery {
public:
    ListQuery(const Connection* c, DataSet* ds) : conn_(c), ds_(ds) {}

    // The rows to list: "select <columns> from [table] <condition>". `columns` is a list of
    // schema columns (empty: every column); `condition` is empty or starts with "where" and
    // holds "?" for each of `params`. Pages are cut in the order of the table's key.
    // Throws DbError for a table or column not in the schema.
    void setSource(const QString& table, const QStringList& columns = {}, const QString& condition = {},
                   const Params& params = {});
    void setPageSize(int rows) { pageSize_ = rows > 0 ? rows : 1; }

    // Counts the matching rows and loads the first page.
    void open();
    // Loads page `page` (1-based, clamped to the pages there are). A row being edited is
    // written first (DbError when it cannot be, and the page stays).
    void setPage(int page);
    void first() { setPage(1); }
    void prior() { setPage(page_ - 1); }
    void next() { setPage(page_ + 1); }
    void last() { setPage(pageCount()); }

    // Sorts the rows of the page shown by a field of the result ("" = the key order again).
    // Returns false (rows unchanged) for a field that is not in the result.
    bool sortBy(const QString& field, bool desc);

    int pageSize() const { return pageSize_; }
    int currentPage() const { return page_; }
    int totalRows() const { return total_; }
    int pageCount() const { return total_ == 0 ? 0 : (total_ + pageSize_ - 1) / pageSize_; }
    const QString& table() const { return table_; }
    const QString& sortField() const { return sortField_; }
    DataSet* dataSet() const { return ds_; }

    // The statement that loads page `page` (for the dataset and for tests).
    QString pageSql(int page) const;

private:
    void load();

    const Connection* conn_;
    DataSet* ds_;
    QString table_, key_, selectList_, condition_;
    Params params_;
    int pageSize_ = 100;
    int page_ = 1;
    int total_ = 0;
    QString sortField_;
    bool sortDesc_ = false;
};
