#pragma once
// The progress window of one long step of the exchange windows: shown with its text, then
// per report the step's text with the number reached and the bar; hidden and freed at the end
// of the scope.

#include <QString>
#include <functional>

#include "catalogue/windows/DaoChuDlg.h"

class StepProgress {
public:
    // `text` at the start; "`stepText` + n" as records go by; a bar of `steps` steps (the
    // total a report gives replaces it when known). With `onStop`, a click on the window or
    // Escape calls it with the window (see TfrmDaoChu::setStopRequest), from the first showing.
    StepProgress(const QString& text, const QString& stepText, int steps, std::function<void(QWidget* over)> onStop = {})
        : stepText_(stepText), steps_(steps), onStop_(std::move(onStop)) {
        if (onStop_) window_.setStopRequest([this] { requestStop(); });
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
    // What a click on the window or Escape does; nothing without `onStop`.
    void requestStop() {
        if (onStop_) onStop_(&window_);
    }

private:
    TfrmDaoChu window_;
    QString stepText_;
    int steps_;
    std::function<void(QWidget*)> onStop_;
};
