#pragma once
// The one way a long run is stopped (an import, the opening or preview of a file, a typed
// statement, a print, the rows read before a print): while it lives, the window the run belongs
// to takes no click, key or closing, and a click on the progress shown or ONE press of Escape
// asks the question once, within the next turn of the event loop. 是 stops the run (its work
// sees RunStop::requested() and ends, keeping nothing), 否 lets it go on. While the question
// is open, or once the run was stopped or past its last look (RunStop::lastLook), a click or a
// key asks nothing more.
//
// Escape held down is one press: it asks once, and the key's repeats, whichever window they
// reach, neither ask again nor answer the question (a box closes on Escape); the question
// stays until the librarian answers it, with a click on 是 or 否 or a fresh press of Escape
// (否) after letting the key go.
//
//     RunStop stop;
//     StopQuestion question(this, stop, QStringLiteral("是否停止导入？停止后不会写入任何数据。"), progressWindow);
//     ... the run, looking at stop.requested() ...
//
// A run on a worker (shell/workers/WorkerRun.h) names its window: the program's other windows
// stay usable. A run on the window's thread itself (a print) names none: every window of the
// program is kept from input, since anything started in between would run inside the run.

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/RunStop.h"

class QAbstractButton;
class QKeyEvent;
class QWidget;

class StopQuestion : public QObject {
public:
    // `window`: the window kept from input (null: every window). `progress`: the window or panel
    // a click on which asks (may be given later).
    StopQuestion(QWidget* window, RunStop& stop, const QString& question, QWidget* progress = nullptr);
    ~StopQuestion() override;
    StopQuestion(const StopQuestion&) = delete;
    StopQuestion& operator=(const StopQuestion&) = delete;

    void setProgress(QWidget* progress) { progress_ = progress; }
    // A stop button: enabled while the run lasts (as it was afterwards), a click on it asks.
    void setStopButton(QAbstractButton* button);
    // What a click or Escape does: the question, once, unless one is open or nothing is left to
    // stop.
    void ask();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Tells a deliberate press of Escape from the repeats of the key held down. The X server
    // repeats a held key as a release and a press stamped with the same server time (or, for
    // a client that asked for it, as presses alone); Qt flags a repeat only when both of a
    // pair are already in its queue together, so on a busy machine, or when the pair reaches
    // another window than the one before (the box, then the run's window), a repeat comes
    // unflagged. Judged by the server's time stamps, which the load of the machine does not
    // move. An event without a time stamp (made in the program) is judged by its flag alone.
    class EscapeKey {
    public:
        // True for a deliberate press; false for a repeat of the key held down.
        bool pressed(const QKeyEvent& key);
        void released(const QKeyEvent& key);
        // The question's box closed. A press of Escape that answered it is let go into the box,
        // gone by the time the release comes: the key is taken as let go then, so that the
        // next press asks again.
        void questionClosed();

    private:
        // The same event again, on its way from the window to the widget with the focus and on
        // to the widget's parents.
        bool seen(int type, unsigned long time);
        bool down_ = false;               // pressed, no release since
        bool released_ = false;           // a release since the first press looked at
        unsigned long releasedAt_ = 0;    // its server time
        int lastType_ = 0;                // the last event looked at
        unsigned long lastTime_ = 0;
        bool lastDeliberate_ = false;
    };

    QPointer<QWidget> window_;
    bool everyWindow_;
    RunStop& stop_;
    QString question_;
    QPointer<QWidget> progress_;
    QPointer<QAbstractButton> stopButton_;
    bool stopButtonWasEnabled_ = false;
    bool asking_ = false;
    EscapeKey escape_;
};
