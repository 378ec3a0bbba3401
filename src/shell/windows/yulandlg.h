#pragma once
// The report preview "打印预览": the pages of a report or label sheet with zoom (200% to 10%,
// 一页, 双页), page width, first/previous/next/last page, opening a saved report, saving the
// report (as a report file to open again, or as text, web page, Excel or PDF), finding text,
// printer set-up and printing. Created for one use and released after it.

#include <functional>
#include <memory>

#include "shell/PrintDocument.h"
#include "shell/windows/PrintPreview.h"

class QMenu;
namespace report {
class Report;
class RowSource;
}  // namespace report

class TfrmYulan : public PrintPreview {
    Q_OBJECT
public:
    explicit TfrmYulan(QWidget* parent = nullptr);

    ~TfrmYulan() override;

    // The report shown (not owned, unless it came from "打开").
    void setReport(report::Report* r);
    report::Report* shownReport() const { return report_; }
    // Zoom by the menu's entry text: "200%" ... "10%", "一页", "双页".
    void zoom(const QString& entry);
    // "打开": a report saved by "保存" (chosen in an open dialog) replaces the one shown.
    void openSaved();
    bool openSaved(const QString& path);
    // "保存": the report in the format chosen in a save dialog.
    void saveAs();
    // "查找": asks for a text and finds it; again with the same text finds the next place.
    void findText();
    // Finds `text` after the last place found (or from the page shown), marks it and shows
    // its page; false (and nothing marked) when the report does not hold it.
    bool findNext(const QString& text);

private:
    QMenu* zoomMenu;  // PopupMenu1: the zoom menu

    void unmark();
    report::Report* report_ = nullptr;
    std::unique_ptr<report::Report> opened_;
    QString findWhat_;
    int foundPage_ = -1, foundIndex_ = -1;
};

namespace report {
// The save formats of the report preview, by the file's extension: ".rep" (the report itself,
// opened again by "打开"), ".txt", ".htm", ".xlsx" (the texts of the pages, line by line) and
// ".pdf". Returns an empty text, or what went wrong. `progress` hears of each page of a PDF
// or of the texts; when it stops the save, no file is written (nor an empty text returned
// as an error).
QString saveAs(Report& r, const QString& path, const printing::PageProgress& progress = {});
// The save dialog's filters, in the order of the formats above.
QStringList saveFilters();
}  // namespace report

extern TfrmYulan* frmYulan;

// Shows `r` in the report preview, modally.
void previewReport(report::Report& r, QWidget* parent = nullptr);
// Loads layout report/<base>.json, binds it to `rows`, lets `prepare` set texts and pictures,
// and previews it. A missing or malformed layout file is reported (naming the file) and
// nothing is shown; returns false then.
bool previewReportFile(const QString& base, const report::RowSource* rows,
                       const std::function<void(report::Report&)>& prepare = {}, QWidget* parent = nullptr);
