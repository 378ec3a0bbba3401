#pragma once
// The MARC imports: a file of ISO 2709 records in GBK (or UTF-8, see MarcCharset.h) read
// through a field map into preview rows (one per record, one cell per map row), and the
// preview rows written as new rows of a target: books into 书籍资料 (numbers, 种次号, 索书号,
// prices) or pre-catalogued books into 书籍预编, or periodical issues into 期刊资料 (numbers and
// prices, no 种次号).
//
//     marcimport::MarcFile file;            // 打开Marc数据
//     file.open(path);
//     marcimport::Preview p = marcimport::preview(file, map);          // 预览Marc数据
//     marcimport::Outcome o = marcimport::import(c, Target::books(), map, p, options);
//
// A map row takes, from every field of its tag, the subfields of its code (the text after the
// code up to the next 0x1F; nothing else ends a subfield), or with the code "@" the piece that
// opens the field: a data field's indicators, a control field's whole text. The values of one
// cell are joined with "," in record order; a value equal to the whole text gathered so far
// is not added again (A, A gives A; A, B, A gives A,B,A).
//
// Nothing of the file goes without a word: the closing message names the records not well
// formed (refused), those read with a warning, those cut from the bytes after them (their record
// end missing) and those whose text may not have been decoded right.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "core/Day.h"
#include "core/Db.h"
#include "core/RunStop.h"
#include "core/rules/Numbering.h"
#include "exchange/rules/MarcCharset.h"
#include "exchange/storage/MarcImportStore.h"

namespace marc {
class Record;
}

namespace marcimport {

using MapRow = marcimportstore::MapRow;
using Map = QVector<MapRow>;

// The preview column of the first map row that imports into `column` (its 导入标识), or -1.
int columnOf(const Map& map, const QString& column);

// Called as records go by: how many are done of how many (0 while not known).
using Progress = std::function<void(int done, int total)>;

// A MARC file read whole for an import. Records end at 0x1D; a file may hold them on one line
// or one to a line.
class MarcFile {
public:
    // Reads `path` and counts its records, weighing the character set of each (progress per
    // record). An empty text, or why the file cannot be read or that it was stopped (`stopped`
    // true, asked between pieces of a few megabytes as the file is read and between records as
    // they are counted); then the file is empty.
    QString open(const QString& path, const Progress& progress = {}, const std::function<bool()>& stopped = {});
    void clear();
    int records() const { return records_; }
    const QByteArray& bytes() const { return bytes_; }
    // The character sets of the records, in file order.
    const marccharset::FileCharsets& charsets() const { return charsets_; }

private:
    QByteArray bytes_;
    int records_ = 0;
    marccharset::FileCharsets charsets_;
};

// A record left out, or a row of it not written: the record's number in the file (1 for the
// first) and why.
struct Skip {
    int record = 0;
    QString why;
};

// One preview row: a record's cells, one per map row; the first is the row's caption.
class PreviewRow {
public:
    PreviewRow() = default;
    PreviewRow(int record, const QStringList& cells);
    int record() const { return record_; }
    int size() const { return size_; }
    // The cell at `column`; empty beyond the last.
    QString cell(int column) const;
    QStringList cells() const;

private:
    int record_ = 0;
    int size_ = 0;
    QString joined_;  // the cells joined by 0x1F, which no cell holds (it marks subfields)
};

struct Preview {
    QVector<PreviewRow> rows;
    QVector<Skip> leftOut;   // records that are not well formed, with what is wrong
    QVector<Skip> warnings;  // records read with a warning of the reader (lengths, directory)
    QVector<Skip> cutApart;  // records whose record end was missing, cut from the bytes after them
    // Records whose cells hold bytes their character set could not decode, whose bytes read
    // either way without their words backing the way read, that hold letters or escapes of a
    // single-byte set read as GBK, or that read more like text as Big5 (see MarcCharset.h).
    QVector<Skip> undecoded;
};

// The cells of one record through `map`, its text read as GBK or UTF-8 (marccharset::of, the
// record as a file of its own; `fileSaysUtf8`: its file began with a byte-order mark). The
// preview reads each record as its file decides (MarcFile::charsets()).
QStringList cellsOf(const marc::Record& record, const Map& map, bool fileSaysUtf8 = false);
// Every record of `file` through `map`, in file order; the records before `stopped` said true
// when it did (asked as records go by).
Preview preview(const MarcFile& file, const Map& map, const Progress& progress = {}, const std::function<bool()>& stopped = {});

// Where an import writes and what its rows get besides the mapped cells.
struct Target {
    QString table;
    QString numberColumn;  // the number every row gets; empty: rows without a number
    QString numberCell;    // the map's number column, never filled from its cell (as numberColumn)
    QString priceColumn;
    QString dayColumn;     // gets the day of the import; empty: none
    QVector<QPair<QString, QVariant>> fixed;  // set before the mapped cells
    Numbering::Kind numbering = Numbering::Kind::Book;
    bool callNumbers = false;  // 种次号 and 索书号 from the class (中图分类)

    // 书籍资料: 入库时间 today, 在馆状态 "在馆", 藏书总量 and 馆内剩余 1, 书籍编号, 种次号, 索书号.
    static Target books();
    // 期刊资料: 入库时间 today, 在馆状态 "在馆", 馆藏总量 and 馆内剩余 1, 期刊编号 from the
    // periodical counter (期刊编号值, as the periodical entry window numbers issues).
    static Target periodicals();
    // 书籍预编: the mapped cells (书籍编号 not) and 书籍价格 only.
    static Target preCatalogue();
};

struct Options {
    bool price = true;        // the price cell read into the price column (else 0)
    bool callNumbers = true;  // 种次号 as the class's next, 索书号 = class + "/" + 种次号
    bool autoNumbers = true;  // numbers from the counter; else the number cell, "B1,B2" = two rows
    Day today;
    QString titleColumns;     // the title columns counted for 种次号 (参数设置.种类条件)
};

struct Outcome {
    enum class Result {
        Done,     // the run went through; skipped says what was not written
        Refused,  // nothing was started (message says why)
        Failed,   // the database gave up; nothing was written
        Stopped,  // the librarian stopped it; nothing was written
    };
    Result result = Result::Done;
    QString message;
    int records = 0;  // records of which a row was written
    int rows = 0;     // rows written
    QVector<Skip> skipped;  // the preview's left-out records, then what the import did not write
    QVector<Skip> warnings;  // the preview's records read with a warning
    QVector<Skip> cutApart;  // the preview's records cut from the bytes after them
    QVector<Skip> undecoded;  // the preview's records whose text may not have been decoded right
};

// Writes the preview rows into the target, all in one transaction, and moves the counter by
// the numbers the written rows took. A record is written whole or not at all: a cell that
// does not fit its column (a date, a whole number), a number already in the table or a row
// the database refuses leaves it (or that one numbered copy) out, named in the outcome, and
// the run goes on; so does a record that fills no column (none of the map's fields in it, as a
// MARC 21 record through a CNMARC map). With manual numbers a cell "B1,B2" writes B2, then B1. Rows of a record
// share one 种次号: the class's titles (as the database groups the title columns) plus one,
// counted before the record's first row. Books added are announced. The run asks `stop` after
// each record, and takes its last look before the commit.
Outcome import(const Connection& c, const Target& target, const Map& map, const Preview& preview,
               const Options& options, const Progress& progress = {}, RunStop* stop = nullptr);

// The message of a finished run: the counts, why each record or copy left out was left out, the
// records read with a warning, those cut from the bytes after them, and those whose text may not
// have been decoded right.
QString outcomeText(const Outcome& o);

}  // namespace marcimport
