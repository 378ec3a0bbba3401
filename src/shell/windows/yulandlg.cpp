/*
 * Implements the report preview, how a report is saved in each format, and the helpers that show a
 * report modally. The constructor connects the zoom menu and the bar buttons to zoom, page moves,
 * openSaved, saveAs, findText and printing. setReport swaps the shown report and resets the find
 * position that findNext keeps in findWhat_, foundPage_ and foundIndex_. report::saveAs picks the
 * format from the path's extension; for text, web and Excel it groups each page's placed texts
 * into lines by their vertical position. previewReport and previewReportFile create frmYulan for
 * one modal run and delete it afterwards.
 */
#include "shell/windows/yulandlg.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QToolButton>
#include <QHBoxLayout>

#include "shell/GridExport.h"
#include "shell/Messages.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/windows/PrintProgress.h"

TfrmYulan* frmYulan = nullptr;

TfrmYulan::TfrmYulan(QWidget* parent) : PrintPreview(parent) {
    setObjectName(QStringLiteral("frmYulan"));
    setWindowTitle(QStringLiteral("打印预览"));
    view()->setObjectName(QStringLiteral("frPreview1"));
    zoomMenu = new QMenu(this);
    zoomMenu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const auto& z : {QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
                          QStringLiteral("50%"), QStringLiteral("25%"), QStringLiteral("10%")})
        zoomMenu->addAction(z, this, [this, z] { zoom(z); });
    zoomMenu->addSeparator();
    zoomMenu->addAction(QStringLiteral("一页"), this, [this] { zoom(QStringLiteral("一页")); });
    zoomMenu->addAction(QStringLiteral("双页"), this, [this] { zoom(QStringLiteral("双页")); });

    QToolButton* zoomButton = addButton(QStringLiteral("SpeedButton1"), QStringLiteral("100%"));
    connect(zoomButton, &QToolButton::clicked, this, [this, zoomButton] {
        // Pops the zoom menu at the button's lower-left corner, just below the button.
        zoomMenu->popup(zoomButton->mapToGlobal(QPoint(0, zoomButton->height())));
    });
    connect(addButton(QStringLiteral("SpeedButton2"), QStringLiteral("页宽")), &QToolButton::clicked, this, [this] {
        view()->setViewMode(PageView::SinglePageView);
        view()->fitToWidth();
    });
    connect(addButton(QStringLiteral("SpeedButton3"), QStringLiteral("首页")), &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(addButton(QStringLiteral("SpeedButton4"), QStringLiteral("上页")), &QToolButton::clicked, this,
            [this] { goToPage(currentPage() - 1); });
    connect(addButton(QStringLiteral("SpeedButton5"), QStringLiteral("下页")), &QToolButton::clicked, this,
            [this] { goToPage(currentPage() + 1); });
    connect(addButton(QStringLiteral("SpeedButton6"), QStringLiteral("末页")), &QToolButton::clicked, this,
            [this] { goToPage(pageCount()); });
    connect(addButton(QStringLiteral("SpeedButton7"), QStringLiteral("打开"), QStringLiteral("打开保存的报表")),
            &QToolButton::clicked, this, [this] { openSaved(); });
    connect(addButton(QStringLiteral("SpeedButton8"), QStringLiteral("保存"), QStringLiteral("保存报表到文本文件｜网页文件｜ＥＸＣＥＬ")),
            &QToolButton::clicked, this, [this] { saveAs(); });
    connect(addButton(QStringLiteral("SpeedButton9"), QStringLiteral("查找"), QStringLiteral("查找文字")), &QToolButton::clicked,
            this, [this] { findText(); });
    connect(addButton(QStringLiteral("SpeedButton10"), QStringLiteral("设置"), QStringLiteral("设置打印机")), &QToolButton::clicked,
            this, [this] { printerSetup(); });
    connect(addButton(QStringLiteral("SpeedButton11"), QStringLiteral("打印"), QStringLiteral("开始打印")), &QToolButton::clicked,
            this, [this] {
                // Clears any find mark and the find position before the pages go to the printer.
                unmark();
                printPages();
            });
    connect(addButton(QStringLiteral("SpeedButton12"), QStringLiteral("关闭")), &QToolButton::clicked, this, [this] { close(); });
    bar_->addStretch();
    view()->fitToWidth();
}

