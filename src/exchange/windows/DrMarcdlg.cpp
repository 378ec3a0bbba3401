/*
 * Builds the MARC import window and drives its three steps. Button1 opens a file and splits it
 * into records in file_. Button4 turns those records into preview_ through the map table. Button5
 * and Button3 import preview_ into setup_.target or into the pre-catalogue. Each step runs on a
 * worker behind a progress window that asks before stopping. The labels also gate the order of
 * steps: preview refuses while the record count reads "0", and import refuses while preview_ has
 * no rows. TfrmDrMarc is the book setup over the map "marc".
 */
#include "exchange/windows/DrMarcdlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/storage/MarcImportStore.h"
#include "exchange/windows/FileChoice.h"
#include "exchange/windows/PreviewList.h"
#include "exchange/windows/WorkerProgress.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {

// Warnings shown when a step is taken before the one it needs.
const QString kNotOpened = QStringLiteral("请先打开Marc数据！");
const QString kNotPreviewed = QStringLiteral("请先预览Marc数据！");

// Made without a parent; adding it to a layout below gives it the window as parent.
QLabel* valueLabel(const char* name, const QString& text) {
    auto* l = ui::named<QLabel>(nullptr, name, text);
    l->setMinimumWidth(60);
    l->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; font-weight: bold; }"));
    return l;
}

}  // namespace

MarcImportWindow::MarcImportWindow(const Setup& setup, QWidget* parent) : FormDialog(parent), setup_(setup) {
    setObjectName(QLatin1String(setup.objectName));
    setWindowTitle(setup.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    preCatalogueButton_ = dlgkit::button("Button3", QStringLiteral("导入Marc数据到预编库"), this, &MarcImportWindow::Button3Click);
    // Shown only when the setup allows it; Button3Click checks the same flag again.
    preCatalogueButton_->setVisible(setup.preCatalogue);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dlgkit::button("Button1", QStringLiteral("打开Marc数据"), this, &MarcImportWindow::Button1Click));
    buttons->addWidget(dlgkit::button("Button4", QStringLiteral("预览Marc数据"), this, &MarcImportWindow::Button4Click));
    buttons->addWidget(dlgkit::button("Button5", QStringLiteral("导入Marc数据到数据库"), this, &MarcImportWindow::Button5Click));
    buttons->addWidget(preCatalogueButton_);
    buttons->addWidget(dlgkit::button("Button2", QStringLiteral("关  闭"), this, &QDialog::reject));
    buttons->addStretch();

    state_ = valueLabel("Label16", QStringLiteral("未打开！"));
    records_ = valueLabel("Label6", QStringLiteral("0"));
    previewed_ = valueLabel("Label7", QStringLiteral("0"));
    price_ = ui::named<QCheckBox>(nullptr, "CheckBox1", setup.priceCaption);
    callNumbers_ = ui::named<QCheckBox>(nullptr, "CheckBox2", setup.sshCaption);
    autoNumbers_ = ui::named<QCheckBox>(nullptr, "CheckBox3", setup.numberCaption);
    // All three options start checked on every new window.
    for (QCheckBox* b : {price_, callNumbers_, autoNumbers_}) b->setChecked(true);
    // Hidden when sshCaption is empty; options() then reports no call numbers whatever the box
    // holds.
    callNumbers_->setVisible(!setup.sshCaption.isEmpty());

    auto* info = new QGroupBox(QStringLiteral("Marc数据打开信息"));
    auto* row = new QHBoxLayout(info);
    row->addWidget(new QLabel(QStringLiteral("状态：")));
    row->addWidget(state_);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("总记录数：")));
    row->addWidget(records_);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("预览记录数：")));
    row->addWidget(previewed_);
    row->addSpacing(24);
    row->addWidget(price_);
    row->addWidget(callNumbers_);
    row->addWidget(autoNumbers_);
    row->addStretch();

    list_ = ui::named<PreviewList>(nullptr, "ListView3");

    auto* main = new QVBoxLayout(this);
    main->addLayout(buttons);
    main->addWidget(info);
    main->addWidget(list_, 1);
    resize(1000, 700);
}

