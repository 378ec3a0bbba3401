#pragma once
// The grid print preview "预览": the pages of a list window's grid print, moved through page by
// page, printed on a printer or to PDF. Created for one use and released after it.

#include "shell/windows/PrintPreview.h"

class ListGrid;
class GridPrintDocument;

class TfrmYulan2 : public PrintPreview {
    Q_OBJECT
public:
    explicit TfrmYulan2(QWidget* parent = nullptr);
};

extern TfrmYulan2* frmYulan2;

// The "报表打印" command of a list window: prints the grid with `title` in the page header and
// "打印日期：" + today on the right into the preview and shows it modally.
void printGrid(const ListGrid* grid, const QString& title, QWidget* parent = nullptr);
