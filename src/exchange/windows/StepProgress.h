#pragma once
// The progress window of one long step of the exchange windows: shown with its text, then
// per report the step's text with the number reached and the bar; hidden and freed at the end
// of the scope.

#include <QString>

#include "catalogue/windows/DaoChuDlg.h"
#include "shell/StopQuestion.h"

class StepProgress {
public:
    // How the window is painted: from within its calls (the step runs on the window's thread),
    // or by the caller's event loop, which keeps turning while a worker runs the step.
    enum class Painting { Now, ByEventLoop };

    // `text` at the start; "`stepText` + n" as records go by; a bar of `steps` steps (the
    // total a report gives replaces it when known). With `question`, a click on the window asks
    // it from the first showing on.
    StepProgress(const QString& text, const QString& stepText, int steps, Painting painting = Painting::Now,
                 StopQuestion* question = nullptr)
        : stepText_(stepText), steps_(steps) {
        if (painting == Painting::ByEventLoop) window_.paintByEventLoop();
        if (question) question->setProgress(&window_);
        window_.start(text, steps);
    }
    void operator()(int done, int total) {
        if (total > 0 && total != steps_) window_.setSteps(steps_ = total);
        // The bar before the text: painting the text lets the next report in (from a worker),
        // and a bar moved only after it would stand at 0 while the number rises.
        window_.setPosition(done);
        window_.setText(stepText_ + QString::number(done));
    }
    // The bar full, as at the end of the step.
    void finish() { window_.setPosition(steps_); }

private:
    TfrmDaoChu window_;
    QString stepText_;
    int steps_;
};
