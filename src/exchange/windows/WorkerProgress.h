#pragma once
// A long step of an exchange window run on a worker (exchange/workers/WorkerRun.h) behind the
// progress window: the window stays painted while the worker runs, but takes no clicks, keys
// or closing until the step has ended (the librarian cannot start a second import, or close
// the window under the first). The progress window itself still hides on a click.
//
//     const marcimport::Outcome o = workerprogress::run<marcimport::Outcome>(
//         this, {text, stepText, rows}, [&](const Connection& own, const workerrun::Progress& p) { ... });

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "exchange/workers/WorkerRun.h"
#include "exchange/windows/StepProgress.h"

namespace workerprogress {

// Keeps user input and closing away from one window while it lives.
class BusyWindow : public QObject {
public:
    explicit BusyWindow(QWidget* window);
    ~BusyWindow() override;
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> window_;
};

// The texts of the progress window: its first text, the text before the number reached, and
// the steps of its bar (0 while not known; a report's total replaces it).
struct Texts {
    QString text;
    QString stepText;
    int steps = 0;
};

// Runs `work` on a worker with a connection of its own to the session's database, the
// progress window showing its reports and `window` kept from input meanwhile.
template <class Result>
Result run(QWidget* window, const Connection& c, const Texts& texts,
           const std::function<Result(const Connection&, const workerrun::Progress&)>& work) {
    BusyWindow busy(window);
    StepProgress progress(texts.text, texts.stepText, texts.steps);
    return workerrun::run<Result>(c, work, std::ref(progress));
}

// The same without the database: reading a file.
template <class Result>
Result run(QWidget* window, const Texts& texts, const std::function<Result(const workerrun::Progress&)>& work) {
    BusyWindow busy(window);
    StepProgress progress(texts.text, texts.stepText, texts.steps);
    return workerrun::run<Result>(work, std::ref(progress));
}

}  // namespace workerprogress
