#pragma once
// A panel in the middle of a window telling how a long run of that window goes (a print, a
// typed statement, the rows read before a print): a text, a bar (a running one while the total
// is not known) and "单击这里或按Esc键停止". Shown while it lives; the run's StopQuestion takes
// the click on it. Painted by the event loop, which the run keeps turning.

#include <QFrame>

class QLabel;
class QProgressBar;

class ProgressPanel : public QFrame {
public:
    ProgressPanel(QWidget* over, const QString& text);

    void setText(const QString& text);
    // The bar at `done` of `total` (a running bar while `total` is 0).
    void setProgress(int done, int total);

private:
    QLabel* label_;      // Label1
    QProgressBar* bar_;  // pb
};
