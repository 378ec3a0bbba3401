#pragma once
// Reading the first sheet of an Excel workbook, row by row, as the spreadsheet shows its
// cells: whole numbers without ".0", dates as yyyy-MM-dd, texts as typed, empty cells empty.
// An .xlsx is streamed from its zip container (the sheet is never held whole); an .xls is
// read through freexl. The format is told by the file's content, not by its name.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace workbook {

// What a workbook may expand to while it is read; a file beyond any of these is refused with a
// message naming the bound. Far above a library's workbooks: 100,000 books of 20 columns
// (2,000,000 cells) stay well within each.
namespace limits {
// Bytes of one part of an .xlsx once unpacked: a sheet or the shared texts, and the others
// (relationships, workbook, styles).
constexpr qint64 kPartBytes = qint64(2048) << 20;
constexpr qint64 kSmallPartBytes = qint64(64) << 20;
// The shared texts of an .xlsx: how many, and their characters together.
constexpr qint64 kSharedTexts = 10'000'000;
constexpr qint64 kSharedCharacters = 100'000'000;
// Characters of one cell, as in the spreadsheet program.
constexpr qsizetype kCellCharacters = 32767;
// The sheet's rows times its widest row, counted from column A.
constexpr qint64 kCells = 25'000'000;
// XML elements nested in one another, and bytes read for one piece of XML (a text, a tag).
constexpr int kDepth = 100;
constexpr qint64 kPieceBytes = qint64(1) << 20;
}  // namespace limits

// One row of the sheet: its number as the spreadsheet counts (1 = the first row) and its
// cells from column A on. Cells after the last filled one of the row may be missing.
struct SheetRow {
    int number = 0;
    QStringList cells;

    QString cell(int column) const { return column < cells.size() ? cells[column] : QString(); }
};

// Asked again and again while a workbook is read: true once the librarian stopped the run that
// reads it. The reading then ends as soon as it can, with stoppedText() as its reason.
using Cancelled = std::function<bool()>;

class Reader {
public:
    virtual ~Reader() = default;

    // What the reading asks from now on; a run that goes on reading an opened workbook hands
    // over its own.
    void setCancelled(Cancelled cancelled) { cancelled_ = std::move(cancelled); }
    bool cancelled() const { return cancelled_ && cancelled_(); }

    // The next row holding at least one filled cell (rows without any are passed over).
    // False at the end of the sheet, or when the file turns out damaged: error() tells.
    virtual bool next(SheetRow& row) = 0;
    // Why reading stopped early; empty at a clean end.
    virtual QString error() const = 0;
    // The sheet's last row as far as known now: the extent the file declares, or an
    // estimate from the part read so far; never below the last row returned. For progress.
    virtual int lastRow() const = 0;

private:
    Cancelled cancelled_;
};

// Called while a workbook opens: how much of its parts is read, of `total`.
using Progress = std::function<void(int done, int total)>;

// Opens `path` and its first sheet. Null with `error` set when the file cannot be read, is
// not a workbook, is damaged or passes a bound of `limits`, or when `cancelled` stopped it.
std::unique_ptr<Reader> open(const QString& path, QString* error, const Progress& progress = {}, const Cancelled& cancelled = {});

// Why a reading that was stopped ended: "已停止读取Excel文件【…】！".
QString stoppedText(const QString& path);

// Cell texts shared by both formats.
// A number as the spreadsheet shows it in the general format: whole numbers without
// decimals, others with up to 15 significant digits ("12", "25.8", "0.3").
QString numberText(double value);
// A date serial number (days since 1899-12-30, or since 1904-01-01 with `from1904`) as
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" when it has a time, or "HH:mm:ss" for a time alone.
QString dateText(double serial, bool from1904);

}  // namespace workbook
