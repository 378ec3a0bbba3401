/*
 * A preview dialog for a PrintDocument: a QPrintPreviewWidget over the dialog's own
 * high-resolution printer, with a button bar that callers fill through addButton. Each time the
 * preview refreshes, paintRequested redraws the whole document through printing::print.
 * setDocument sets the page layout before that refresh. printPages prints on a new printer
 * prepared from the document after a print dialog, and printerSetup edits the preview's printer
 * and redraws.
 */
#include "shell/PrintPreview.h"

#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/PrintDocument.h"
#include "shell/Windows.h"

PrintPreview::PrintPreview(QWidget* parent) : QDialog(parent) {
    printer_ = new QPrinter(QPrinter::HighResolution);
    view_ = new QPrintPreviewWidget(printer_, this);
    view_->setObjectName(QStringLiteral("PreviewBox1"));
    bar_ = new QHBoxLayout;
    bar_->setSpacing(2);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar_);
    lay->addWidget(view_, 1);
    // With no document set, a refresh draws nothing; the dialog never deletes the document.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* pr) {
        if (doc_) printing::print(*doc_, *pr);
    });
    // Opens maximized; the resize gives the size used when the window is restored.
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1000, 760);
}

PrintPreview::~PrintPreview() { delete printer_; }

void PrintPreview::setDocument(PrintDocument* doc) {
    doc_ = doc;
    if (doc_) printing::setUp(*printer_, *doc_);
    view_->updatePreview();
}

int PrintPreview::currentPage() const { return view_->currentPage(); }
int PrintPreview::pageCount() const { return view_->pageCount(); }

// Clamps the page to between 1 and pageCount, 1-based. For example, 0 goes to 1, and 9 of 5 pages
// goes to 5; with no pages the result is still 1.
void PrintPreview::goToPage(int page) { view_->setCurrentPage(std::max(1, std::min(page, pageCount()))); }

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

void PrintPreview::printPages() {
    if (!doc_) return;
    QPrinter printer(QPrinter::HighResolution);
    printing::setUp(printer, *doc_);
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("PrintDialog1"));
    // The dialog offers at least page 1, even for an empty document; print then uses the range
    // chosen.
    dlg.setMinMax(1, std::max(1, doc_->pageCount()));
    if (windows::execModal(&dlg) != QDialog::Accepted) return;
    printing::print(*doc_, printer);
}

void PrintPreview::printerSetup() {
    QPageSetupDialog dlg(printer_, this);
    dlg.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    // Only an accepted setup redraws the preview with the new page settings.
    if (windows::execModal(&dlg) == QDialog::Accepted) view_->updatePreview();
}
