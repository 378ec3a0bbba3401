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

#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "circulation/rules/ReaderRecord.h"
#include "circulation/storage/ReaderStore.h"
#include "circulation/windows/ReaderGrids.h"
#include "circulation/windows/addreaderDlg.h"
#include "circulation/windows/editpiliangReaderDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "shell/GridExport.h"
#include "core/Registry.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/ReportDesigner.h"
#include "shell/windows/yulandlg.h"

namespace {

const QString kNumber = QStringLiteral("读者编号");

// The StatisticsMode value that shows the photo and the loans under the list.
bool fullStatistics() { return app::settings()->StatisticsMode == SettingValues().StatisticsMode; }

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

const QStringList kReaderColumns = {QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型")};

}  // namespace

Tfrmreader::Tfrmreader(QWidget* parent)
    : ReaderListWindow(QStringLiteral("reader"), readergrids::listColumns(), "SpeedButton3", "SpeedButton1", false, parent) {
    setObjectName(QStringLiteral("frmreader"));
    setWindowTitle(QStringLiteral("读者资料管理"));
    resize(1100, 700);

    SpeedButton14 = toolButton("SpeedButton14", QStringLiteral("添加读者"));
    SpeedButton15 = toolButton("SpeedButton15", QStringLiteral("修改资料"));
    SpeedButton16 = toolButton("SpeedButton16", QStringLiteral("删除读者"));
    SpeedButton17 = toolButton("SpeedButton17", QStringLiteral("删除选中"));
    SpeedButton17->hide();  // not shown in the window as laid out
    SpeedButton18 = toolButton("SpeedButton18", QStringLiteral("选中操作"));
    SpeedButton21 = toolButton("SpeedButton21", QStringLiteral("打印条码"));
    SpeedButton22 = toolButton("SpeedButton22", QStringLiteral("条码设计"));
    SpeedButton24 = toolButton("SpeedButton24", QStringLiteral("导出数据"));
    SpeedButton4 = toolButton("SpeedButton4", QStringLiteral("批量修改"));
    connect(SpeedButton14, &QToolButton::clicked, this, &Tfrmreader::SpeedButton14Click);
    connect(SpeedButton15, &QToolButton::clicked, this, &Tfrmreader::SpeedButton15Click);
    connect(SpeedButton16, &QToolButton::clicked, this, &Tfrmreader::SpeedButton16Click);
    connect(SpeedButton17, &QToolButton::clicked, this, &Tfrmreader::SpeedButton17Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &Tfrmreader::SpeedButton4Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &Tfrmreader::SpeedButton15Click);

    auto menuUnder = [this](QToolButton* b, QMenu* m) {
        connect(b, &QToolButton::clicked, this, [b, m] { m->popup(b->mapToGlobal(QPoint(0, b->height()))); });
    };
    selectionMenu = new QMenu(this);
    selectionMenu->addAction(QStringLiteral("【只显示选中记录】"), this, &Tfrmreader::showMarked);
    selectionMenu->addAction(QStringLiteral("【选中全部记录】"), this, &Tfrmreader::markAll);
    selectionMenu->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &Tfrmreader::unmarkAll);
    selectionMenu->addAction(QStringLiteral("【批量获取读者姓名拼音简码】"), this, &Tfrmreader::batchPinyin);
    menuUnder(SpeedButton18, selectionMenu);
    printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("打印读者条形码"), this, [this] { printReport(QStringLiteral("readercode")); });
    printMenu->addAction(QStringLiteral("打印读者借阅证"), this, [this] { printReport(QStringLiteral("reader")); });
    menuUnder(SpeedButton21, printMenu);
    designMenu = new QMenu(this);
    designMenu->addAction(QStringLiteral("设计读者条形码"), this, [this] { designReport(QStringLiteral("readerCode")); });
    designMenu->addAction(QStringLiteral("设计读者借阅证"), this, [this] { designReport(QStringLiteral("reader")); });
    menuUnder(SpeedButton22, designMenu);
    exportMenu = new QMenu(this);
    const std::pair<const char*, gridexport::Format> formats[] = {
        {"导出数据到Excel", gridexport::Format::Excel},
        {"导出数据到Word", gridexport::Format::Word},
        {"导出数据到文本文件(.txt)", gridexport::Format::Text},
        {"导出数据到网页文件(.htm)", gridexport::Format::Web},
    };
    for (const auto& [text, format] : formats) {
        const gridexport::Format f = format;
        exportMenu->addAction(QString::fromUtf8(text), this,
                              [this, f] { withWholeResult([this, f](ListGrid* g) { gridexport::exportGrid(g, f, this); }); });
    }
    menuUnder(SpeedButton24, exportMenu);
    gridMenu = new QMenu(this);
    gridMenu->addAction(QStringLiteral("查看照片"), this, &Tfrmreader::showPhoto);
    gridMenu->addAction(QStringLiteral("查询正在借阅的书籍"), this, &Tfrmreader::queryLoans);
    gridMenu->addAction(QStringLiteral("查询历史借阅记录"), this, &Tfrmreader::queryReturns);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { gridMenu->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    // The photo and the four tabs.
    Panel2 = ui::named<QWidget>(this, "Panel2");
    Image1 = ui::named<QLabel>(Panel2, "Image1");
    Image1->setFixedSize(120, 150);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::StyledPanel);
    PageControl1 = ui::named<QTabWidget>(Panel2, "PageControl1");
    DataSet** queries[] = {&ADOQuery4, &ADOQuery5, &ADOQuery6, &ADOQuery7};
    ListGrid** grids[] = {&DBGridEh2, &DBGridEh3, &DBGridEh4, &DBGridEh5};
    for (int i = 0; i < 4; ++i) {
        const TabGrid& t = kTabs[i];
        *queries[i] = new DataSet(dm ? &dm->ADOConnection1 : nullptr, this);
        auto* g = new ListGrid(PageControl1);
        g->setObjectName(QStringLiteral("DBGridEh%1").arg(i + 2));
        g->setDataSet(*queries[i]);
        g->setColumns(kReaderColumns + t.columns);
        g->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
        for (const QString& f : t.counts) g->setFooterCount(f);
        for (const QString& f : t.sums) g->setFooterSum(f, 2);
        *grids[i] = g;
        PageControl1->addTab(g, QString::fromUtf8(t.title));
    }
    DBGridEh5->horizontalHeader()->setSectionsClickable(false);  // 借阅期刊历史 does not sort
    auto* panelLayout = new QHBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Image1, 0, Qt::AlignTop);
    panelLayout->addWidget(PageControl1, 1);

    auto refresh = [this] { DataSource1DataChange(); };
    connect(ADOQuery1, &DataSet::currentChanged, this, refresh);
    connect(ADOQuery1, &DataSet::stateChanged, this, refresh);
    connect(ADOQuery1, &DataSet::opened, this, refresh);

    layOut({SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton17, SpeedButton18, SpeedButton19,
            SpeedButton20, SpeedButton21, SpeedButton22, SpeedButton23, SpeedButton24, SpeedButton2, SpeedButton4, SpeedButton25},
           Panel2);
}

