#pragma once
// The progress of a long print, or a save of the pages to a file: once the run has taken a
// moment, a panel in the middle of `over` (ProgressPanel) tells the page reached and the pages
// in all, and the program keeps painting between two pages. Meanwhile it takes no other input:
// a click on the panel, Escape, or the stop button given asks once whether to stop
// (StopQuestion); 是 stops the run after the page being drawn.
//
//   PrintProgress progress(view, PrintProgress::Work::Printing);
//   printing::print(doc, printer, progress.pages());
//   if (progress.stopped()) ...

#include <QElapsedTimer>
#include <QPointer>
#include <memory>

#include "core/RunStop.h"
#include "shell/PrintDocument.h"
#include "shell/ProgressPanel.h"
#include "shell/StopQuestion.h"

class QAbstractButton;
class QWidget;

class PrintProgress {
public:
    enum class Work { Printing, Saving };

    // `stopButton` (may be null) is enabled while the run lasts and asks when clicked.
    PrintProgress(QWidget* over, Work work, QAbstractButton* stopButton = nullptr);
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    // What the print or save calls after each page.
    printing::PageProgress pages();
    bool stopped() const { return stop_.confirmed(); }
    // "正在打印第 3 页，共 3608 页……"
    static QString text(Work work, int page, int pages);
    // "是否停止打印？"
    static QString question(Work work);

private:
    bool step(int done, int total);

    QPointer<QWidget> over_;
    Work work_;
    RunStop stop_;
    // Every window: the pages are drawn on the window's thread, so anything started in
    // between would run inside the print.
    StopQuestion question_;
    QElapsedTimer sinceTurn_;
    std::unique_ptr<ProgressPanel> panel_;
};
