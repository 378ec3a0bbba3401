#pragma once
// Export of a list window's grid ("导出数据"): the rows of the open result, visible columns in
// their shown order, to an Excel workbook (.xlsx), a Word file (.rtf), a text file (.txt) or a
// web page (.htm). A file is written beside its target under a temporary name and renamed at
// the end, so a failed export leaves no half file behind.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class ListGrid;
class QWidget;

namespace gridexport {

enum class Format { Excel, Word, Text, Web };

QString extension(Format f);  // ".xlsx", ".rtf", ".txt", ".htm"
QString filter(Format f);     // the save dialog's filter, e.g. "Excel文件(*.xlsx)"
// The chosen file name with the format's extension appended, unless it already ends so.
QString targetName(const QString& chosen, Format f);

// The rows to write: titles, then value(row, column) for each row; numbers stay numbers in
// the workbook.
struct Table {
    QStringList titles;
    int rowCount = 0;
    std::function<QVariant(int row, int column)> value;
};
Table fromGrid(const ListGrid* grid);

// Writes `t` to `path`. Returns an empty text on success, else what went wrong (in Chinese);
// on failure `path` is as it was before.
QString write(const QString& path, Format f, const Table& t);

// Steps 2 to 5 of the export on a chosen file name: extension, the replace question, the
// export, the success question (Yes opens the file). Returns true when a file was written.
bool exportTo(const ListGrid* grid, Format f, const QString& chosen, QWidget* parent = nullptr);
// The whole command: the save dialog, then exportTo.
bool exportGrid(const ListGrid* grid, Format f, QWidget* parent = nullptr);

}  // namespace gridexport