// The book setup: map "marc", target Target::books(), and the pre-catalogue button shown.
TfrmDrMarc::TfrmDrMarc(QWidget* parent)
    : MarcImportWindow({"frmDrMarc", QStringLiteral("导入图书marc数据"), QStringLiteral("marc"), QStringLiteral("导入书籍价格"),
                        QStringLiteral("自动获取种次号"), QStringLiteral("书籍自动编号"), marcimport::Target::books(), true},
                       parent) {}

void MarcImportWindow::FormShow() {
    // Each showing resets the record count to "0", so Button4 asks for a file to be opened again
    // even though file_ still holds the old records.
    records_->setText(QStringLiteral("0"));
    previewed_->setText(QStringLiteral("0"));
    state_->setText(QStringLiteral("未打开！"));
    list_->clearColumns();
    const Connection& c = app::session().connection();
    QVector<marcimportstore::MapRow> map;
    try {
        // Renumbering first makes 导入标识 follow 序号 before the columns are read; if either call
        // fails, the list stays without columns.
        marcimportstore::renumber(c, setup_.mapTable);
        map = marcimportstore::readMap(c, setup_.mapTable);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    QStringList titles;
    QVector<int> widths;
    for (const marcimportstore::MapRow& m : map) {
        titles << m.title;
        widths << m.width;
    }
    // One list column per map row, in 序号 order, with the map's title and pixel width.
    list_->setColumns(titles, widths);
    // The rows of an earlier showing stay, and can still be imported.
    list_->setRows(int(preview_.rows.size()), [this](int r, int col) { return preview_.rows[r].cell(col); });
}

void MarcImportWindow::Button1Click() {
    const QString path = chooser_.choose(this);
    // A cancelled dialog clears the open file, so the window shows nothing as open.
    if (path.isEmpty()) {
        file_.clear();
        records_->setText(QStringLiteral("0"));
        state_->setText(QStringLiteral("打开失败！"));
        return;
    }
    // Read and cut into records on a worker (which lets go of the file open before, too): a
    // large file takes a while.
    RunStop stop;
    const QString error = workerprogress::run<QString>(
        this, {QStringLiteral("系统正在为MARC数据换行......"), QStringLiteral("系统正在为MARC数据换行... "), 0},
        [&](const workerrun::Progress& progress) { return file_.open(path, progress, stop.asker()); }, stop,
        QStringLiteral("是否停止打开Marc数据？"));
    // An error text from the worker or a confirmed stop both leave the window in the failed state.
    if (!error.isEmpty() || stop.confirmed()) {
        records_->setText(QStringLiteral("0"));
        state_->setText(QStringLiteral("打开失败！"));
        // Stopped by the librarian (also as the last records were counted): nothing open,
        // nothing to say.
        if (stop.confirmed()) file_.clear();
        else msg::warn(error, this);
        return;
    }
    records_->setText(QString::number(file_.records()));
    state_->setText(QStringLiteral("打开成功"));
    msg::warn(QStringLiteral("Marc数据打开成功！请点击【预览Marc数据】按钮！"), this);
    // The old preview belonged to the previous file, so it is dropped along with its rows.
    preview_ = {};
    list_->clearRows();
}

void MarcImportWindow::Button4Click() {
    // The gate reads the label, which shows "0" until a file opens successfully.
    if (records_->text() == QStringLiteral("0")) {
        msg::warn(kNotOpened, this);
        return;
    }
    QVector<marcimportstore::MapRow> map;
    try {
        // The map is read again here, so edits made to it since the window was shown take effect.
        map = marcimportstore::readMap(app::session().connection(), setup_.mapTable);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    list_->clearRows();
    // Read on a worker; a stopped preview shows the rows read until then.
    RunStop stop;
    preview_ = workerprogress::run<marcimport::Preview>(
        this, {QStringLiteral("系统正在进行数据分析预览......"), QStringLiteral("系统正在进行数据分析预览... "), file_.records()},
        [&](const workerrun::Progress& progress) { return marcimport::preview(file_, map, progress, stop.asker()); }, stop,
        QStringLiteral("是否停止预览Marc数据？"));
    // After a stop, fewer rows than records are shown, and the count below reflects only those
    // rows.
    list_->setRows(int(preview_.rows.size()), [this](int r, int col) { return preview_.rows[r].cell(col); });
    previewed_->setText(QString::number(preview_.rows.size()));
}

marcimport::Options MarcImportWindow::options() const {
    marcimport::Options o;
    o.price = price_->isChecked();
    // Call numbers are asked for only when the setup has a 种次号 check box and it is checked.
    o.callNumbers = !setup_.sshCaption.isEmpty() && callNumbers_->isChecked();
    o.autoNumbers = autoNumbers_->isChecked();
    o.today = Day::today();
    // The title columns come from the KindColumns setting at the moment of import.
    o.titleColumns = app::settings()->KindColumns;
    return o;
}

void MarcImportWindow::runImport(const marcimport::Target& target, const QString& question, const QString& progressText,
                                 const QString& stepText) {
    // Importing needs preview rows; they may still be left over from an earlier showing.
    if (preview_.rows.isEmpty()) {
        msg::warn(kNotPreviewed, this);
        return;
    }
    if (!msg::ask(question, this)) return;
    const Connection& c = app::session().connection();
    QVector<marcimportstore::MapRow> map;
    try {
        // The map is read again, so the import uses the current map rather than the one used for
        // the preview.
        map = marcimportstore::readMap(c, setup_.mapTable);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    marcimport::Outcome o;
    try {
        const marcimport::Options opts = options();
        RunStop stop;
        // The job is given its own Connection, own, and writes through it instead of through c; a
        // DbError raised by the run lands in the catch below.
        o = workerprogress::run<marcimport::Outcome>(
            this, c, {progressText, stepText, int(preview_.rows.size())},
            [&](const Connection& own, const workerrun::Progress& progress) {
                return marcimport::import(own, target, map, preview_, opts, progress, &stop);
            },
            stop, QStringLiteral("是否停止导入？停止后不会写入任何数据。"));
    } catch (const DbError& e) {
        msg::error(QStringLiteral("导入失败，没有导入任何数据！%1").arg(e.message()), this);
        return;
    }
    switch (o.result) {
    case marcimport::Outcome::Result::Done:
        // Done is shown as information only when nothing was skipped, warned, cut apart or left
        // undecoded; otherwise the same message is shown as a warning.
        if (o.skipped.isEmpty() && o.warnings.isEmpty() && o.cutApart.isEmpty() && o.undecoded.isEmpty()) msg::info(o.message, this);
        else msg::warn(o.message, this);
        break;
    case marcimport::Outcome::Result::Refused: msg::warn(o.message, this); break;
    case marcimport::Outcome::Result::Failed: msg::error(o.message, this); break;
    // Stopped by the librarian, who was told that nothing is written.
    case marcimport::Outcome::Result::Stopped: break;
    }
}

void MarcImportWindow::Button5Click() {
    runImport(setup_.target, QStringLiteral("是否确定导入Marc数据到数据库？"), QStringLiteral("系统正在将Marc数据导入数据库......"),
              QStringLiteral("系统正在将Marc数据导入数据库... "));
}

void MarcImportWindow::Button3Click() {
    // The flag is checked again, so the handler does nothing for a setup without the pre-catalogue
    // button.
    if (!setup_.preCatalogue) return;
    runImport(marcimport::Target::preCatalogue(), QStringLiteral("是否确定导入Marc数据到预编库？"),
              QStringLiteral("系统正在将Marc数据导入预编库......"), QStringLiteral("系统正在将Marc数据导入数据库... "));
}
