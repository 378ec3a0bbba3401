#pragma once
// A long step of an exchange window run on a worker (exchange/workers/WorkerRun.h) behind the
// progress window: the window stays painted while the worker runs, but takes no clicks, keys
// or closing until the step has ended (the librarian cannot start a second import, or close
// the window under the first). The progress window itself still hides on a click; a step that
// can be stopped asks its question instead, on a click on the progress window or Escape:
//
//     const marcimport::Outcome o = workerprogress::run<marcimport::Outcome>(
//         this, {text, stepText, rows}, [&](const Connection& own, const workerrun::Progress& p) { ... });
//
//     workerrun::Stop stop;
//     const QString error = workerprogress::run<QString>(
//         this, {text, stepText, 100}, [&](const workerrun::Progress& p) { return read(p, stop.asker()); }, &stop, question);

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "exchange/workers/WorkerRun.h"
#include "exchange/windows/StepProgress.h"

namespace workerprogress {

// Keeps user input and closing away from one window while it lives; Escape pressed in it
// calls the escape set, if any.
class BusyWindow : public QObject {
public:
    explicit BusyWindow(QWidget* window);
    ~BusyWindow() override;
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;
    void setEscape(std::function<void()> escape) { escape_ = std::move(escape); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> escape_;
};

// The texts of the progress window: its first text, the text before the number reached, and
// the steps of its bar (0 while not known; a report's total replaces it).
struct Texts {
    QString text;
    QString stepText;
    int steps = 0;
};

// What a click on the progress window or Escape does: asks `question` over the progress
// window, one question at a time, and hands the answer to `stop`. Empty without a stop or a
// question.
std::function<void(QWidget* over)> stopAsker(const QString& question, workerrun::Stop* stop);

// One step on the screen: `window` kept from input, then the progress window shown; with a
// stop, Escape in `window` asks as a click on the progress window does.
class ShownStep {
public:
    ShownStep(QWidget* window, const Texts& texts, workerrun::Stop* stop, const QString& stopQuestion)
        : busy_(window), progress_(texts.text, texts.stepText, texts.steps, stopAsker(stopQuestion, stop)) {
        busy_.setEscape([this] { progress_.requestStop(); });
    }
    StepProgress& progress() { return progress_; }

private:
    BusyWindow busy_;
    StepProgress progress_;
};

// Runs `work` on a worker with a connection of its own to the session's database, the
// progress window showing its reports and `window` kept from input meanwhile. With `stop` and
// its question the librarian may stop the step (是 stops it); the work asks stop->requested().
template <class Result>
Result run(QWidget* window, const Connection& c, const Texts& texts,
           const std::function<Result(const Connection&, const workerrun::Progress&)>& work, workerrun::Stop* stop = nullptr,
           const QString& stopQuestion = {}) {
    ShownStep shown(window, texts, stop, stopQuestion);
    return workerrun::run<Result>(c, work, std::ref(shown.progress()));
}

// The same without the database: reading a file.
template <class Result>
Result run(QWidget* window, const Texts& texts, const std::function<Result(const workerrun::Progress&)>& work,
           workerrun::Stop* stop = nullptr, const QString& stopQuestion = {}) {
    ShownStep shown(window, texts, stop, stopQuestion);
    return workerrun::run<Result>(work, std::ref(shown.progress()));
}

}  // namespace workerprogress
