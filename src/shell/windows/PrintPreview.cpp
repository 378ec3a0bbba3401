/*
 * Shows the pages of a PrintDocument in a scroll area, with one or two pages to a row. setDocument
 * sets up the owned printer and counts the pages through updatePreview. relayout derives the zoom
 * from the zoom mode, sets the scroll ranges and scrolls to current_. paintEvent draws only the
 * rows in sight, and it takes page pictures from picture(), which caches them in kept_ in
 * least-recently-used order. scrolling_ marks scrolls the view makes itself, so that only user
 * scrolling moves current_. PrintPreview is a maximized dialog that holds a button bar above one
 * PageView.
 */
#include "shell/windows/PrintPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/windows/PrintProgress.h"

namespace {
constexpr int kGap = 12;  // pixels around and between the pages on the screen
}  // namespace

// printer_ belongs to the view and is deleted in the destructor.
PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent), printer_(new QPrinter(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("frPreview1"));
    // The vertical scroll bar stays. A bar that came only when the pages overflowed narrowed
    // the view, the pages fitted to its width shrank until they no longer overflowed, the bar
    // went, the pages grew again: at some window sizes this never ended and the window
    // answered nothing else.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

PageView::~PageView() { delete printer_; }

void PageView::setDocument(PrintDocument* doc) {
    doc_ = doc;
    drawn_ = 0;
    // The printer is set up for the document, so pageMm and the page count follow the document's
    // paper.
    if (doc_) printing::setUp(*printer_, *doc_);
    current_ = 1;
    updatePreview();
}

void PageView::updatePreview() {
    // A negative count is taken as 0. current_ is clamped, so with 5 pages a current page of 9
    // becomes 5, and with no pages it becomes 0.
    pages_ = doc_ ? std::max(0, doc_->pageCount()) : 0;
    current_ = pages_ > 0 ? std::clamp(current_, 1, pages_) : 0;
    // The pages may have changed, so every kept picture is dropped.
    dropPictures();
    relayout();
}

void PageView::setCurrentPage(int page) {
    current_ = pages_ > 0 ? std::clamp(page, 1, pages_) : 0;
    scrollToCurrent();
    viewport()->update();
}

void PageView::setViewMode(ViewMode m) {
    viewMode_ = m;
    relayout();
}

void PageView::setZoomMode(ZoomMode m) {
    zoomMode_ = m;
    relayout();
}

double PageView::zoomFactor() const { return zoom_; }

void PageView::setZoomFactor(double factor) {
    if (factor <= 0) return;
    zoom_ = factor;
    zoomMode_ = CustomZoom;
    relayout();
}

QSizeF PageView::pageMm() const { return printer_->pageLayout().fullRect(QPageLayout::Millimeter).size(); }

// At zoom 1 and 96 dpi this gives about 3.78 px/mm, so a 210 mm page is about 793 px wide.
double PageView::pxPerMm() const { return zoom_ * logicalDpiX() / 25.4; }

QSize PageView::pageSize() const {
    const QSizeF mm = pageMm();
    // Each side is at least 1 px, so rowHeight and the divisions by it never see a zero page.
    return QSize(std::max(1, int(mm.width() * pxPerMm())), std::max(1, int(mm.height() * pxPerMm())));
}

int PageView::rowHeight() const { return pageSize().height() + kGap; }

void PageView::relayout() {
    const QSizeF mm = pageMm();
    const double unit = logicalDpiX() / 25.4;
    const int across = perRow();
    // Width left after the gaps, divided by the width of a row of pages at zoom 1. For example, an
    // 820 px viewport with one 210 mm page at 96 dpi gives (820-24)/793.7 ≈ 1.0.
    const double widthFit = (viewport()->width() - (across + 1) * kGap) / (across * mm.width() * unit);
    if (zoomMode_ == FitToWidth) zoom_ = widthFit;
    else if (zoomMode_ == FitInView) zoom_ = std::min(widthFit, (viewport()->height() - 2 * kGap) / (mm.height() * unit));
    // The floor keeps pages drawable when the viewport is smaller than its gaps and the fit comes
    // out tiny or negative.
    zoom_ = std::max(zoom_, 0.02);
    const QSize page = pageSize();
    // Pictures kept at another size would be stretched, so a new page size drops them all.
    if (page != keptSize_) dropPictures();
    keptSize_ = page;
    // Rounds up: 5 pages two across make 3 rows.
    const int rows = (pages_ + across - 1) / across;
    const int height = rows * (page.height() + kGap) + kGap;
    const int width = across * page.width() + (across + 1) * kGap;
    // Changing the ranges can call scrollContentsBy, and this flag stops that call from replacing
    // current_ with the page at the middle.
    scrolling_ = true;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(20, page.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    scrolling_ = false;
    scrollToCurrent();
    viewport()->update();
}

void PageView::scrollToCurrent() {
    if (current_ < 1) return;
    scrolling_ = true;
    // Puts the row of the current page at the top. With facing pages, page 3 is row 1, which
    // starts at one rowHeight.
    verticalScrollBar()->setValue(rowOfPage(current_) * rowHeight());
    scrolling_ = false;
}

int PageView::pageAtMiddle() const {
    if (pages_ < 1) return 0;
    const int rows = (pages_ + perRow() - 1) / perRow();
    // The row under the vertical middle of the viewport, clamped to the existing rows. The first
    // page of that row is returned.
    const int row = std::clamp((verticalScrollBar()->value() + viewport()->height() / 2) / rowHeight(), 0, rows - 1);
    return std::min(pages_, row * perRow() + 1);
}

void PageView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

void PageView::scrollContentsBy(int, int) {
    // Only scrolls the user makes change the current page. The view's own scrolls keep it.
    if (!scrolling_) current_ = pageAtMiddle();
    viewport()->update();
}

void PageView::dropPictures() {
    kept_.clear();
    keptOrder_.clear();
}

QImage PageView::picture(int page) {
    // The page moves to the end of keptOrder_, as used last, whether it is kept or drawn now.
    keptOrder_.removeOne(page);
    keptOrder_.append(page);
    if (const auto it = kept_.constFind(page); it != kept_.constEnd()) return it.value();
    // The picture is made in device pixels and then tagged with the ratio, so drawImage shows it
    // at its logical size, sharp on high-density screens.
    const double ratio = devicePixelRatioF();
    const QSize size = pageSize();
    QImage img(int(size.width() * ratio), int(size.height() * ratio), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        doc_->drawPage(p, page, pxPerMm() * ratio);
    }
    img.setDevicePixelRatio(ratio);
    // Counts only fresh drawings; pictures reused from kept_ return above.
    ++drawn_;
    kept_.insert(page, img);
    return img;
}

void PageView::paintEvent(QPaintEvent* e) {
    if (!doc_ || pages_ < 1) return;
    QPainter p(viewport());
    const QSize page = pageSize();
    const int across = perRow();
    const int rows = (pages_ + across - 1) / across;
    const int width = across * page.width() + (across + 1) * kGap;
    // A row narrower than the viewport is centred. A wider one follows the horizontal scroll bar.
    const int left = width < viewport()->width() ? (viewport()->width() - width) / 2 : -horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    const int firstRow = std::clamp(top / rowHeight(), 0, rows - 1);
    const int lastRow = std::clamp((top + viewport()->height()) / rowHeight(), 0, rows - 1);
    int shown = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int i = 0; i < across; ++i) {
            const int n = row * across + i;
            if (n >= pages_) break;
            const QRect r(left + kGap + i * (page.width() + kGap), kGap + row * rowHeight() - top, page.width(), page.height());
            // Pages outside the viewport are neither drawn nor counted in `shown`.
            if (!r.intersects(viewport()->rect())) continue;
            ++shown;
            // A page in sight but outside the repainted area is not redrawn. It is still marked as
            // used, so the trimming below keeps its picture.
            if (!r.intersects(e->rect())) {
                if (kept_.contains(n)) keptOrder_.move(keptOrder_.indexOf(n), keptOrder_.size() - 1);
                continue;
            }
            p.fillRect(r.translated(3, 3), QColor(0x40, 0x40, 0x40));
            p.drawImage(r, picture(n));
        }
    }
    // The pages in sight and the two last left: what scrolling back and forth shows again.
    while (keptOrder_.size() > std::max(4, shown + 2)) kept_.remove(keptOrder_.takeFirst());
}

