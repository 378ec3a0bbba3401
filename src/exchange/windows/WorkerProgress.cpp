#include "exchange/windows/WorkerProgress.h"

#include <QCoreApplication>
#include <QEvent>

namespace workerprogress {

BusyWindow::BusyWindow(QWidget* window) : window_(window) {
    if (window_) QCoreApplication::instance()->installEventFilter(this);
}

BusyWindow::~BusyWindow() {
    if (window_) QCoreApplication::instance()->removeEventFilter(this);
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !window_ || (w != window_ && !window_->isAncestorOf(w))) return false;
        // A close event left accepted would close the window all the same.
        e->ignore();
        return true;
    }
    default: return false;
    }
}

}  // namespace workerprogress
