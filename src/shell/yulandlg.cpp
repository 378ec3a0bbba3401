/*
 * Builds the report preview window on top of PrintPreview: a tool bar of buttons for zoom, page
 * width, page moves, PDF saving, printer set-up, printing and closing, plus a pop-up menu whose
 * entries all go through zoom(). previewReport shows a report in the single global frmYulan,
 * modally, then deletes that window, so each call works on a new one. previewReportFile first
 * loads a layout by its base name, binds the rows, lets the caller prepare the report and then
 * hands it to previewReport. The report is passed by address and lives in the caller's frame for
 * the whole modal run.
 */
#include "shell/yulandlg.h"

#include <QFileDialog>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QToolButton>
#include <QHBoxLayout>

#include "shell/Messages.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"

// The one preview window in use; it is null between uses, because previewReport deletes it and
// clears this pointer after each modal run.
TfrmYulan* frmYulan = nullptr;

TfrmYulan::TfrmYulan(QWidget* parent) : PrintPreview(parent) {
    setObjectName(QStringLiteral("frmYulan"));
    setWindowTitle(QStringLiteral("打印预览"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each entry's text is captured by value and parsed again by zoom(), so the label is the only
    // record of its factor: "200%" becomes a zoom factor of 2.0.
    for (const auto& z : {QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
                          QStringLiteral("50%"), QStringLiteral("25%"), QStringLiteral("10%")})
        PopupMenu1->addAction(z, this, [this, z] { zoom(z); });
    PopupMenu1->addSeparator();
    // zoom() matches 一页 and 双页 by their exact text, so these labels must stay identical to the
    // strings compared there.
    PopupMenu1->addAction(QStringLiteral("一页"), this, [this] { zoom(QStringLiteral("一页")); });
    PopupMenu1->addAction(QStringLiteral("双页"), this, [this] { zoom(QStringLiteral("双页")); });

    // The zoom button opens the menu just below its own bottom-left corner. The point is mapped to
    // global coordinates because popup() takes a screen position.
    QToolButton* zoomButton = addButton(QStringLiteral("SpeedButton1"), QStringLiteral("100%"));
    connect(zoomButton, &QToolButton::clicked, this, [this, zoomButton] {
        PopupMenu1->popup(zoomButton->mapToGlobal(QPoint(0, zoomButton->height())));
    });
    // Page width switches to single-page mode first, so the view fits the width of one page rather
    // than of a facing pair.
    connect(addButton(QStringLiteral("SpeedButton2"), QStringLiteral("页宽")), &QToolButton::clicked, this, [this] {
        view()->setViewMode(QPrintPreviewWidget::SinglePageView);
        view()->fitToWidth();
    });
    connect(addButton(QStringLiteral("SpeedButton3"), QStringLiteral("首页")), &QToolButton::clicked, this, [this] { goToPage(1); });
    // 上页 and 下页 pass the current page minus or plus one to goToPage, with no range check made
    // here.
    connect(addButton(QStringLiteral("SpeedButton4"), QStringLiteral("上页")), &QToolButton::clicked, this,
            [this] { goToPage(currentPage() - 1); });
    connect(addButton(QStringLiteral("SpeedButton5"), QStringLiteral("下页")), &QToolButton::clicked, this,
            [this] { goToPage(currentPage() + 1); });
    connect(addButton(QStringLiteral("SpeedButton6"), QStringLiteral("末页")), &QToolButton::clicked, this,
            [this] { goToPage(pageCount()); });
    connect(addButton(QStringLiteral("SpeedButton8"), QStringLiteral("保存"), QStringLiteral("保存报表到PDF文件")),
            &QToolButton::clicked, this, [this] { savePdf(); });
    connect(addButton(QStringLiteral("SpeedButton10"), QStringLiteral("设置"), QStringLiteral("设置打印机")), &QToolButton::clicked,
            this, [this] { printerSetup(); });
    connect(addButton(QStringLiteral("SpeedButton11"), QStringLiteral("打印"), QStringLiteral("开始打印")), &QToolButton::clicked,
            this, [this] { printPages(); });
    connect(addButton(QStringLiteral("SpeedButton12"), QStringLiteral("关闭")), &QToolButton::clicked, this, [this] { close(); });
    // The stretch after the last button keeps the buttons packed at the start of the bar. The view
    // starts out fitted to its width.
    bar_->addStretch();
    view()->fitToWidth();
}

// The two layout entries set the view mode and fit a whole page (or a pair of pages) into the
// view. Any other entry is read as a percentage: the '%' is removed and the rest is parsed as a
// number. A parse failure, or a value of zero or below, leaves the view as it is. For example,
// "75%" gives single-page view with a custom zoom factor of 0.75.
void TfrmYulan::zoom(const QString& entry) {
    if (entry == QStringLiteral("一页")) {
        view()->setViewMode(QPrintPreviewWidget::SinglePageView);
        view()->fitInView();
        return;
    }
    if (entry == QStringLiteral("双页")) {
        view()->setViewMode(QPrintPreviewWidget::FacingPagesView);
        view()->fitInView();
        return;
    }
    QString n = entry;
    n.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = n.toDouble(&ok);
    if (!ok || percent <= 0) return;
    view()->setViewMode(QPrintPreviewWidget::SinglePageView);
    view()->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view()->setZoomFactor(percent / 100.0);
}

// Does nothing without a document. A cancelled dialog, or one with no selected file, stops here. A
// name without a .pdf ending (checked without regard to case) gets one added, so "report" becomes
// "report.pdf" while "A.PDF" stays as it is. printing::toPdf returns an error text, empty on
// success; a non-empty text is shown as an error.
void TfrmYulan::savePdf() {
    if (!document()) return;
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(QStringLiteral("PDF文件(*.pdf)"));
    if (windows::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString path = dlg.selectedFiles().first();
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    const QString err = printing::toPdf(*document(), path);
    if (!err.isEmpty()) msg::error(err, this);
}

// After the modal run the window is deleted and the global pointer set to null, so every call
// works on the window that windows::ensure provides for it at that moment.
void previewReport(report::Report& r, QWidget* parent) {
    windows::ensure(frmYulan, parent);
    frmYulan->setDocument(&r);
    windows::execModal(frmYulan);
    delete frmYulan;
    frmYulan = nullptr;
}

// The layout path is built from base by report::layoutFile. If loading fails, err carries the
// message, which is shown as a warning, and the function returns false without showing a preview.
// prepare is optional and is skipped when empty. The report lives in this frame, so it outlasts
// the modal preview.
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
