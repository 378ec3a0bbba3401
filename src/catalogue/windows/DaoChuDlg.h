#pragma once
// The progress window of long operations (imports, exports, batch commands, statistics).
// Each caller creates its own, shows it with the work's text and number of steps, moves the
// bar after each step and frees it at the end:
//
//     TfrmDaoChu progress;
//     progress.start(QStringLiteral("系统正在执行操作,请稍后......"), rows.size());
//     for (int i = 0; i < rows.size(); ++i) { work(rows[i]); progress.setPosition(i + 1); }
//
// A click on the window hides it; the caller's work goes on. A caller whose work can be
// stopped takes the click and Escape with a StopQuestion (shell/StopQuestion.h).

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmDaoChu : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDaoChu(QWidget* parent = nullptr);

    // Shows the window (modeless, centred, on top; over a modal window open meanwhile, which
    // does not block its clicks) with `text` and a bar of `steps` steps at 0; the window is
    // painted before this returns, so the text shows before the work starts.
    void start(const QString& text, int steps);
    // Replaces the text and paints it at once.
    void setText(const QString& text);
    // The bar's number of steps; the position goes back to 0.
    void setSteps(int steps);
    // The bar after step `step`; painted at once.
    void setPosition(int step);
    // A window saying only its text shows no bar.
    void hideBar();
    // The caller's event loop keeps turning while the window shows (the work runs on a
    // worker): from the next call on the window is painted in these calls without a turn of the
    // event loop that holds input back, so no key or click waits behind it.
    void paintByEventLoop() { byEventLoop_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void paintNow();

    QElapsedTimer sincePaint_;
    bool byEventLoop_ = false;
    QLabel* text_;         // Label1
    QProgressBar* bar_;    // pb, along the bottom edge
    QLabel* icon_;         // Image1, at the left
    QLabel* background_;   // Image2; a click hides the window
};
