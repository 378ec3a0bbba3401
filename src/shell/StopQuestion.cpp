#include "shell/StopQuestion.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "shell/Messages.h"
#include "shell/Windows.h"

namespace {

bool within(const QWidget* outer, const QWidget* w) { return outer && (w == outer || outer->isAncestorOf(w)); }

}  // namespace

StopQuestion::StopQuestion(QWidget* window, RunStop& stop, const QString& question, QWidget* progress)
    : window_(window), everyWindow_(window == nullptr), stop_(stop), question_(question), progress_(progress) {
    QCoreApplication::instance()->installEventFilter(this);
}

StopQuestion::~StopQuestion() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (stopButton_) stopButton_->setEnabled(stopButtonWasEnabled_);
}

void StopQuestion::setStopButton(QAbstractButton* button) {
    stopButton_ = button;
    if (!button) return;
    stopButtonWasEnabled_ = button->isEnabled();
    button->setEnabled(true);
    connect(button, &QAbstractButton::clicked, this, [this] { ask(); });
}

void StopQuestion::ask() {
    if (asking_ || !stop_.asking()) return;
    asking_ = true;
    const bool yes = msg::ask(question_, progress_ ? progress_.data() : window_.data());
    asking_ = false;
    stop_.answer(yes);
}

bool StopQuestion::eventFilter(QObject* watched, QEvent* e) {
    // The question's own box takes its input as any box does.
    if (asking_ || !windows::isInputEvent(e->type())) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    const bool onProgress = within(progress_, w);
    if (!onProgress && !everyWindow_ && !within(window_, w)) return false;
    if (within(stopButton_, w) && e->type() != QEvent::Close) return false;
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) ask();
    } else if (e->type() == QEvent::MouseButtonPress && onProgress) {
        ask();
    }
    // Taken here: an event left unaccepted would go on to the widget's parents (and ask again
    // there), a close event left accepted would close the window all the same.
    if (e->type() == QEvent::Close) e->ignore();
    else e->accept();
    return true;
}