void PageView::printerSetup() {
    QPageSetupDialog dlg(printer_, this);
    dlg.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    // The page set-up can change the paper and so the page count, so the preview is counted and
    // drawn anew only on acceptance.
    if (windows::execModal(&dlg) == QDialog::Accepted) updatePreview();
}

// Without a document nothing is printed and the result is false.
bool PageView::printWithDialog() { return doc_ && printing::printWithDialog(*doc_, this, printer_, stopButton_); }

namespace printing {
bool printWithDialog(PrintDocument& doc, QWidget* parent, QPrinter* printer, QAbstractButton* stopButton) {
    // This local printer is used only when the caller gives none, and it is set up for the
    // document first.
    QPrinter own(QPrinter::HighResolution);
    if (!printer) {
        setUp(own, doc);
        printer = &own;
    }
    QPrintDialog dlg(printer, parent);
    dlg.setObjectName(QStringLiteral("PrintDialog1"));
    // The page range is 1 to the page count, with at least 1 even for an empty document.
    dlg.setMinMax(1, std::max(1, doc.pageCount()));
    if (windows::execModal(&dlg) != QDialog::Accepted) return false;
    PrintProgress progress(parent ? parent : QApplication::activeWindow(), PrintProgress::Work::Printing, stopButton);
    // print calls the progress callback after each page, and it stops when the callback returns
    // false after a stop is confirmed.
    return print(doc, *printer, progress.pages());
}
}  // namespace printing

PrintPreview::PrintPreview(QWidget* parent) : QDialog(parent) {
    view_ = new PageView(this);
    view_->setObjectName(QStringLiteral("PreviewBox1"));
    bar_ = new QHBoxLayout;
    bar_->setSpacing(2);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar_);
    lay->addWidget(view_, 1);
    // Opens maximized. The resize gives the size the dialog has when it is restored.
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 760);
}

QToolButton* PrintPreview::addButton(const QString& name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(48);
    bar_->addWidget(b);
    return b;
}
