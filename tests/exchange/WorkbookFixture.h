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
#include <zip.h>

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

// The sample sheet: what a librarian's workbook holds, cell kinds mixed. sample.xls under
// tests/exchange/data is this workbook saved as .xls by a spreadsheet program.
inline bool writeSample(const QString& path, bool inlineStrings) {
    lxw_workbook_options opts{};
    opts.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &opts);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "书目");
    lxw_worksheet* other = workbook_add_worksheet(wb, "其他");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* builtInDay = workbook_add_format(wb);
    format_set_num_format_index(builtInDay, 14);
    lxw_format* chineseDay = workbook_add_format(wb);
    format_set_num_format(chineseDay, "yyyy\"年\"m\"月\"d\"日\";@");
    lxw_format* twoPlaces = workbook_add_format(wb);
    format_set_num_format(twoPlaces, "#,##0.00");
    lxw_format* dayTime = workbook_add_format(wb);
    format_set_num_format(dayTime, "yyyy-mm-dd hh:mm");

    const char* titles[] = {"序号", "书籍编号", "书籍名称", "作者信息", "书籍价格", "藏书总量", "入库时间", "标准ISBN", "备注信息"};
    for (int c = 0; c < 9; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], bold);

    // Row 2: a title in two runs of rich text, a built-in date format, an ISBN kept as a number.
    worksheet_write_number(ws, 1, 0, 1, nullptr);
    worksheet_write_string(ws, 1, 1, "B001", nullptr);
    lxw_rich_string_tuple red = {bold, const_cast<char*>("红楼")}, plain = {nullptr, const_cast<char*>("梦")};
    lxw_rich_string_tuple* runs[] = {&red, &plain, nullptr};
    worksheet_write_rich_string(ws, 1, 2, runs, nullptr);
    worksheet_write_string(ws, 1, 3, "曹雪芹", nullptr);
    worksheet_write_number(ws, 1, 4, 25.8, twoPlaces);
    worksheet_write_number(ws, 1, 5, 2, nullptr);
    lxw_datetime d1 = {2015, 1, 10, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 6, &d1, builtInDay);
    worksheet_write_number(ws, 1, 7, 9787020002207.0, nullptr);

    // Row 3: a custom Chinese date format, a date with a time, a text that looks like a number.
    worksheet_write_number(ws, 2, 0, 2, nullptr);
    worksheet_write_string(ws, 2, 1, "B002", nullptr);
    worksheet_write_string(ws, 2, 2, "三国演义", nullptr);
    worksheet_write_string(ws, 2, 3, "罗贯中", nullptr);
    worksheet_write_number(ws, 2, 4, 30, nullptr);
    worksheet_write_number(ws, 2, 5, 1, nullptr);
    lxw_datetime d2 = {2016, 3, 5, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 6, &d2, chineseDay);
    worksheet_write_string(ws, 2, 7, "007", nullptr);
    lxw_datetime d3 = {2016, 3, 5, 14, 30, 0};
    worksheet_write_datetime(ws, 2, 8, &d3, dayTime);

    // Row 4 stays empty. Row 5 is sparse: a number as book number, blanks around a title, no
    // author, price or count cells, a formula's result.
    worksheet_write_number(ws, 4, 0, 3, nullptr);
    worksheet_write_number(ws, 4, 1, 1003, nullptr);
    worksheet_write_string(ws, 4, 2, " Python编程 ", nullptr);
    worksheet_write_formula_num(ws, 4, 4, "=E2+E3", nullptr, 55.8);
    worksheet_write_string(ws, 4, 8, "0.1+0.2", nullptr);

    // Row 6: the total row a list window's export ends with.
    worksheet_write_string(ws, 5, 1, "本页合计", nullptr);
    worksheet_write_number(ws, 5, 4, 111.6, nullptr);
    worksheet_write_number(ws, 5, 5, 3, nullptr);

    worksheet_write_string(other, 0, 0, "不是第一个工作表", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Replaces one part of a zip file with `data` (or makes a zip of that one part).
inline bool replacePart(const QString& path, const char* part, const QByteArray& data) {
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, nullptr);
    if (!z) return false;
    zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    const bool ok = zip_file_add(z, part, src, ZIP_FL_OVERWRITE) >= 0;
    return zip_close(z) == 0 && ok;
}

// Sets the unpacked size the zip's directory declares for `part`, whatever the part holds.
inline bool declareSize(const QString& path, const QByteArray& part, quint32 size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = f.readAll();
    bool found = false;
    // Central directory entries: signature, then the unpacked size at 24 and the name at 46.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = quint8(bytes[at + 28]) | quint8(bytes[at + 29]) << 8;
        if (bytes.mid(at + 46, nameLength) != part) continue;
        for (int i = 0; i < 4; ++i) bytes[at + 24 + i] = char((size >> (8 * i)) & 0xFF);
        found = true;
    }
    f.seek(0);
    return found && f.write(bytes) == bytes.size();
}

// A first sheet of inline texts, `rows` of cells given as their inner XML (row 1 first).
inline QByteArray sheetXml(const QList<QByteArray>& rows) {
    QByteArray xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 0; r < rows.size(); ++r) xml += "<row r=\"" + QByteArray::number(r + 1) + "\">" + rows[r] + "</row>";
    return xml + "</sheetData></worksheet>";
}

// A cell of an inline text.
inline QByteArray textCell(const QByteArray& ref, const QByteArray& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A file of the source tree.
inline QString sourceFile(const QString& relative) { return qEnvironmentVariable("LIBRARY_SOURCE_DIR") + "/" + relative; }

}  // namespace fixture
