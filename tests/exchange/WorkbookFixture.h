#pragma once
// Workbooks for the import tests, written with libxlsxwriter as a spreadsheet program would:
// texts as shared strings (or, with `inlineStrings`, inside the cells, as the program's own
// export writes them), numbers as numbers, days as date-formatted numbers.

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <xlsxwriter.h>

namespace fixture {

// The cells of one row: a QString is a text, an int or double a number, a QDate a date cell
// (shown "yyyy-mm-dd"), a bool a TRUE/FALSE cell, an invalid QVariant no cell at all.
using Cells = QVariantList;

inline lxw_datetime dayOf(const QDate& d) { return {d.year(), d.month(), d.day(), 0, 0, 0}; }

inline void writeCell(lxw_worksheet* ws, lxw_format* dayFormat, int r, int c, const QVariant& v) {
    const auto row = lxw_row_t(r);
    const auto col = lxw_col_t(c);
    switch (v.typeId()) {
    case QMetaType::QString: worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: worksheet_write_number(ws, row, col, v.toDouble(), nullptr); break;
    case QMetaType::QDate: {
        lxw_datetime d = dayOf(v.toDate());
        worksheet_write_datetime(ws, row, col, &d, dayFormat);
        break;
    }
    case QMetaType::Bool: worksheet_write_boolean(ws, row, col, v.toBool(), nullptr); break;
    default: break;
    }
}

// Writes `rows` (row 1 first) as the first sheet of a new workbook at `path`.
inline bool writeXlsx(const QString& path, const QList<Cells>& rows, bool inlineStrings = false) {
    lxw_workbook_options opts{};
    opts.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(name.constData(), &opts);
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) writeCell(ws, day, r, c, rows[r][c]);
    return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace fixture
