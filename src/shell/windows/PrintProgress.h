#pragma once
// The progress of a long print, or a save of the pages to a file: once the run has taken a
// moment, a panel in the middle of `over` tells the page reached and the pages in all, and the
// program keeps painting between two pages. Meanwhile it takes no other input: a click on the
// panel, Escape, or the stop button given stops the run after the page being drawn.
//
//   PrintProgress progress(view, PrintProgress::Work::Printing);
//   printing::print(doc, printer, progress.pages());
//   if (progress.stopped()) ...

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include "shell/PrintDocument.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QProgressBar;
class QWidget;

class PrintProgress : public QObject {
public:
    enum class Work { Printing, Saving };

    // `stopButton` (may be null) is enabled while the run lasts and stops it when clicked.
    PrintProgress(QWidget* over, Work work, QAbstractButton* stopButton = nullptr);
    ~PrintProgress() override;
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    // What the print or save calls after each page.
    printing::PageProgress pages();
    bool stopped() const { return stopped_; }
    void stop() { stopped_ = true; }
    // The panel once shown (tests).
    QFrame* panel() const { return panel_; }
    // "正在打印第 3 页，共 3608 页……"
    static QString text(Work work, int page, int pages);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool step(int done, int total);
    void showPanel();

    QPointer<QWidget> over_;
    Work work_;
    QPointer<QAbstractButton> stopButton_;
    bool stopButtonWasEnabled_ = false;
    bool stopped_ = false;
    QElapsedTimer sinceTurn_;
    QFrame* panel_ = nullptr;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};
