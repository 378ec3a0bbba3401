#include "shell/windows/PrintPreview.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/PrintDocument.h"
#include "shell/Windows.h"

QPrinter* PageView::newPrinter() { return new QPrinter(QPrinter::HighResolution); }

PageView::PageView(QWidget* parent, QPrinter* printer) : QPrintPreviewWidget(printer, parent), printer_(printer) {
    setObjectName(QStringLiteral("frPreview1"));
    // The vertical scroll bar stays. A bar that came only when the pages overflowed narrowed
    // the view, the pages fitted to its width shrank until they no longer overflowed, the bar
    // went, the pages grew again: at some window sizes this never ended and the window
    // answered nothing else.
    if (auto* pages = findChild<QGraphicsView*>()) pages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* pr) {
        if (doc_) printing::print(*doc_, *pr);
    });
}

PageView::~PageView() { delete printer_; }

void PageView::setDocument(PrintDocument* doc) {
    doc_ = doc;
    if (doc_) printing::setUp(*printer_, *doc_);
    updatePreview();
}

void PageView::goToPage(int page) { setCurrentPage(std::max(1, std::min(page, pageCount()))); }

void PageView::printerSetup() {
    QPageSetupDialog dlg(printer_, this);
    dlg.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    if (windows::execModal(&dlg) == QDialog::Accepted) updatePreview();
}

bool PageView::printWithDialog() { return doc_ && printing::printWithDialog(*doc_, this, printer_); }

namespace printing {
bool printWithDialog(PrintDocument& doc, QWidget* parent, QPrinter* printer) {
    QPrinter own(QPrinter::HighResolution);
    if (!printer) {
        setUp(own, doc);
        printer = &own;
    }
    QPrintDialog dlg(printer, parent);
    dlg.setObjectName(QStringLiteral("PrintDialog1"));
    dlg.setMinMax(1, std::max(1, doc.pageCount()));
    if (windows::execModal(&dlg) != QDialog::Accepted) return false;
    print(doc, *printer);
    return true;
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
