// The .xls format (Excel 97 to 2003), read through freexl. freexl holds the workbook in
// memory, which the format's limit of 65,536 rows keeps small. freexl trusts the container's
// structure, so that is checked first (exchange/rules/CompoundFile.h). freexl reads the whole
// workbook in one call, which cannot be stopped; the rows after it can.

#include <QDir>
#include <QFile>
#include <freexl.h>

#include "exchange/rules/CompoundFile.h"
#include "exchange/rules/WorkbookFormats.h"

namespace workbook {

namespace {

// Rows are read one at a time by next(), only after open() has returned true; at_ counts the rows
// handed out, and setting it to rows_ makes every later call return false.
class XlsReader : public Reader {
public:
    explicit XlsReader(const QString& path) : path_(path) {}
    ~XlsReader() override {
        if (handle_) freexl_close(handle_);
    }

    // The container is checked before freexl is given the file, and the file is closed first
    // because freexl_open reopens it by name.
    bool open(QString* error) {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("不能打开文件【%1】！").arg(QDir::toNativeSeparators(path_));
            return false;
        }
        const compoundfile::Fault fault = compoundfile::check(file);
        file.close();
        if (fault != compoundfile::Fault::None) {
            *error = fault == compoundfile::Fault::NoWorkbook ? notWorkbookText(path_) : damagedText(path_);
            return false;
        }
        const int rc = freexl_open(QFile::encodeName(path_).constData(), &handle_);
        if (rc == FREEXL_FILE_NOT_FOUND) {
            *error = QStringLiteral("不能打开文件【%1】！").arg(QDir::toNativeSeparators(path_));
            return false;
        }
        if (rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND) {
            // A compound document without a workbook: a Word file, say.
            *error = notWorkbookText(path_);
            return false;
        }
        // The password is asked only after a successful open. Any other failing code from
        // freexl_open falls through to the damaged text below.
        unsigned int password = 0;
        if (rc == FREEXL_OK && freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED) {
            *error = QStringLiteral("Excel文件【%1】设有密码，不能读取！").arg(QDir::toNativeSeparators(path_));
            return false;
        }
        unsigned short columns = 0;
        // Sheet 0 is the first sheet. Its dimensions set rows_, the row count, which is also what
        // lastRow() reports.
        if (rc != FREEXL_OK || freexl_select_active_worksheet(handle_, 0) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows_, &columns) != FREEXL_OK) {
            *error = damagedText(path_);
            return false;
        }
        columns_ = columns;
        return true;
    }

    // Cancellation is asked before each row. A cancelled or failed read leaves its text in error_.
    bool next(SheetRow& row) override {
        while (at_ < rows_) {
            if (cancelled()) {
                error_ = stoppedText(path_);
                at_ = rows_;
                return false;
            }
            const unsigned int r = at_++;
            QStringList cells;
            bool filled = false;
            for (int c = 0; c < columns_; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle_, r, (unsigned short)c, &v) != FREEXL_OK) {
                    error_ = damagedText(path_);
                    at_ = rows_;
                    return false;
                }
                const QString text = cellText(v);
                // Empty cells are skipped, but gaps before a later filled cell are padded so each
                // text keeps its column index. For A empty, B "x", C empty, the row is ["", "x"],
                // with no trailing empties.
                if (text.isEmpty()) continue;
                while (cells.size() < c) cells.append(QString());
                cells.append(text);
                filled = true;
            }
            // A row with no text is passed over, so the numbers of the returned rows can jump.
            // Zero-based r = 4 is returned as row 5.
            if (!filled) continue;
            row.number = int(r) + 1;
            row.cells = cells;
            return true;
        }
        return false;
    }

    QString error() const override { return error_; }
    int lastRow() const override { return int(rows_); }

private:
    static QString cellText(const FreeXL_CellValue& v) {
        switch (v.type) {
        case FREEXL_CELL_INT: return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE: return numberText(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_TIME: return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_DATETIME: {
            // A date at midnight shows as the date alone, as in the other format.
            QString s = QString::fromUtf8(v.value.text_value);
            // chop(9) removes the nine characters of " 00:00:00", leading space included.
            if (s.endsWith(QStringLiteral(" 00:00:00"))) s.chop(9);
            return s;
        }
        // Any other type (an empty cell, for one) gives no text and so counts as empty.
        default: return {};
        }
    }

    QString path_;
    const void* handle_ = nullptr;
    unsigned int rows_ = 0;
    int columns_ = 0;
    unsigned int at_ = 0;
    QString error_;
};

}  // namespace

std::unique_ptr<Reader> openXls(const QString& path, QString* error, const Cancelled& cancelled) {
    auto reader = std::make_unique<XlsReader>(path);
    reader->setCancelled(cancelled);
    if (!reader->open(error)) return nullptr;
    // freexl_open cannot be interrupted, so a stop asked for during it is only seen here, after
    // the whole workbook was read.
    if (reader->cancelled()) {
        *error = stoppedText(path);
        return nullptr;
    }
    return reader;
}

}  // namespace workbook
