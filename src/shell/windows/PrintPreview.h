#pragma once
// The page view of the print previews and of windows with an embedded preview: pages of a
// PrintDocument shown on screen, moved through, zoomed, printed on a printer (or to a PDF file
// through the print dialog).

#include <QDialog>
#include <QPrintPreviewWidget>

class PrintDocument;
class QPrinter;
class QHBoxLayout;
class QToolButton;

class PageView : public QPrintPreviewWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr) : PageView(parent, newPrinter()) {}
    ~PageView() override;

    // The document shown (not owned; it must outlive its showing here); nullptr shows nothing.
    void setDocument(PrintDocument* doc);
    PrintDocument* document() const { return doc_; }
    void goToPage(int page);  // 1-based, clamped
    // "设置": the page and printer set-up.
    void printerSetup();
    // "打印": the print dialog on the printer of this view (with what "设置" chose), then the
    // pages. False when cancelled or nothing is shown.
    bool printWithDialog();

private:
    PageView(QWidget* parent, QPrinter* printer);  // takes the printer
    static QPrinter* newPrinter();
    PrintDocument* doc_ = nullptr;
    QPrinter* printer_;
};

namespace printing {
// "打印": the print dialog (printer or PDF file, pages), then the pages. False when cancelled.
// `printer` (when given) keeps its set-up; otherwise a printer set up for the document is used.
bool printWithDialog(PrintDocument& doc, QWidget* parent = nullptr, QPrinter* printer = nullptr);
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
