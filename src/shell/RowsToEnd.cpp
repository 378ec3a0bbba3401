/*
 * Reads the rest of a stepwise result before a print or an export. A local event loop lets the
 * list keep reading while a panel counts the rows read, and the loop ends when the list is
 * complete, the stop is confirmed or the read fails.
 */
#include "shell/RowsToEnd.h"

#include <QEventLoop>
#include <QTimer>

#include "core/DataSet.h"
#include "core/RunStop.h"
#include "shell/ProgressPanel.h"
#include "shell/StopQuestion.h"

namespace rowstoend {

namespace {

QString text(Purpose p, int rows) {
    return (p == Purpose::Print ? QStringLiteral("正在读取要打印的资料，已读取 %1 条……") : QStringLiteral("正在读取要导出的资料，已读取 %1 条……"))
        .arg(rows);
}

}  // namespace

bool read(DataSet& rows, QWidget* window, Purpose purpose) {
    // When every row is already read, no panel or question is shown.
    if (rows.isComplete()) return true;
    RunStop stop;
    ProgressPanel panel(window, text(purpose, rows.recordCount()));
    const StopQuestion question(window, stop, purpose == Purpose::Print ? QStringLiteral("是否停止打印？") : QStringLiteral("是否停止导出？"),
                                &panel);
    bool failed = false;
    QEventLoop loop;
    // Runs on each appended step and on each timer tick. It shows the new count and ends the loop
    // once the list is complete or the stop is confirmed.
    const auto look = [&] {
        panel.setText(text(purpose, rows.recordCount()));
        if (rows.isComplete() || stop.confirmed()) loop.quit();
    };
    const QMetaObject::Connection appended = QObject::connect(&rows, &DataSet::rowsAppended, &loop, look);
    const QMetaObject::Connection failure = QObject::connect(&rows, &DataSet::readFailed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    // The answer to the question comes between the list's steps.
    QTimer poll;
    // Polling every 50 ms ends the loop on a confirmed stop even while no step is appended.
    QObject::connect(&poll, &QTimer::timeout, &loop, look);
    poll.start(50);
    loop.exec();
    // Both connections capture locals by reference, so they are dropped before those locals go out
    // of scope.
    QObject::disconnect(appended);
    QObject::disconnect(failure);
    // A confirmed stop gives false even if the last step completed the list.
    return !failed && !stop.confirmed() && rows.isComplete();
}

}  // namespace rowstoend
