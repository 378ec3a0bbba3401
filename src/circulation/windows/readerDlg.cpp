/*
 * Shows the reader list through ReaderListWindow and adds tool buttons, drop-down menus and a grid
 * pop-up for adding, editing, deleting, marking, printing, designing and exporting readers. Under
 * the list, a panel holds the current reader's photo and four tabs. Each tab pairs a DataSet with
 * a ListGrid and is opened by readerstore for one LoanTab and the current reader number. The list
 * dataset's current-row, state and opened signals all call DataSource1DataChange, which reloads
 * the photo and the tabs. Store calls that fail with DbError show a message box, and the bulk mark
 * and delete actions reload the whole list with showAll only when they succeed.
 */
#include "circulation/windows/readerDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "circulation/rules/ReaderRecord.h"
#include "circulation/storage/ReaderStore.h"
#include "circulation/windows/ReaderGrids.h"
#include "circulation/windows/addreaderDlg.h"
#include "circulation/windows/editpiliangReaderDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "shell/GridExport.h"
#include "core/Registry.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/windows/ReportDesigner.h"
#include "shell/windows/yulandlg.h"

namespace {

// The StatisticsMode value that shows the photo and the loans under the list.
bool fullStatistics() { return app::settings()->StatisticsMode == SettingValues().StatisticsMode; }

// One loan tab: the title shown on the tab, the LoanTab the store opens for it, the columns after
// the three reader columns, and the fields that get a count footer or a two-decimal sum footer.
struct TabGrid {
    const char* title;
    readerstore::LoanTab tab;
    QStringList columns;
    QStringList counts, sums;
};

// The tabs' columns; each starts with the reader's number, name and type, hidden.
const TabGrid kTabs[] = {
    {"正在借阅的图书", readerstore::LoanTab::BookLoans,
     {"书籍编号", "书籍名称", "当前本数", "中图分类", "借阅日期", "应还日期", "书籍价格", "作者信息", "分类名称", "出版社名",
      "出版日期", "书籍页码", "操作员"},
     {"书籍编号"}, {"书籍价格"}},
    {"正在借阅的期刊", readerstore::LoanTab::PeriodicalLoans,
     {"期刊编号", "期刊名称", "借阅日期", "应还日期", "期刊价格", "主编信息", "分类名称", "出版社名", "期刊刊次", "期刊页数",
      "操作员"},
     {"期刊编号"}, {"期刊价格"}},
    {"借阅图书历史", readerstore::LoanTab::BookReturns,
     {"书籍编号", "书籍名称", "当前本数", "中图分类", "借阅日期", "归还日期", "书籍价格", "作者信息", "分类名称", "出版社名",
      "出版日期", "书籍页码", "超期天数", "罚款金额", "操作员"},
     {"书籍编号"}, {"书籍价格", "罚款金额"}},
    {"借阅期刊历史", readerstore::LoanTab::PeriodicalReturns,
     {"期刊编号", "期刊名称", "借阅日期", "归还日期", "期刊价格", "主编信息", "分类名称", "出版社名", "期刊刊次", "期刊页数",
      "超期天数", "罚款金额", "操作员"},
     {"期刊编号"}, {"期刊价格", "罚款金额"}},
};

// Put in front of every tab's columns and hidden again after each open in DataSource1DataChange,
// so the grids show only the loan fields.
const QStringList kReaderColumns = {QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型")};

}  // namespace

// Order matters here: the tool buttons and menus come first, then the loan panel and its tabs, and
// then the dataset signals; layOut then gets the button names and the panel built above.
Tfrmreader::Tfrmreader(QWidget* parent)
    : ReaderListWindow(QStringLiteral("reader"), readergrids::listColumns(), "SpeedButton3", "SpeedButton1", false, parent) {
    setObjectName(QStringLiteral("frmreader"));
    setWindowTitle(QStringLiteral("读者资料管理"));
    resize(1000, 700);

    connect(toolButton("SpeedButton14", QStringLiteral("添加读者")), &QToolButton::clicked, this, &Tfrmreader::SpeedButton14Click);
    connect(toolButton("SpeedButton15", QStringLiteral("修改资料")), &QToolButton::clicked, this, &Tfrmreader::SpeedButton15Click);
    connect(toolButton("SpeedButton16", QStringLiteral("删除读者")), &QToolButton::clicked, this, &Tfrmreader::SpeedButton16Click);
    QToolButton* removeMarked = toolButton("SpeedButton17", QStringLiteral("删除选中"));
    removeMarked->hide();  // not shown in the window as laid out
    connect(removeMarked, &QToolButton::clicked, this, &Tfrmreader::SpeedButton17Click);
    QToolButton* marks = toolButton("SpeedButton18", QStringLiteral("选中操作"));
    QToolButton* print = toolButton("SpeedButton21", QStringLiteral("打印条码"));
    QToolButton* design = toolButton("SpeedButton22", QStringLiteral("条码设计"));
    QToolButton* exportData = toolButton("SpeedButton24", QStringLiteral("导出数据"));
    connect(toolButton("SpeedButton4", QStringLiteral("批量修改")), &QToolButton::clicked, this, &Tfrmreader::SpeedButton4Click);
    // A double click on a row runs the same edit as 修改资料.
    connect(grid(), &QAbstractItemView::doubleClicked, this, &Tfrmreader::SpeedButton15Click);

    // Each menu button pops its menu at its own bottom-left corner, mapped to screen coordinates,
    // so the button works like a drop-down.
    auto menuUnder = [this](QToolButton* b, QMenu* m) {
        connect(b, &QToolButton::clicked, this, [b, m] { m->popup(b->mapToGlobal(QPoint(0, b->height()))); });
    };
    selectionMenu_ = new QMenu(this);
    selectionMenu_->addAction(QStringLiteral("【只显示选中记录】"), this, &Tfrmreader::showMarked);
    selectionMenu_->addAction(QStringLiteral("【选中全部记录】"), this, &Tfrmreader::markAll);
    selectionMenu_->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &Tfrmreader::unmarkAll);
    selectionMenu_->addAction(QStringLiteral("【批量获取读者姓名拼音简码】"), this, &Tfrmreader::batchPinyin);
    menuUnder(marks, selectionMenu_);
    printMenu_ = new QMenu(this);
    printMenu_->addAction(QStringLiteral("打印读者条形码"), this, [this] { printReport(QStringLiteral("readercode")); });
    printMenu_->addAction(QStringLiteral("打印读者借阅证"), this, [this] { printReport(QStringLiteral("reader")); });
    menuUnder(print, printMenu_);
    designMenu_ = new QMenu(this);
    designMenu_->addAction(QStringLiteral("设计读者条形码"), this, [this] { designReport(QStringLiteral("readerCode")); });
    designMenu_->addAction(QStringLiteral("设计读者借阅证"), this, [this] { designReport(QStringLiteral("reader")); });
    menuUnder(design, designMenu_);
    exportMenu_ = new QMenu(this);
    const std::pair<const char*, gridexport::Format> formats[] = {
        {"导出数据到Excel", gridexport::Format::Excel},
        {"导出数据到Word", gridexport::Format::Word},
        {"导出数据到文本文件(.txt)", gridexport::Format::Text},
        {"导出数据到网页文件(.htm)", gridexport::Format::Web},
    };
    for (const auto& [text, format] : formats) {
        // The lambda captures the plain copy f, because a structured binding cannot be captured by
        // a lambda before C++20.
        const gridexport::Format f = format;
        exportMenu_->addAction(QString::fromUtf8(text), this,
                               [this, f] { withWholeResult([this, f](ListGrid* g) { gridexport::exportGrid(g, f, this); }); });
    }
    menuUnder(exportData, exportMenu_);
    gridMenu_ = new QMenu(this);
    gridMenu_->addAction(QStringLiteral("查看照片"), this, &Tfrmreader::showPhoto);
    gridMenu_->addAction(QStringLiteral("查询正在借阅的书籍"), this, &Tfrmreader::queryLoans);
    gridMenu_->addAction(QStringLiteral("查询历史借阅记录"), this, &Tfrmreader::queryReturns);
    // An item view reports the context-menu position in viewport coordinates, so the position is
    // mapped from the viewport and not from the grid.
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { gridMenu_->popup(grid()->viewport()->mapToGlobal(p)); });

    // The photo and the four tabs.
    loanPanel_ = ui::named<QWidget>(this, "Panel2");
    photo_ = ui::named<QLabel>(loanPanel_, "Image1");
    // Scaled contents stretch any photo to the fixed 120 by 150 frame.
    photo_->setFixedSize(120, 150);
    photo_->setScaledContents(true);
    photo_->setFrameShape(QFrame::StyledPanel);
    loanTabs_ = ui::named<QTabWidget>(loanPanel_, "PageControl1");
    // The indexes of kTabs, tabRows_ and tabGrids_ line up, so i + 4 names ADOQuery4 to ADOQuery7
    // and i + 2 names DBGridEh2 to DBGridEh5; DataSource1DataChange relies on this same order.
    for (int i = 0; i < 4; ++i) {
        const TabGrid& t = kTabs[i];
        tabRows_[i] = new DataSet(this);
        tabRows_[i]->setObjectName(QStringLiteral("ADOQuery%1").arg(i + 4));
        auto* g = new ListGrid(loanTabs_);
        g->setObjectName(QStringLiteral("DBGridEh%1").arg(i + 2));
        g->setDataSet(tabRows_[i]);
        g->setColumns(kReaderColumns + t.columns);
        g->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
        for (const QString& f : t.counts) g->setFooterCount(f);
        for (const QString& f : t.sums) g->setFooterSum(f, 2);
        tabGrids_[i] = g;
        loanTabs_->addTab(g, QString::fromUtf8(t.title));
    }
    tabGrids_[3]->horizontalHeader()->setSectionsClickable(false);  // 借阅期刊历史 does not sort
    auto* panelLayout = new QHBoxLayout(loanPanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(photo_, 0, Qt::AlignTop);
    panelLayout->addWidget(loanTabs_, 1);

    // The same refresh runs on moving to another row, on entering or leaving edit, and on
    // reopening the list.
    auto refresh = [this] { DataSource1DataChange(); };
    connect(dataSet(), &DataSet::currentChanged, this, refresh);
    connect(dataSet(), &DataSet::stateChanged, this, refresh);
    connect(dataSet(), &DataSet::opened, this, refresh);

    layOut({"SpeedButton13", "SpeedButton14", "SpeedButton15", "SpeedButton16", "SpeedButton17", "SpeedButton18", "SpeedButton19",
            "SpeedButton20", "SpeedButton21", "SpeedButton22", "SpeedButton23", "SpeedButton24", "SpeedButton2", "SpeedButton4",
            "SpeedButton25"},
           loanPanel_);
}

