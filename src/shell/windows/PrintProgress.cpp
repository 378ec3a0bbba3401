#include "shell/windows/PrintProgress.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
// How long the pages are drawn between two turns of the event loop: the panel shows from the
// first turn on, so a print of a few pages never shows it.
constexpr qint64 kTurnMs = 30;
}  // namespace

PrintProgress::PrintProgress(QWidget* over, Work work, QAbstractButton* stopButton)
    : over_(over), work_(work), question_(nullptr, stop_, question(work)) {
    question_.setStopButton(stopButton);
    sinceTurn_.start();
}

QString PrintProgress::text(Work work, int page, int pages) {
    return (work == Work::Printing ? QStringLiteral("正在打印第 %1 页，共 %2 页……") : QStringLiteral("正在保存第 %1 页，共 %2 页……"))
        .arg(page)
        .arg(pages);
}

QString PrintProgress::question(Work work) {
    return work == Work::Printing ? QStringLiteral("是否停止打印？") : QStringLiteral("是否停止保存？");
}

printing::PageProgress PrintProgress::pages() {
    return [this](int done, int total) { return step(done, total); };
}

bool PrintProgress::step(int done, int total) {
    if (stop_.requested()) return false;
    if (sinceTurn_.elapsed() < kTurnMs) return true;
    if (!panel_ && over_) {
        panel_ = std::make_unique<ProgressPanel>(over_, text(work_, done, total));
        question_.setProgress(panel_.get());
    }
    if (panel_) {
        panel_->setText(text(work_, done, total));
        panel_->setProgress(done, total);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceTurn_.start();
    return !stop_.requested();
}