bool Tfrmreader::panelFilled() const { return fullStatistics(); }

QString Tfrmreader::currentNumber() const {
    if (!ADOQuery1->isActive() || ADOQuery1->recNo() < 0) return {};
    return ADOQuery1->text(kNumber);
}

void Tfrmreader::FormShow() {
    const QString mode = app::settings()->StatisticsMode;
    Panel2->setVisible(mode != QStringLiteral("0"));
    showCommon();
    showAll();
}

void Tfrmreader::DataSource1DataChange() {
    if (!panelFilled()) return;
    DataSet* tabs[] = {ADOQuery4, ADOQuery5, ADOQuery6, ADOQuery7};
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty() || ADOQuery1->recNo() < 0 || ADOQuery1->isEditing()) {
        for (DataSet* t : tabs) t->close();
        Image1->clear();
        Image1->hide();
        return;
    }
    const QByteArray photo = ADOQuery1->value(QStringLiteral("Image")).toByteArray();
    QPixmap p;
    if (!photo.isEmpty()) p.loadFromData(photo);  // the format is read from the data
    Image1->setPixmap(p);
    Image1->setVisible(!photo.isEmpty());
    const QString number = ADOQuery1->text(kNumber);
    ListGrid* grids[] = {DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5};
    try {
        for (int i = 0; i < 4; ++i) {
            readerstore::openLoanTab(*tabs[i], kTabs[i].tab, number);
            for (const QString& f : kReaderColumns) grids[i]->setColumnVisible(f, false);
        }
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreader::SpeedButton14Click() {
    try {
        if (!ADOQuery1->isActive()) showAll();
        ADOQuery1->append();
        readerrecord::presetNew(*ADOQuery1, QDate::currentDate());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    TfrmAddreader::showForNew();
}

void Tfrmreader::SpeedButton15Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->recNo() < 0) return;
    try {
        ADOQuery1->edit();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    TfrmAddreader::showForEdit();
}

void Tfrmreader::SpeedButton16Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty() || ADOQuery1->recNo() < 0) return;
    const QString number = ADOQuery1->text(kNumber);
    try {
        if (readerstore::openBookLoans(dm->ADOConnection1, number) > 0) {
            msg::warn(QStringLiteral("此读者有书籍未归还，不能删除！"), this);
            return;
        }
        if (readerstore::openPeriodicalLoans(dm->ADOConnection1, number) > 0) {
            msg::warn(QStringLiteral("此读者有期刊未归还，不能删除！"), this);
            return;
        }
        if (!msg::askNo(QStringLiteral("是否确定删除读者：《") + ADOQuery1->text(QStringLiteral("读者姓名")) + QStringLiteral("》？"), this))
            return;
        ADOQuery1->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreader::SpeedButton17Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    try {
        if (ADOQuery1->isEditing()) ADOQuery1->post();
        if (!msg::askNo(QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
        if (!msg::askNo(QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"), this)) return;
        readerstore::removeMarked(dm->ADOConnection1);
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

void Tfrmreader::changeMarks(bool on) {
    try {
        if (on) readerstore::markAll(dm->ADOConnection1);
        else readerstore::unmarkAll(dm->ADOConnection1);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    showAll();
}

void Tfrmreader::batchPinyin() {
    if (!msg::ask(QStringLiteral("是否确定执行【批量获取读者姓名拼音简码】？"), this)) return;
    const Connection& c = dm->ADOConnection1;
    try {
        const auto rows = readerstore::numbersAndNames(c);
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在执行操作... "), int(rows.size()));
        Transaction tx(c);
        for (int i = 0; i < rows.size(); ++i) {
            progress.setText(QStringLiteral("系统正在执行操作... ") + QString::number(i + 1));
            progress.setPosition(i + 1);
            const QString name = rows[i].second.trimmed();
            if (!name.isEmpty()) readerstore::setPinyin(c, rows[i].first, PinyinInitials(name));
        }
        tx.commit();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmreader::printReport(const QString& layout) {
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
        bytes = readerstore::photo(dm->ADOConnection1, number);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (bytes.isEmpty()) return;
    QPixmap p;
    p.loadFromData(bytes);
    windows::open<TfrmShowPic>({}, [&p](TfrmShowPic* w) { w->setPicture(p); });
}

void Tfrmreader::queryLoans() {
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    if (auto* links = registry::get<readerlinks::Queries>()) links->openLoans(number);
    else msg::info(QStringLiteral("该功能尚未提供！"), this);
}

void Tfrmreader::queryReturns() {
    const QString number = currentNumber();
    if (number.isEmpty()) return;
    if (auto* links = registry::get<readerlinks::Queries>()) links->openReturns(number);
    else msg::info(QStringLiteral("该功能尚未提供！"), this);
}