// The panel's visibility is read from StatisticsMode on every show, before showCommon and showAll
// run, so a changed setting takes effect the next time the window is shown.
void Tfrmreader::FormShow() {
    const QString mode = app::settings()->StatisticsMode;
    loanPanel_->setVisible(mode != QStringLiteral("0"));
    showCommon();
    showAll();
}

// When fullStatistics is false the photo and tabs are left as they are. Otherwise the photo is
// taken from the list's Image column and each tab is reopened for currentNumber.
void Tfrmreader::DataSource1DataChange() {
    if (!fullStatistics()) return;
    DataSet* list = dataSet();
    // Without a usable current row (list closed, empty, no record, or the row being edited), the
    // tabs are closed and the photo hidden, so no other reader's loans or photo remain on screen.
    if (!list->isActive() || list->isEmpty() || list->recNo() < 0 || list->isEditing()) {
        for (DataSet* t : tabRows_) t->close();
        photo_->clear();
        photo_->hide();
        return;
    }
    const QByteArray bytes = list->value(QStringLiteral("Image")).toByteArray();
    QPixmap p;
    if (!bytes.isEmpty()) p.loadFromData(bytes);  // the format is read from the data
    photo_->setPixmap(p);
    // When there are no bytes, the label is cleared and hidden.
    photo_->setVisible(!bytes.isEmpty());
    const QString number = currentNumber();
    try {
        for (int i = 0; i < 4; ++i) {
            // Each tab is pointed at the list's connection right before it opens. A DbError ends
            // the loop, so the tabs after the failing one keep whatever rows they had.
            tabRows_[i]->setConnection(list->connection());
            readerstore::openLoanTab(*tabRows_[i], kTabs[i].tab, number);
            for (const QString& f : kReaderColumns) tabGrids_[i]->setColumnVisible(f, false);
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreader::SpeedButton14Click() {
    // The list shows the new reader when it falls on the page shown.
    showReader(TfrmAddreader::showForNew());
}

// No current row gives an empty number, and then nothing opens.
void Tfrmreader::SpeedButton15Click() {
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    showReader(TfrmAddreader::showForEdit(number));
}

// Deletion happens only after all three loan checks pass and the operator confirms; remove()
// deletes the list's current row.
void Tfrmreader::SpeedButton16Click() {
    DataSet* list = dataSet();
    if (!list->isActive() || list->isEmpty() || list->recNo() < 0) return;
    const QString number = currentNumber();
    try {
        const Connection& c = connection();
        // A reader with anything on loan stays: the loan and the lent item would lose their reader.
        const std::pair<readerstore::LoanList, const char*> refusals[] = {
            {readerstore::LoanList::Books, "此读者有书籍未归还，不能删除！"},
            {readerstore::LoanList::Periodicals, "此读者有期刊未归还，不能删除！"},
            {readerstore::LoanList::AudioVisual, "此读者有音像资料物品未归还，不能删除！"},
        };
        // The checks run in this order: books, periodicals, then audio-visual. Only the first list
        // with open loans is reported; a reader with no books but 2 periodicals gets the
        // periodical message and no prompt.
        for (const auto& [loans, refusal] : refusals)
            if (readerstore::openLoans(c, loans, number) > 0) {
                msg::warn(QString::fromUtf8(refusal), this);
                return;
            }
        // The prompt names the reader from the 读者姓名 column; declining leaves the row untouched.
        if (!msg::askNo(QStringLiteral("是否确定删除读者：《") + list->text(QStringLiteral("读者姓名")) + QStringLiteral("》？"), this))
            return;
        list->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreader::SpeedButton17Click() {
    DataSet* list = dataSet();
    if (!list->isActive() || list->isEmpty()) return;
    try {
        // A pending edit of the current row is posted before the store removes the marked rows, so
        // that edit reaches the database first.
        if (list->isEditing()) list->post();
        // Two confirmations are needed, and declining either one returns with no change.
        if (!msg::askWarnNo(QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
        if (!msg::askInfoNo(QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"), this)) return;
        // The delete runs on the connection, not through the list, which is why the list is
        // reloaded afterwards.
        readerstore::removeMarked(connection());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    showAll();
}

void Tfrmreader::SpeedButton4Click() { windows::open<TfrmEditpiliangReader>(); }

void Tfrmreader::showMarked() { showCondition(readerstore::marked()); }

void Tfrmreader::markAll() { changeMarks(true); }

void Tfrmreader::unmarkAll() { changeMarks(false); }

// Marks are set or cleared for every reader in the database, then showAll reloads the list so the
// grid shows them; on error the list stays as it was.
void Tfrmreader::changeMarks(bool on) {
    try {
        if (on) readerstore::markAll(connection());
        else readerstore::unmarkAll(connection());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    showAll();
}

void Tfrmreader::batchPinyin() {
    if (!msg::ask(QStringLiteral("是否确定执行【批量获取读者姓名拼音简码】？"), this)) return;
    // The connection is fetched before the try, so only the store calls and the progress window
    // are covered by the DbError handler.
    const Connection& c = connection();
    try {
        const auto rows = readerstore::numbersAndNames(c);
        QVector<QPair<QString, QString>> pinyins;
        for (const auto& [number, name] : rows)
            if (!name.trimmed().isEmpty()) pinyins.push_back({number, PinyinInitials(name.trimmed())});
        // TfrmDaoChu serves as the progress window; it lives on the stack and is gone when the
        // method returns.
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在执行操作... "), int(pinyins.size()));
        // setPinyins reports each row's index i, which becomes both the counter text and the bar
        // position.
        readerstore::setPinyins(c, pinyins, [&progress](int i) {
            progress.setText(QStringLiteral("系统正在执行操作... ") + QString::number(i));
            progress.setPosition(i);
        });
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreader::printReport(const QString& layout) {
    // The report's rows come from the dataset of the grid that withWholeResult passes in.
    withWholeResult([this, &layout](ListGrid* g) {
        const report::DataSetRows rows(g->dataSet());
        previewReportFile(layout, &rows, {}, this);
    });
}

void Tfrmreader::designReport(const QString& layout) {
    withWholeResult([this, &layout](ListGrid* g) {
        const report::DataSetRows rows(g->dataSet());
        ::designReport(layout, &rows, this);
    });
}

void Tfrmreader::showPhoto() {
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    QByteArray bytes;
    try {
        // The photo is read from the store by reader number, not from the list's Image column.
        bytes = readerstore::photo(connection(), number);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // A reader without a photo opens nothing and shows no message.
    if (bytes.isEmpty()) return;
    QPixmap p;
    p.loadFromData(bytes);
    windows::open<TfrmShowPic>({}, [&p](TfrmShowPic* w) { w->setPicture(p); });
}

void Tfrmreader::queryLoans() {
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    // The link comes from the registry; when no readerlinks::Queries is registered, the operator
    // gets an information message.
    if (auto* links = registry::get<readerlinks::Queries>()) links->openLoans(number);
    else msg::info(QStringLiteral("该功能尚未提供！"), this);
}

void Tfrmreader::queryReturns() {
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    // Works like queryLoans but opens the returns query.
    if (auto* links = registry::get<readerlinks::Queries>()) links->openReturns(number);
    else msg::info(QStringLiteral("该功能尚未提供！"), this);
}
