/*
 * The Excel import window. Opening a workbook reads it on a worker and lists its column titles.
 * Choosing a table lists that table's columns, previewing reads the sheet's rows into the preview
 * list, and importing copies them into the chosen table on a worker. Each long step runs under a
 * progress window with its own stop question. workbook_ is used by all three steps and is reset
 * each time the window is shown.
 */
#include "exchange/windows/drDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Session.h"
#include "exchange/windows/FileChoice.h"
#include "exchange/windows/PreviewList.h"
#include "exchange/windows/WorkerProgress.h"
#include "exchange/workers/ReadAhead.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {

// Separates the cells of one preview row in rows_.
const QChar kCellMark(0x1F);
const QString kNoWorkbook = QStringLiteral("请先打开Excel文件！");
const QString kWarning = QStringLiteral("警告");

// Memos show one name per line, unwrapped and read-only.
QPlainTextEdit* memo(const char* name) {
    auto* m = ui::named<QPlainTextEdit>(nullptr, name);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

}  // namespace

TfrmDr::TfrmDr(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDr"));
    setWindowTitle(QStringLiteral("数据导入"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    path_ = ui::named<QLineEdit>(nullptr, "Edit1");
    path_->setReadOnly(true);
    table_ = ui::named<QComboBox>(nullptr, "ComboBox1");
    table_->addItems(excelimport::targetTables());
    table_->setMinimumWidth(160);
    // activated is emitted only on a user's choice, not on setCurrentIndex, so FormShow's reset
    // does not fill Memo2.
    connect(table_, &QComboBox::activated, this, &TfrmDr::ComboBox1Click);

    auto* source = new QGroupBox;
    auto* grid = new QGridLayout(source);
    grid->addWidget(new QLabel(QStringLiteral("要打开的Excel源文件：")), 0, 0);
    grid->addWidget(path_, 0, 1);
    grid->addWidget(dlgkit::button("Button1", QStringLiteral("打开Excel文件"), this, &TfrmDr::Button1Click), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("要导入的数据库表：")), 1, 0);
    grid->addWidget(table_, 1, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dlgkit::button("BitBtn4", QStringLiteral("预览Excel数据"), this, &TfrmDr::BitBtn4Click));
    buttons->addWidget(dlgkit::button("BitBtn1", QStringLiteral("导入到数据库"), this, &TfrmDr::BitBtn1Click));
    buttons->addWidget(dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject));
    grid->addLayout(buttons, 1, 2);
    grid->setColumnStretch(1, 1);

    titles_ = memo("Memo1");
    columns_ = memo("Memo2");
    auto* names = new QHBoxLayout;
    // Two group boxes, each 180 pixels wide, for the workbook's titles and the table's column
    // names; the preview list takes the remaining width.
    for (auto [title, box] : {std::pair{QStringLiteral("打开的Excel文件列名"), titles_},
                              std::pair{QStringLiteral("要导入的数据表字段名"), columns_}}) {
        auto* g = new QGroupBox(title);
        auto* l = new QVBoxLayout(g);
        l->addWidget(box);
        g->setFixedWidth(180);
        names->addWidget(g);
    }
    list_ = ui::named<PreviewList>(nullptr, "ListView1");
    names->addWidget(list_, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(source);
    main->addLayout(names, 1);
    resize(1000, 700);
}

// Each showing starts from nothing: no file, no table chosen, an empty workbook.
void TfrmDr::FormShow() {
    tableOpened_ = false;
    titles_->clear();
    columns_->clear();
    path_->clear();
    // -1 leaves no table current; BitBtn1Click refuses to import until one is chosen.
    table_->setCurrentIndex(-1);
    workbook_ = excelimport::ExcelImport();
}

// An open workbook is recognised by the titles in Memo1, so a failed, stopped or cancelled open,
// which leaves Memo1 empty, counts as none.
bool TfrmDr::hasTitles() const { return !titles_->toPlainText().isEmpty(); }

void TfrmDr::Button1Click() {
    // Cleared before the file dialog, so after a cancel no workbook counts as open, even though
    // workbook_ and the path are kept.
    titles_->clear();
    const QString path = filechoice::toOpen(
        this, "OP1", {QStringLiteral("Excel (*.xls *.XLS *.xlsx *.XLSX)"), QStringLiteral("Excel (*.xlsx *.XLSX)")});
    if (path.isEmpty()) return;
    path_->setText(path);
    rows_.clear();
    // The old preview rows and columns are dropped before the new file is read.
    list_->clearColumns();
    // Read on a worker: a large workbook's shared texts take a while.
    RunStop stop;
    // A bar of 100 steps, replaced by any total a report gives.
    const QString error = workerprogress::run<QString>(
        this, {QStringLiteral("系统正在打开Excel文件......"), QStringLiteral("系统正在打开Excel文件... "), 100},
        [&](const workerrun::Progress& progress) { return workbook_.open(path, progress, stop.asker()); }, stop,
        QStringLiteral("是否停止打开Excel文件？"));
    // A stop outweighs an error: a stopped open resets the workbook and shows nothing; otherwise
    // the error is shown.
    if (!error.isEmpty() || stop.confirmed()) {
        // Stopped by the librarian (also as the last rows were read): nothing open, nothing to
        // say.
        if (stop.confirmed()) workbook_ = excelimport::ExcelImport();
        else msg::warn(error, this);
        return;
    }
    // Every column is 100 pixels wide.
    list_->setColumns(workbook_.titles(), QVector<int>(workbook_.titles().size(), 100));
    titles_->setPlainText(workbook_.titles().join(QLatin1Char('\n')));
}

void TfrmDr::ComboBox1Click() {
    if (table_->currentIndex() < 0) return;
    tableOpened_ = true;
    // tableOpened_ stays true until the next FormShow.
    columns_->setPlainText(excelimport::tableColumns(table_->currentText()).join(QLatin1Char('\n')));
}

void TfrmDr::BitBtn4Click() {
    if (!hasTitles()) {
        msg::warn(kNoWorkbook, this);
        path_->setFocus();
        return;
    }
    // The list's reader indexes rows_, so rows_ and the list are emptied together before the run
    // starts.
    rows_.clear();
    list_->clearRows();
    // Read on a worker into rows of its own, handed over when the sheet is read.
    QVector<QString> rows;
    RunStop stop;
    const QString error = workerprogress::run<QString>(
        this, {QStringLiteral("系统正在预览Excel数据......"), QStringLiteral("系统正在预览Excel数据... "), 0},
        [&](const workerrun::Progress& progress) {
            return workbook_.preview(
                [&rows](const workbook::SheetRow& r) {
                    // Cells "a", "b", "c" become "a", 0x1F, "b", 0x1F, "c", which the list's
                    // reader splits again with section.
                    QString joined = r.cells.join(kCellMark);
                    // A cell's own 0x1F would split it; shown as a blank.
                    if (joined.count(kCellMark) != qMax<qsizetype>(0, r.cells.size() - 1)) {
                        QStringList cells = r.cells;
                        for (QString& c : cells) c.replace(kCellMark, QLatin1Char(' '));
                        joined = cells.join(kCellMark);
                    }
                    rows.push_back(joined);
                },
                progress, stop.asker());
        },
        stop, QStringLiteral("是否停止预览Excel数据？"));
    // A stopped preview shows the rows read until then.
    rows_ = std::move(rows);
    // Column col of row r is the col-th section; a row with fewer cells than there are titles
    // shows the rest blank.
    list_->setRows(int(rows_.size()), [this](int r, int col) { return rows_[r].section(kCellMark, col, col); });
    // A stopped preview shows no message, whatever error came back with it.
    if (!error.isEmpty() && !stop.confirmed()) msg::warn(error, this);
}

void TfrmDr::BitBtn1Click() {
    if (!hasTitles()) {
        msg::warn(kNoWorkbook, this);
        path_->setFocus();
        return;
    }
    if (table_->currentIndex() < 0) {
        msg::warnAs(kWarning, QStringLiteral("请选择要导入的数据表！"), this);
        table_->setFocus();
        return;
    }
    // Goes on only once ComboBox1Click has run during this showing.
    if (!tableOpened_) return;
    excelimport::Outcome o;
    try {
        const QString table = table_->currentText();
        RunStop stop;
        // The import gets the worker's own connection and &stop, which it checks as it goes.
        o = workerprogress::run<excelimport::Outcome>(
            this, app::session().connection(), {QStringLiteral("系统正在导入到数据库......"), QStringLiteral("系统正在导入到数据库... "), 0},
            [&](const Connection& own, const workerrun::Progress& progress) {
                return workbook_.import(own, table, progress, &stop, workbook::aheadOnWorker<excelimport::PreparedRow>());
            },
            stop, QStringLiteral("是否停止导入？停止后不会写入任何数据。"));
    } catch (const DbError& e) {
        // A DbError leaving the run ends the import here, before any outcome is shown.
        msg::warnAs(kWarning, QStringLiteral("数据导入错误！不能连接数据库：%1").arg(e.message()), this);
        return;
    }
    switch (o.result) {
    case excelimport::Outcome::Result::Done:
        // Nothing written is no success: the message says why.
        if (o.imported > 0) msg::info(o.message, this);
        else msg::warn(o.message, this);
        break;
    // Refused shows its message as a plain warning; Failed shows it under the title 警告.
    case excelimport::Outcome::Result::Refused: msg::warn(o.message, this); break;
    case excelimport::Outcome::Result::Failed: msg::warnAs(kWarning, o.message, this); break;
    // Stopped by the librarian, who was told that nothing is written.
    case excelimport::Outcome::Result::Stopped: break;
    }
}