// Zoom takes a menu entry's text. For example, "75%" becomes "75", then a factor of 0.75 in
// single-page view. Text that does not parse, or a value of zero or less, leaves the view
// unchanged.
void TfrmYulan::zoom(const QString& entry) {
    if (entry == QStringLiteral("一页")) {
        view()->setViewMode(PageView::SinglePageView);
        view()->fitInView();
        return;
    }
    if (entry == QStringLiteral("双页")) {
        view()->setViewMode(PageView::FacingPagesView);
        view()->fitInView();
        return;
    }
    QString n = entry;
    n.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = n.toDouble(&ok);
    if (!ok || percent <= 0) return;
    view()->setViewMode(PageView::SinglePageView);
    view()->setZoomMode(PageView::CustomZoom);
    view()->setZoomFactor(percent / 100.0);
}

// Detaches the document first; opened_ is freed only afterwards, with the other members.
TfrmYulan::~TfrmYulan() { setDocument(nullptr); }

void TfrmYulan::setReport(report::Report* r) {
    // The previous report may belong to the caller and be used again, so its find mark is removed
    // before the switch.
    if (report_) report_->setMark(-1, {});
    report_ = r;
    findWhat_.clear();
    // The stored find position indexes the old report's pages, so it is reset.
    foundPage_ = foundIndex_ = -1;
    setDocument(r);
}

void TfrmYulan::unmark() {
    if (report_ && foundPage_ >= 0) {
        report_->setMark(-1, {});
        view()->updatePreview();
    }
    foundPage_ = foundIndex_ = -1;
}

