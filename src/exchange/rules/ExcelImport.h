#pragma once
// The workbook import: the first sheet of an Excel workbook copied into one of six tables.
// Row 1 names the columns; a table column takes the workbook column whose title equals its
// name (letter case ignored); rows 2 to the last are the data. A window drives it: open a
// workbook (titles), preview its rows, import them with progress, show the outcome.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "exchange/rules/ItemFeed.h"
#include "exchange/rules/Workbook.h"
#include "core/Db.h"
#include "core/RunStop.h"
#include "core/Schema.h"

namespace excelimport {

// The tables a workbook can go to, in the order of the window's list: 书籍资料, 期刊资料,
// 读者资料, 书籍预编, 期刊目录, 书籍归还清单.
const QStringList& targetTables();
// The number column whose rule leaves rows out (书籍编号, 期刊编号, 读者编号); empty for the
// tables without one.
QString keyColumnOf(const QString& table);
// The names of a target table's columns, in the table's order.
QStringList tableColumns(const QString& table);

// A table column filled from a workbook column.
struct ColumnMatch {
    QString column;
    schema::Kind kind = schema::Kind::Text;
    int sheetColumn = 0;  // 0 = column A
};
// The columns of `table` (in its order) that a workbook with these titles fills: each column
// whose name equals a title, trimmed, letter case ignored (the leftmost such title). "ID",
// "序号" and "选中" are never filled, nor are pictures.
QVector<ColumnMatch> matchColumns(const QString& table, const QStringList& titles);

// Called as rows are read: the row reached and the sheet's last row (for a bar).
using Progress = std::function<void(int row, int lastRow)>;

struct Outcome {
    enum class Result {
        Done,     // every row read; message "导入数据成功！", or why no row was written
        Refused,  // nothing was started (no workbook, no table, nothing to fill)
        Failed,   // stopped at `failedRow`; rows before it stay written
        Stopped,  // the librarian stopped the run: nothing was written
    };
    Result result = Result::Done;
    QString message;
    int imported = 0;  // rows written
    int skipped = 0;   // rows left out by the number rule ("本页合计", a number already there)
    int failedRow = 0;
    QString failedColumn;  // empty when the row failed as a whole (a database error)
};

// A row of the sheet with its cells converted for the table's columns, as the import's feed
// makes it.
struct PreparedRow {
    workbook::SheetRow row;
    int lastRow = 0;
    QString number;       // the number cell, trimmed
    QVariantList values;  // one per matched column
    int refused = -1;     // the first matched column whose cell does not fit it
};
// How the import has its rows made: each as it is taken when empty; the window makes them
// ahead on a worker (workbook::aheadOnWorker<PreparedRow>(), exchange/workers/ReadAhead.h).
using RowFeed = itemfeed::Feed<PreparedRow>;

class ExcelImport {
public:
    // Each run asks `cancelled` (or `stop`) as it goes and ends soon after it says true: the
    // opening and the preview with workbook::stoppedText(), the import with Stopped.

    // Opens the workbook at `path` and reads its column titles (row 1, trimmed). Returns an
    // empty text, or why it cannot be used; then nothing stays open. `progress` hears how much
    // of the workbook's shared texts is read (of 100).
    QString open(const QString& path, const Progress& progress = {}, const workbook::Cancelled& cancelled = {});
    bool isOpen() const { return !titles_.isEmpty(); }
    const QString& path() const { return path_; }
    const QStringList& titles() const { return titles_; }

    // Rows 2 to the last as the list shows them: each cell trimmed, one per title. Returns an
    // empty text, or why the workbook could not be read to its end.
    QString preview(const std::function<void(const workbook::SheetRow&)>& row, const Progress& progress = {},
                    const workbook::Cancelled& cancelled = {}) const;

    // Imports rows 2 to the last into `table`, in one transaction. A row whose number cell
    // reads "本页合计", or whose number the table already has, is left out (so is every row
    // when the workbook has no number column); when no row is written, the message says why. Each row is written whole; the first cell that
    // does not fit its column (or a row the database refuses) stops the run with a message
    // naming its row and column, and the rows before it stay. A workbook found damaged while
    // reading writes nothing, nor does a stopped run (whatever it had written is undone): the
    // run asks `stop` as it goes, and takes its last look before the commit.
    // Books, periodicals and readers added are announced. The rows are made as `feed` makes them.
    Outcome import(const Connection& c, const QString& table, const Progress& progress = {}, RunStop* stop = nullptr,
                   const RowFeed& feed = {}) const;

private:
    // The workbook standing after its title row: the one open() read the titles from, or the
    // file opened afresh; null with `error` set.
    // The reader asks `cancelled` from then on.
    std::unique_ptr<workbook::Reader> reopen(QString* error, QStringList* titles, const Progress& progress,
                                             const workbook::Cancelled& cancelled) const;

    QString path_;
    QStringList titles_;
    // What open() read, kept for the first preview or import (its shared texts are read).
    mutable std::unique_ptr<workbook::Reader> opened_;
};

}  // namespace excelimport
