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

// The most a repeat's press may come after its release, in the server's milliseconds: the
// server stamps both with the same time; a finger lets a key go and presses it again in some
// 50 ms at the quickest.
constexpr quint32 kRepeatGapMs = 15;

bool isEscape(const QEvent* e) {
    return (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && static_cast<const QKeyEvent*>(e)->key() == Qt::Key_Escape;
}

}  // namespace

bool StopQuestion::EscapeKey::seen(int type, unsigned long time) {
    if (type == lastType_ && time == lastTime_) return true;
    lastType_ = type;
    lastTime_ = time;
    return false;
}

bool StopQuestion::EscapeKey::pressed(const QKeyEvent& key) {
    const unsigned long time = key.timestamp();
    if (time == 0) return !key.isAutoRepeat();
    if (seen(QEvent::KeyPress, time)) return lastDeliberate_;
    const bool repeat = key.isAutoRepeat() || down_ || (released_ && quint32(time - releasedAt_) <= kRepeatGapMs);
    down_ = true;
    lastDeliberate_ = !repeat;
    return lastDeliberate_;
}

void StopQuestion::EscapeKey::released(const QKeyEvent& key) {
    const unsigned long time = key.timestamp();
    if (time == 0 || seen(QEvent::KeyRelease, time)) return;
    // A release flagged as a repeat's is followed by the repeat's press: the key stays down.
    if (key.isAutoRepeat()) return;
    down_ = false;
    released_ = true;
    releasedAt_ = time;
}

void StopQuestion::EscapeKey::questionClosed() {
    if (!down_) return;
    down_ = false;
    released_ = true;
    releasedAt_ = lastTime_;
}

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
    escape_.questionClosed();
    stop_.answer(yes);
}

bool StopQuestion::eventFilter(QObject* watched, QEvent* e) {
    // Every Escape the program gets is looked at, wherever it goes (the window first, then its
    // widgets), so that the key held down is known as one press.
    bool deliberateEscape = false;
    if (isEscape(e)) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::KeyPress) deliberateEscape = escape_.pressed(*key);
        else escape_.released(*key);
    }
    if (asking_) {
        // The question's own box takes its input as any box does, but for the repeats of
        // Escape held down: they neither answer it nor close it.
        if (e->type() == QEvent::KeyPress && isEscape(e) && !deliberateEscape) return true;
        return false;
    }
    if (!windows::isInputEvent(e->type())) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    const bool onProgress = within(progress_, w);
    if (!onProgress && !everyWindow_ && !within(window_, w)) return false;
    if (within(stopButton_, w) && e->type() != QEvent::Close) return false;
    if (e->type() == QEvent::KeyPress) {
        if (deliberateEscape) ask();
    } else if (e->type() == QEvent::MouseButtonPress && onProgress) {
        ask();
    }
    // Taken here: an event left unaccepted would go on to the widget's parents (and ask again
    // there), a close event left accepted would close the window all the same.
    if (e->type() == QEvent::Close) e->ignore();
    else e->accept();
    return true;
}
