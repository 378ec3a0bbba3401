#include "exchange/windows/WorkerProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "shell/Messages.h"
#include "shell/Windows.h"

namespace workerprogress {

std::function<void(QWidget*)> stopAsker(const QString& question, workerrun::Stop* stop) {
    if (!stop || question.isEmpty()) return {};
    return [question, stop](QWidget* over) {
        // The work waits for the answer at its next look, so nothing is kept behind the question.
        if (stop->asking()) stop->answer(msg::ask(question, over));
    };
}

BusyWindow::BusyWindow(QWidget* window) : window_(window) {
    if (window_) QCoreApplication::instance()->installEventFilter(this);
}

BusyWindow::~BusyWindow() {
    if (window_) QCoreApplication::instance()->removeEventFilter(this);
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* e) {
    if (!windows::isInputEvent(e->type())) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !window_ || (w != window_ && !window_->isAncestorOf(w))) return false;
    if (escape_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) escape_();
    // A close event left accepted would close the window all the same.
    e->ignore();
    return true;
}

}  // namespace workerprogress
