#pragma once
// The page view shared by the two print previews: pages of a PrintDocument shown on screen,
// moved through, zoomed, printed on a printer (or to a PDF file through the print dialog).

#include <QDialog>

class PrintDocument;
class QPrinter;
class QPrintPreviewWidget;
class QHBoxLayout;
class QToolButton;

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreview(QWidget* parent = nullptr);
    ~PrintPreview() override;

    // The document shown (not owned; it must outlive the window's showing).
    void setDocument(PrintDocument* doc);
    PrintDocument* document() const { return doc_; }
    QPrintPreviewWidget* view() const { return view_; }

    int currentPage() const;
    int pageCount() const;
    void goToPage(int page);  // 1-based, clamped

    // "打印": the print dialog (printer, PDF file, pages), then the pages.
    void printPages();
    // "设置": the page and printer set-up.
    void printerSetup();

protected:
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint = {});
    QHBoxLayout* bar_;

private:
    PrintDocument* doc_ = nullptr;
    QPrinter* printer_;
    QPrintPreviewWidget* view_;
};
