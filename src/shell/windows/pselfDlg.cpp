/*
 * Generates custom barcode labels into the barcode table, shows them in a grid, and passes them to
 * the report designer, the print preview or an Excel export. The grid is bound to labels_, so
 * every reopen reloads the table into it. Showing the dialog, generating and clearing all end with
 * reopen. Generating first checks the seven edit fields through checkFreeBarcodes, then appends
 * rows through barcodestore while a progress dialog runs. Database errors are shown as messages
 * and never leave the dialog's handlers.
 */
#include "shell/windows/pselfDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/rules/FreeBarcodes.h"
#include "core/storage/BarcodeStore.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/windows/ReportDesigner.h"
#include "shell/windows/yulandlg.h"

TfrmpSelf::TfrmpSelf(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmpSelf"));
    setWindowTitle(QStringLiteral("自定义条码打印"));
    labels_ = new DataSet(this);
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(labels_);

    width = ui::named<QLineEdit>(nullptr, "Edit6");
    start = ui::named<QLineEdit>(nullptr, "Edit1");
    prefix = ui::named<QLineEdit>(nullptr, "Edit2");
    suffix = ui::named<QLineEdit>(nullptr, "Edit7");
    above = ui::named<QLineEdit>(nullptr, "Edit3");
    below = ui::named<QLineEdit>(nullptr, "Edit4");
    count = ui::named<QLineEdit>(nullptr, "Edit5");

    auto* box = new QGroupBox(QStringLiteral("条码设置"));
    auto* form = new QGridLayout(box);
    // The order of these pairs is the row order of the form: each caption goes in column 0 and its
    // edit in column 1.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"条码宽度", width}, {"起始数值", start}, {"前置字符", prefix}, {"后置字符", suffix},
        {"上方标题", above}, {"下方描述", below}, {"产生数量", count},
    };
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(caption)), r, 0);
        form->addWidget(edit, r, 1);
        ++r;
    }
    // An empty stretching row after the last field keeps the fields packed at the top of the group
    // box.
    form->setRowStretch(r, 1);

    auto* buttons = dlgkit::buttonRow({
        dlgkit::button("BitBtn1", QStringLiteral("立即产生"), this, &TfrmpSelf::BitBtn1Click),
        dlgkit::button("BitBtn2", QStringLiteral("打印设计"), this, &TfrmpSelf::BitBtn2Click),
        dlgkit::button("BitBtn3", QStringLiteral("打印条码"), this, &TfrmpSelf::BitBtn3Click),
        dlgkit::button("BitBtn4", QStringLiteral("清空数据"), this, &TfrmpSelf::BitBtn4Click),
        dlgkit::button("BitBtn5", QStringLiteral("导出数据"), this, &TfrmpSelf::BitBtn5Click),
        dlgkit::button("BitBtn6", QStringLiteral("关闭"), this, &QDialog::reject),
    });
    auto* body = new QHBoxLayout;
    body->addWidget(box);
    body->addWidget(grid_, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(buttons);
    resize(760, 460);
}

// Takes the session's current connection at every call and limits the grid to three columns; on a
// DbError the message is shown and the grid keeps its previous contents.
void TfrmpSelf::reopen() {
    try {
        labels_->setConnection(&app::session().connection());
        labels_->openTable(QStringLiteral("barcode"), {}, {}, QStringLiteral("[条形码]"));
        grid_->setColumns({QStringLiteral("条形码"), QStringLiteral("上方标题"), QStringLiteral("下方描述")});
        grid_->setFieldWidth(QStringLiteral("条形码"), 140);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmpSelf::FormShow() { reopen(); }

void TfrmpSelf::BitBtn1Click() {
    const FreeBarcodeCheck check = checkFreeBarcodes(
        {width->text(), start->text(), prefix->text(), suffix->text(), above->text(), below->text(), count->text()});
    if (!check.ok()) {
        msg::warn(check.message, this);
        using Field = FreeBarcodeCheck::Field;
        // Only a failing width or start field gets its own focus; every other failing field sends
        // the focus to the count edit.
        QLineEdit* at = check.field == Field::Width ? width : check.field == Field::Start ? start : count;
        at->setFocus();
        return;
    }
    const FreeBarcodeRun& run = check.run;
    // A check that passes with a count of zero writes nothing and skips the reopen below.
    if (run.count <= 0) return;
    const Connection& c = app::session().connection();
    try {
        // Declining the question returns from inside the try, so the grid is not reloaded either.
        if (barcodestore::count(c) > 0 && !msg::ask(QStringLiteral("数据库中有数据，是否继续产生条形码？"), this)) return;
        // A long run shows how far it has come and keeps the window painted.
        QProgressDialog progress(QStringLiteral("正在产生条形码，请稍候……"), QString(), 0, run.count, this);
        progress.setWindowTitle(QStringLiteral("自定义条码打印"));
        progress.setWindowModality(Qt::WindowModal);
        // The empty cancel text gives the dialog no cancel button, and it appears only when the
        // run lasts longer than 300 ms.
        progress.setMinimumDuration(300);
        barcodestore::append(c, run, [&progress](int written) { progress.setValue(written); });
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // Also runs after a DbError, so the grid shows whatever rows were appended before the failure.
    reopen();
}

void TfrmpSelf::BitBtn2Click() {
    // Design and print both use the report named zdy, fed with the rows of labels_.
    const report::DataSetRows rows(labels_);
    designReport(QStringLiteral("zdy"), &rows, this);
}

void TfrmpSelf::BitBtn3Click() {
    const report::DataSetRows rows(labels_);
    previewReportFile(QStringLiteral("zdy"), &rows, {}, this);
}

void TfrmpSelf::BitBtn4Click() {
    try {
        barcodestore::clear(app::session().connection());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        // After a failed clear the grid is not reloaded and no completion message appears.
        return;
    }
    reopen();
    msg::info(QStringLiteral("数据清空完毕！"), this);
}

// Exports the grid as it is shown, that is, with its three columns only.
void TfrmpSelf::BitBtn5Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
