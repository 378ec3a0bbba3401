#pragma once
// The two workbook formats behind workbook::open. Each gives the reader of the first sheet or
// null with the reason in `error`.

#include <memory>

#include "exchange/rules/Workbook.h"

namespace workbook {

// `cancelled` is asked while the workbook opens, and by the reader afterwards.
std::unique_ptr<Reader> openXlsx(const QString& path, QString* error, const Progress& progress, const Cancelled& cancelled);
std::unique_ptr<Reader> openXls(const QString& path, QString* error, const Cancelled& cancelled);

// The texts of a refused file.
QString damagedText(const QString& path);        // "Excel文件【…】已损坏，不能读取！"
QString notWorkbookText(const QString& path);    // "文件【…】不是Excel工作簿！"
// "Excel文件【…】超出了导入的限度，不能读取：`bound`！"
QString beyondText(const QString& path, const QString& bound);

}  // namespace workbook
