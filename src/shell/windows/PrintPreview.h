#pragma once
// The page view of the print previews and of windows with an embedded preview: pages of a
// PrintDocument shown on screen, moved through, zoomed, printed on a printer (or to a PDF file
// through the print dialog).
//
// The view draws only the pages it shows, when it shows them, and keeps the pictures of a few
// (those in sight and the ones just before and after): a report of thousands of pages opens at
// once with its first page, scrolling draws the pages that come into sight, and the memory
// does not grow with the number of pages. Printing draws one page after the other behind a
// progress panel that stops it on a click or Escape (PrintProgress.h).

#include <QAbstractScrollArea>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>

class PrintDocument;
class QAbstractButton;
class QPrinter;
class QHBoxLayout;
class QToolButton;

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ViewMode { SinglePageView, FacingPagesView };  // a page a row, or two side by side
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // The document shown (not owned; it must outlive its showing here); nullptr shows nothing.
    // Its pages are counted now and drawn as they come into sight.
    void setDocument(PrintDocument* doc);
    PrintDocument* document() const { return doc_; }
    // The document changed (a mark, the printer's set-up): its pages are counted and drawn anew.
    void updatePreview();

    int pageCount() const { return pages_; }
    // The page at the middle of the view (1-based; 0 without pages), or the one gone to last.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    void goToPage(int page) { setCurrentPage(page); }  // 1-based, clamped

    ViewMode viewMode() const { return viewMode_; }
    void setViewMode(ViewMode m);
    ZoomMode zoomMode() const { return zoomMode_; }
    void setZoomMode(ZoomMode m);
    // 1 shows a page at its size on paper; in a fitting mode the factor the view fits with.
    double zoomFactor() const;
    void setZoomFactor(double factor);  // and CustomZoom
    void fitToWidth() { setZoomMode(FitToWidth); }
    void fitInView() { setZoomMode(FitInView); }

    // "设置": the page and printer set-up.
    void printerSetup();
    // "打印": the print dialog on the printer of this view (with what "设置" chose), then the
    // pages behind the progress panel. False when cancelled, stopped or nothing is shown.
    bool printWithDialog();
    // A button that stops a print under way (enabled only while one runs).
    void setStopButton(QAbstractButton* b) { stopButton_ = b; }

    // The pictures of pages kept for showing, and how many pages were drawn for the screen
    // since the document was set (tests).
    int keptPages() const { return int(kept_.size()); }
    int pagesDrawn() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pageMm() const;
    double pxPerMm() const;            // on the screen at the zoom shown
    QSize pageSize() const;            // in pixels at the zoom shown
    int perRow() const { return viewMode_ == FacingPagesView ? 2 : 1; }
    int rowOfPage(int page) const { return (page - 1) / perRow(); }  // 1-based page
    int rowHeight() const;             // page and gap
    void relayout();                   // scroll bars for the zoom and size; keeps current_
    void scrollToCurrent();
    int pageAtMiddle() const;
    QImage picture(int page);          // 0-based; drawn now unless kept
    void dropPictures();

    PrintDocument* doc_ = nullptr;
    QPrinter* printer_;
    QPointer<QAbstractButton> stopButton_;
    int pages_ = 0;
    int current_ = 0;
    ViewMode viewMode_ = SinglePageView;
    ZoomMode zoomMode_ = FitToWidth;
    double zoom_ = 1;
    bool scrolling_ = false;           // the view scrolls to current_ itself
    QHash<int, QImage> kept_;          // page (0-based) -> its picture at the zoom shown
    QList<int> keptOrder_;             // the pages kept, the one used last at the end
    QSize keptSize_;
    int drawn_ = 0;
};

namespace printing {
// "打印": the print dialog (printer or PDF file, pages), then the pages behind the progress
// panel over `parent` (and `stopButton` enabled meanwhile). False when cancelled or stopped.
// `printer` (when given) keeps its set-up; otherwise a printer set up for the document is used.
bool printWithDialog(PrintDocument& doc, QWidget* parent = nullptr, QPrinter* printer = nullptr,
                     QAbstractButton* stopButton = nullptr);
}  // namespace printing

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreview(QWidget* parent = nullptr);

    void setDocument(PrintDocument* doc) { view_->setDocument(doc); }
    PrintDocument* document() const { return view_->document(); }
    PageView* view() const { return view_; }

    int currentPage() const { return view_->currentPage(); }
    int pageCount() const { return view_->pageCount(); }
    void goToPage(int page) { view_->goToPage(page); }
    void printPages() { view_->printWithDialog(); }
    void printerSetup() { view_->printerSetup(); }

protected:
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint = {});
    QHBoxLayout* bar_;

private:
    PageView* view_;
};
