#pragma once
// The report preview "打印预览": the pages of a report or label sheet with zoom (200% to 10%,
// 一页, 双页), page width, first/previous/next/last page, save as PDF, printer set-up and
// printing. Created for one use and released after it.

#include <functional>

#include "shell/PrintPreview.h"

class QMenu;
namespace report {
class Report;
class RowSource;
}  // namespace report

class TfrmYulan : public PrintPreview {
    Q_OBJECT
public:
    explicit TfrmYulan(QWidget* parent = nullptr);

    QMenu* PopupMenu1;  // the zoom menu
    // Zoom by the menu's entry text: "200%" ... "10%", "一页", "双页".
    void zoom(const QString& entry);
    // "保存": the pages as a PDF file chosen in a save dialog.
    void savePdf();
};

extern TfrmYulan* frmYulan;

// Shows `r` in the report preview, modally.
void previewReport(report::Report& r, QWidget* parent = nullptr);
// Loads layout report/<base>.json, binds it to `rows`, lets `prepare` set texts and pictures,
// and previews it. A missing or malformed layout file is reported (naming the file) and
// nothing is shown; returns false then.
bool previewReportFile(const QString& base, const report::RowSource* rows,
                       const std::function<void(report::Report&)>& prepare = {}, QWidget* parent = nullptr);
