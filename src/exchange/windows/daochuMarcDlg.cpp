/*
 * Builds the export dialog's three buttons and runs one export per mode. The records are first
 * written to a temporary file under a progress window. The save dialog comes next, and the
 * temporary file is then copied into the chosen file in chunks of one megabyte. A failure at any
 * stage ends the export with an error message.
 */
#include "exchange/windows/daochuMarcDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Session.h"
#include "exchange/windows/FileChoice.h"
#include "exchange/windows/StepProgress.h"
#include "shell/IoErrors.h"
#include "shell/Messages.h"

TfrmDaochuMarc::TfrmDaochuMarc(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDaochuMarc"));
    setWindowTitle(QStringLiteral("导出数据到Marc"));
    auto* perCopy = dlgkit::button("Button1", QStringLiteral("导出详细数据到MARC"), this, &TfrmDaochuMarc::Button1Click);
    auto* perTitle = dlgkit::button("Button2", QStringLiteral("导出汇总数据到MARC"), this, &TfrmDaochuMarc::Button2Click);
    auto* close = dlgkit::button("Button3", QStringLiteral("关闭"), this, &QDialog::reject);
    for (QPushButton* b : {perCopy, perTitle, close}) b->setMinimumHeight(32);
    auto* note = new QLabel(QStringLiteral("将书籍资料导出为CNMARC格式（ISO 2709）的Marc数据文件："));
    auto* main = new QVBoxLayout(this);
    main->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addWidget(perCopy);
    row->addWidget(perTitle);
    row->addWidget(close);
    main->addLayout(row);
    // The size hint but at least 460 by 110 pixels, fixed so the dialog cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(460, 110)));
}

void TfrmDaochuMarc::Button1Click() { exportAs(marcexport::Mode::PerCopy); }
void TfrmDaochuMarc::Button2Click() { exportAs(marcexport::Mode::PerTitle); }

void TfrmDaochuMarc::exportAs(marcexport::Mode mode) {
    // The records wait in a file of their own until the librarian has chosen where they go.
    QTemporaryFile records;
    if (!records.open()) {
        msg::error(QStringLiteral("临时文件不能创建：%1").arg(ioerrors::fileText(records)), this);
        return;
    }
    marcexport::Outcome o;
    {
        // With 0 steps, the bar's total comes from the first report that gives one. The inner
        // scope closes the progress window before any message or the save dialog appears.
        StepProgress progress(QStringLiteral("系统正在导出数据到MARC......"), QStringLiteral("系统正在导出... "), 0);
        // std::ref passes this progress object itself, so the reports reach the window shown here.
        o = marcexport::exportBooks(app::session().connection(), mode, records, std::ref(progress));
    }
    if (!o.error.isEmpty()) {
        msg::error(o.error, this);
        return;
    }
    const QString target = filechoice::toSave(this, "SaveDialog1", QStringLiteral("*.iso (*.iso)"), QStringLiteral("iso"));
    if (target.isEmpty()) return;
    QSaveFile out(target);
    // Where the file cannot be saved through a temporary copy and a rename, it is written
    // directly.
    out.setDirectWriteFallback(true);
    // seek(0) makes the copy read the records from their start.
    bool written = out.open(QIODevice::WriteOnly) && records.seek(0);
    while (written && !records.atEnd()) {
        const QByteArray chunk = records.read(1 << 20);
        // An empty read before atEnd, or a write shorter than its chunk, stops the copy as a
        // failure.
        written = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    // commit() runs only when every chunk was written.
    if (!written || !out.commit()) {
        msg::error(QStringLiteral("文件【%1】不能写入：%2").arg(target, ioerrors::fileText(out)), this);
        return;
    }
    // Records cut, written with "?" or left out are named under the warning icon.
    if (o.lost()) msg::warn(marcexport::outcomeText(o), this);
    else msg::plain(marcexport::outcomeText(o), this);
}
