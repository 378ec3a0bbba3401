#include "shell/windows/PrintProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "shell/Windows.h"

namespace {
// How long the pages are drawn between two turns of the event loop: the panel shows from the
// first turn on, so a print of a few pages never shows it.
constexpr qint64 kTurnMs = 30;
}  // namespace

PrintProgress::PrintProgress(QWidget* over, Work work, QAbstractButton* stopButton)
    : over_(over), work_(work), stopButton_(stopButton) {
    if (stopButton_) {
        stopButtonWasEnabled_ = stopButton_->isEnabled();
        stopButton_->setEnabled(true);
        connect(stopButton_, &QAbstractButton::clicked, this, [this] { stop(); });
    }
    QCoreApplication::instance()->installEventFilter(this);
    sinceTurn_.start();
}

PrintProgress::~PrintProgress() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (stopButton_) stopButton_->setEnabled(stopButtonWasEnabled_);
    delete panel_;
}

QString PrintProgress::text(Work work, int page, int pages) {
    return (work == Work::Printing ? QStringLiteral("正在打印第 %1 页，共 %2 页……") : QStringLiteral("正在保存第 %1 页，共 %2 页……"))
        .arg(page)
        .arg(pages);
}

printing::PageProgress PrintProgress::pages() {
    return [this](int done, int total) { return step(done, total); };
}

bool PrintProgress::step(int done, int total) {
    if (stopped_) return false;
    if (sinceTurn_.elapsed() < kTurnMs) return true;
    if (!panel_) showPanel();
    if (label_) {
        label_->setText(text(work_, done, total));
        bar_->setRange(0, total);
        bar_->setValue(done);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceTurn_.start();
    return !stopped_;
}

void PrintProgress::showPanel() {
    if (!over_) return;
    panel_ = new QFrame(over_);
    panel_->setObjectName(QStringLiteral("PrintProgress"));
    panel_->setFrameShape(QFrame::Box);
    panel_->setAutoFillBackground(true);
    panel_->setCursor(Qt::PointingHandCursor);
    label_ = new QLabel(panel_);
    label_->setObjectName(QStringLiteral("Label1"));
    bar_ = new QProgressBar(panel_);
    bar_->setObjectName(QStringLiteral("pb"));
    bar_->setTextVisible(false);
    auto* hint = new QLabel(QStringLiteral("单击这里或按Esc键停止"), panel_);
    auto* lay = new QVBoxLayout(panel_);
    lay->setContentsMargins(16, 12, 16, 12);
    lay->addWidget(label_);
    lay->addWidget(bar_);
    lay->addWidget(hint);
    label_->setText(text(work_, 0, 0));
    const QSize size(std::min(360, over_->width()), panel_->sizeHint().height());
    panel_->setGeometry(QRect(QPoint((over_->width() - size.width()) / 2, (over_->height() - size.height()) / 2), size));
    panel_->show();
    panel_->raise();
}

bool PrintProgress::eventFilter(QObject* watched, QEvent* e) {
    if (!windows::isInputEvent(e->type())) return false;
    if (e->type() == QEvent::Shortcut) {
        // A shortcut's action (a menu's, a button's) waits too.
        e->ignore();
        return true;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (stopButton_ && (w == stopButton_ || stopButton_->isAncestorOf(w)) && e->type() != QEvent::Close) return false;
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) stop();
    if (e->type() == QEvent::MouseButtonPress && panel_ && (w == panel_ || panel_->isAncestorOf(w))) stop();
    // Nothing else happens until the run has ended: no second print, no window closed
    // under the pages being drawn. A close event left accepted would close all the same.
    e->ignore();
    return true;
}
