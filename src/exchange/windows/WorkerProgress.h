#pragma once
// A long step of an exchange window run on a worker (shell/workers/WorkerRun.h) behind the
// progress window: the window stays painted while the worker runs, but takes no clicks, keys
// or closing until the step has ended (the librarian cannot start a second import, or close
// the window under the first). A click on the progress window or one press of Escape asks
// the step's question once (shell/StopQuestion.h); 是 stops it:
//
//     RunStop stop;
//     const marcimport::Outcome o = workerprogress::run<marcimport::Outcome>(
//         this, c, {text, stepText, rows}, [&](const Connection& own, const workerrun::Progress& p) { ... }, stop, question);
//
//     const QString error = workerprogress::run<QString>(
//         this, {text, stepText, 100}, [&](const workerrun::Progress& p) { return read(p, stop.asker()); }, stop, question);

#include <QWidget>

#include "core/RunStop.h"
#include "exchange/windows/StepProgress.h"
#include "shell/StopQuestion.h"
#include "shell/workers/WorkerRun.h"

namespace workerprogress {

// The texts of the progress window: its first text, the text before the number reached, and
// the steps of its bar (0 while not known; a report's total replaces it).
struct Texts {
    QString text;
    QString stepText;
    int steps = 0;
};

// One step on the screen: `window` kept from input, the progress window shown (painted
// without holding input back), a click on it or Escape asking `question`.
class ShownStep {
public:
    ShownStep(QWidget* window, const Texts& texts, RunStop& stop, const QString& question)
        : question_(window, stop, question),
          progress_(texts.text, texts.stepText, texts.steps, StepProgress::Painting::ByEventLoop, &question_) {}
    StepProgress& progress() { return progress_; }

private:
    StopQuestion question_;
    StepProgress progress_;
};

// Runs `work` on a worker with a connection of its own to the session's database, the
// progress window showing its reports and `window` kept from input meanwhile; the work asks
// `stop` as it goes. When the work has returned, the worker takes the run's last look (a
// question open then is answered first; none is asked after it): a caller that finds
// stop.confirmed() keeps nothing of the result.
template <class Result>
Result run(QWidget* window, const Connection& c, const Texts& texts,
           const std::function<Result(const Connection&, const workerrun::Progress&)>& work, RunStop& stop,
           const QString& question) {
    ShownStep shown(window, texts, stop, question);
    return workerrun::run<Result>(
        c,
        [&](const Connection& own, const workerrun::Progress& p) {
            Result r = work(own, p);
            stop.lastLook();
            return r;
        },
        std::ref(shown.progress()));
}

// The same without the database: reading a file.
template <class Result>
Result run(QWidget* window, const Texts& texts, const std::function<Result(const workerrun::Progress&)>& work, RunStop& stop,
           const QString& question) {
    ShownStep shown(window, texts, stop, question);
    return workerrun::run<Result>(
        [&](const workerrun::Progress& p) {
            Result r = work(p);
            stop.lastLook();
            return r;
        },
        std::ref(shown.progress()));
}

}  // namespace workerprogress