void TfrmYulan::openSaved() {
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // Only the first filter (*.rep) is offered, because only saved reports can be opened.
    dlg.setNameFilter(report::saveFilters().first());
    if (windows::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    openSaved(dlg.selectedFiles().first());
}

bool TfrmYulan::openSaved(const QString& path) {
    QString err;
    std::unique_ptr<report::Report> r = report::Report::openPrepared(path, &err);
    if (!r) {
        msg::warn(err, this);
        return false;
    }
    // The new report is shown first. Moving it into opened_ then frees the previous one, if it was
    // opened here, after the view no longer shows it.
    setReport(r.get());
    opened_ = std::move(r);  // the report shown before (if opened here) goes only now
    return true;
}

void TfrmYulan::saveAs() {
    if (!report_) return;
    unmark();
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = report::saveFilters();
    dlg.setNameFilters(filters);
    if (windows::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    // The extension of the chosen format, appended unless the name already has it.
    static const QStringList exts = {QStringLiteral(".rep"), QStringLiteral(".txt"), QStringLiteral(".htm"),
                                     QStringLiteral(".xlsx"), QStringLiteral(".pdf")};
    // exts follows the order of saveFilters. For example, "Excel文件(*.xlsx)" has index 3, giving
    // ".xlsx". A filter that is not found (index -1) falls back to ".rep".
    const QString ext = exts.value(std::max(0, int(filters.indexOf(dlg.selectedNameFilter()))));
    QString path = dlg.selectedFiles().first();
    // The check ignores case, so "list.XLSX" is kept as it is and not given a second extension.
    if (!path.endsWith(ext, Qt::CaseInsensitive)) path += ext;
    QString err;
    {
        // The progress object exists only for the save itself and is gone before any error is
        // shown.
        PrintProgress progress(view(), PrintProgress::Work::Saving);
        err = report::saveAs(*report_, path, progress.pages());
    }
    // A save stopped from the progress also returns an empty text, so no message appears.
    if (!err.isEmpty()) msg::error(err, this);
}

void TfrmYulan::findText() {
    if (!report_) return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("FindDialog"));
    box.setWindowTitle(QStringLiteral("查找"));
    box.setLabelText(QStringLiteral("查找文字："));
    box.setTextValue(findWhat_);
    // Cancelling, or confirming an empty text, does nothing.
    if (windows::execModal(&box) != QDialog::Accepted || box.textValue().isEmpty()) return;
    if (!findNext(box.textValue())) msg::info(QStringLiteral("没有找到【%1】！").arg(box.textValue()), this);
}

bool TfrmYulan::findNext(const QString& text) {
    if (!report_ || text.isEmpty()) return false;
    // currentPage() counts from 1 and report pages count from 0. With page 3 shown, the search
    // starts at page 2 with index -1, which means the page's first text.
    int page = std::max(0, currentPage() - 1), index = -1;
    // Searching again for the same text resumes just after the last hit, not at the page shown.
    if (text == findWhat_ && foundPage_ >= 0) {
        page = foundPage_;
        index = foundIndex_;
    }
    findWhat_ = text;
    const int pages = report_->pageCount();
    // From the place found last (or the page shown) to the end, then from the first page.
    for (int step = 0; step <= pages; ++step) {
        const int p = (page + step) % pages;
        const QVector<report::PlacedText> texts = report_->pageTexts(p);
        // Only the first pass skips the texts up to and including the last hit.
        for (int i = step == 0 ? index + 1 : 0; i < texts.size(); ++i) {
            if (!texts[i].text.contains(text, Qt::CaseInsensitive)) continue;
            foundPage_ = p;
            foundIndex_ = i;
            report_->setMark(p, texts[i].rect);
            view()->updatePreview();
            goToPage(p + 1);
            return true;
        }
    }
    // Nothing matched anywhere, so the old mark and position are cleared as well.
    unmark();
    return false;
}

namespace report {

// The order here must match the exts list in TfrmYulan::saveAs.
QStringList saveFilters() {
    return {QStringLiteral("报表文件(*.rep)"), QStringLiteral("文本文件(*.txt)"), QStringLiteral("网页文件(*.htm)"),
            QStringLiteral("Excel文件(*.xlsx)"), QStringLiteral("PDF文件(*.pdf)")};
}

// The extension is compared in lower case. Any extension other than .rep, .pdf, .htm or .xlsx is
// saved as plain text.
QString saveAs(Report& r, const QString& path, const printing::PageProgress& progress) {
    const QString lower = path.toLower();
    if (lower.endsWith(QStringLiteral(".rep"))) return r.savePrepared(path);
    if (lower.endsWith(QStringLiteral(".pdf"))) return printing::toPdf(r, path, progress);
    gridexport::Format f = gridexport::Format::Text;
    if (lower.endsWith(QStringLiteral(".htm"))) f = gridexport::Format::Web;
    else if (lower.endsWith(QStringLiteral(".xlsx"))) f = gridexport::Format::Excel;
    // The texts of each page, one line for the texts that stand side by side; a blank line
    // between pages. The first line (the report's heading) heads the table.
    QVector<QStringList> lines;
    const int pages = r.pageCount();
    for (int p = 0; p < pages; ++p) {
        // Progress is asked only from the second page on. A refusal returns an empty text and
        // writes no file.
        if (progress && p > 0 && !progress(p, pages)) return {};
        if (p > 0) lines.push_back({});
        bool first = true;
        double lineTop = 0, lineHeight = 0;
        for (const auto& t : r.pageTexts(p)) {
            // A text starts a new line when its top lies at least half a line height below the
            // current line's top. For example, with a line top of 100 and a height of 20, a top of
            // 108 joins the line and a top of 110 starts a new one.
            if (first || t.rect.top() >= lineTop + lineHeight / 2) {
                lines.push_back({});
                lineTop = t.rect.top();
                lineHeight = t.rect.height();
                first = false;
            }
            // Line breaks inside a text become spaces, so each text fills exactly one cell.
            lines.back() << QString(t.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
    }
    gridexport::Table table;
    // The first line becomes the column titles. The empty entries that separate pages become empty
    // rows.
    if (!lines.isEmpty()) table.titles = lines.takeFirst();
    // The titles are padded to the widest line so every column has a title.
    int width = table.titles.size();
    for (const auto& l : lines) width = std::max(width, int(l.size()));
    while (table.titles.size() < width) table.titles << QString();
    table.rowCount = lines.size();
    // lines is captured by reference, which is enough because write runs before this function
    // returns. value(col) gives an empty cell for lines shorter than the table.
    table.value = [&lines](int row, int col) { return QVariant(lines[row].value(col)); };
    return gridexport::write(path, f, table);
}

}  // namespace report

void previewReport(report::Report& r, QWidget* parent) {
    // frmYulan points to the preview only while it runs modally, and is cleared after deletion.
    frmYulan = new TfrmYulan(parent);
    frmYulan->setReport(&r);
    windows::execModal(frmYulan);
    delete frmYulan;
    frmYulan = nullptr;
}

// The report lives on this stack frame while the preview shows it without owning it. prepare sets
// its texts before the preview opens.
bool previewReportFile(const QString& base, const report::RowSource* rows, const std::function<void(report::Report&)>& prepare,
                       QWidget* parent) {
    report::Layout layout;
    QString err;
    if (!report::load(report::layoutFile(base), layout, &err)) {
        msg::warn(err, parent);
        return false;
    }
    report::Report r(layout, rows);
    if (prepare) prepare(r);
    previewReport(r, parent);
    return true;
}
