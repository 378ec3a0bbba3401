/*
 * Builds the grid print preview and runs it once for a list grid. The constructor fills the button
 * bar: only previous page, next page, stop, printer set-up, print and close are active, and the
 * other captions are added hidden. printGrid wraps the grid in a GridPrintDocument, shows it
 * modally in a new preview held by frmYulan2, then deletes the preview.
 */
#include "shell/windows/yulan2Dlg.h"

#include <QToolButton>
#include <QHBoxLayout>

#include "shell/PrintDocument.h"
#include "shell/Windows.h"

TfrmYulan2* frmYulan2 = nullptr;

TfrmYulan2::TfrmYulan2(QWidget* parent) : PrintPreview(parent) {
    setObjectName(QStringLiteral("frmYulan2"));
    setWindowTitle(QStringLiteral("预览"));
    // Present in the bar but without an action here, as in the report preview's set.
    for (const auto& t : {QStringLiteral("100%"), QStringLiteral("页宽"), QStringLiteral("首页")})
        addButton({}, t)->hide();
    connect(addButton(QStringLiteral("SpeedButton2"), QStringLiteral("上页")), &QToolButton::clicked, this,
            [this] { goToPage(currentPage() - 1); });
    connect(addButton(QStringLiteral("SpeedButton3"), QStringLiteral("下页")), &QToolButton::clicked, this,
            [this] { goToPage(currentPage() + 1); });
    for (const auto& t : {QStringLiteral("末页"), QStringLiteral("保存"), QStringLiteral("查找")}) addButton({}, t)->hide();
    // Stops a print under way; enabled only while one runs.
    QToolButton* stop = addButton(QStringLiteral("SpeedButton6"), QStringLiteral("停止"));
    // The button stays disabled until the view enables it for a print that is running.
    stop->setEnabled(false);
    view()->setStopButton(stop);
    connect(addButton(QStringLiteral("SpeedButton7"), QStringLiteral("设置"), QStringLiteral("设置打印机")), &QToolButton::clicked,
            this, [this] { printerSetup(); });
    connect(addButton(QStringLiteral("SpeedButton8"), QStringLiteral("打印"), QStringLiteral("开始打印")), &QToolButton::clicked,
            this, [this] { printPages(); });
    connect(addButton(QStringLiteral("SpeedButton9"), QStringLiteral("关闭")), &QToolButton::clicked, this, [this] { close(); });
    // The stretch keeps the buttons packed at the left of the bar.
    bar_->addStretch();
    view()->fitToWidth();
}

void printGrid(const ListGrid* grid, const QString& title, QWidget* parent) {
    GridPrintDocument doc(grid, title);
    // The document lives on this stack frame. The preview is deleted before the function returns,
    // so it never outlives the document, and frmYulan2 is non-null only during the modal run.
    frmYulan2 = new TfrmYulan2(parent);
    frmYulan2->setDocument(&doc);
    windows::execModal(frmYulan2);
    delete frmYulan2;
    frmYulan2 = nullptr;
}
