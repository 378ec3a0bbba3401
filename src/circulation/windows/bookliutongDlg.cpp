/*
 * Computes the circulation statistics for all time or for a chosen period and shows them twice:
 * eight totals in read-only edits and a per-class table in the grid. 开始统计 fetches the totals
 * through circrates::totals and shows them. It then runs the hidden per-class step, which passes
 * those totals to circrates::classRows, rewrites the statistics table and reopens it into the
 * grid's data set. Printing sends the grid's shown texts and the eight figures to the liutong
 * report, and export writes the grid to Excel.
 */
#include "circulation/windows/bookliutongDlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "catalogue/windows/DaoChuDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/windows/StatWindows.h"
#include "shell/windows/yulandlg.h"

namespace {

// The grid's rows as they are shown ("12.50%"), for the printed result.
class ShownRows : public report::RowSource {
public:
    explicit ShownRows(const ListGrid* g) : g_(g) {}
    // A grid without a model yet reports no rows rather than dereferencing a null model.
    int rowCount() const override { return g_->model() ? g_->model()->rowCount() : 0; }
    // cellText gives the formatted text, so a rate prints with its % sign just as the grid shows
    // it.
    QVariant value(int row, const QString& field) const override { return g_->cellText(row, field); }

private:
    const ListGrid* g_;
};

}  // namespace

TfrmbookLiutong::TfrmbookLiutong(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookLiutong"));
    setWindowTitle(QStringLiteral("流通率、借阅率统计"));
    resize(920, 640);
    ds_ = new DataSet(this);

    auto* top = new QHBoxLayout;
    // The destructor deletes days_ itself.
    days_ = new stats::PeriodChoice(this, QStringLiteral("统计所有时间段"), QStringLiteral("按时段统计"), top);
    top->addStretch();
    // The per-class button is never shown; it is parented to the dialog and hidden, and 开始统计 calls
    // its slot directly.
    auto* hidden = dlgkit::button("BitBtn5", QStringLiteral("分类统计"), this, &TfrmbookLiutong::BitBtn5Click);
    hidden->setParent(this);
    hidden->hide();
    auto* buttons = dlgkit::buttonRow({
        dlgkit::button("BitBtn1", QStringLiteral("开始统计"), this, &TfrmbookLiutong::BitBtn1Click),
        dlgkit::button("BitBtn2", QStringLiteral("打印结果"), this, &TfrmbookLiutong::BitBtn2Click),
        dlgkit::button("BitBtn3", QStringLiteral("导出EXCEL"), this, &TfrmbookLiutong::BitBtn3Click),
        dlgkit::button("BitBtn4", QStringLiteral("关闭"), this, &QDialog::reject),
    });
    top->addLayout(buttons);

    auto* results = ui::named<QGroupBox>(this, "GroupBox1");
    results->setTitle(QStringLiteral("统计结果"));
    auto* figures = new QGridLayout(results);
    // Label and edit of each figure, in the window's two columns.
    const struct {
        const char* label;
        int edit;
    } places[] = {{"图书总册数:", 7}, {"读者总人数：", 8}, {"总流通次数：", 1}, {"总流通册数：", 2},
                  {"总借阅人数：", 3}, {"图书流通率：", 4}, {"读者借阅率：", 5}, {"读者到馆率：", 6}};
    // Each place is laid out in display order while figures_ is indexed by edit number. For
    // example, i = 2 (总流通次数, Edit1) goes to row 2/2 = 1, label column 0, edit column 1, and into
    // figures_[1].
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "Edit" + QByteArray::number(places[i].edit);
        QLineEdit* e = ui::named<QLineEdit>(results, name.constData());
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        // figures_ has nine slots, so edit numbers 1 to 8 index it directly and slot 0 stays null.
        figures_[places[i].edit] = e;
        figures->addWidget(new QLabel(QString::fromUtf8(places[i].label), results), i / 2, (i % 2) * 2);
        figures->addWidget(e, i / 2, (i % 2) * 2 + 1);
    }

    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(ds_);
    grid_->setColumns({QStringLiteral("书籍类型"), QStringLiteral("总册数"), QStringLiteral("流通次数"), QStringLiteral("流通册数"),
                           QStringLiteral("借阅人数"), QStringLiteral("流通率"), QStringLiteral("借阅率"), QStringLiteral("占总流通率")});
    for (const char* rate : {"流通率", "借阅率", "占总流通率"})
        grid_->setNumberFormat(QString::fromUtf8(rate), 2, {}, QStringLiteral("%"));
    grid_->setFieldWidth(QStringLiteral("书籍类型"), 260);
    grid_->setFooterText(QStringLiteral("书籍类型"), QStringLiteral("合计"));
    // Only the three count columns get footer sums; the rates are left without totals.
    for (const char* sum : {"总册数", "流通次数", "流通册数"}) grid_->setFooterSum(QString::fromUtf8(sum));

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(results);
    main->addWidget(grid_, 1);
}

TfrmbookLiutong::~TfrmbookLiutong() { delete days_; }

void TfrmbookLiutong::FormShow() { days_->setToday(); }

std::optional<DateRange> TfrmbookLiutong::period() const { return days_->period(); }

void TfrmbookLiutong::BitBtn1Click() {
    try {
        // The OneToOne setting is passed as a flag only when it equals 1. On a DbError totals_
        // keeps the previous run and the figures are not redrawn.
        totals_ = circrates::totals(app::session().connection(), app::settings()->OneToOne == 1, period());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    showTotals();
    // The per-class step runs after the totals because classRows takes totals_ as one of its
    // inputs.
    BitBtn5Click();
}

void TfrmbookLiutong::showTotals() {
    const circrates::Totals& t = totals_;
    figures_[7]->setText(QString::number(t.holdings));
    figures_[8]->setText(QString::number(t.readers));
    figures_[1]->setText(QString::number(t.all.events));
    figures_[2]->setText(QString::number(t.all.books));
    figures_[3]->setText(QString::number(t.all.borrowers));
    // Rates come from circrates::percentText on the counts: 图书流通率 is books lent over holdings,
    // 读者借阅率 is books lent over readers, and 读者到馆率 is borrowers over readers.
    figures_[4]->setText(circrates::percentText(t.all.books, t.holdings));
    figures_[5]->setText(circrates::percentText(t.all.books, t.readers));
    figures_[6]->setText(circrates::percentText(t.all.borrowers, t.readers));
}

void TfrmbookLiutong::BitBtn5Click() {
    TfrmDaoChu progress;
    // The bar starts at 22 steps, and the callback replaces that with the real count n on its
    // first step.
    progress.start(QStringLiteral("系统正在统计......"), 22);
    try {
        const auto rows = circrates::classRows(app::session().connection(), app::settings()->OneToOne == 1, period(), totals_,
                                               [&](int i, int n) {
                                                   // The number of classes is known only once classRows
                                                   // reports step 1, so the bar's range is reset at
                                                   // that point.
                                                   if (i == 1) progress.setSteps(n);
                                                   progress.setText(QStringLiteral("系统正在统计... %1").arg(i));
                                                   progress.setPosition(i);
                                               });
        // The computed rows replace the contents of the statistics table, and the grid then
        // reopens that table.
        circulationstatisticsstore::refillCirculationTable(app::session().connection(), rows);
        ds_->setConnection(&app::session().connection());
        circulationstatisticsstore::openCirculationTable(*ds_);
    } catch (const DbError& e) {
        // The progress window is hidden before the error message is shown.
        progress.hide();
        msg::error(e.message(), this);
    }
}

void TfrmbookLiutong::BitBtn2Click() {
    const ShownRows rows(grid_);
    previewReportFile(QStringLiteral("liutong"), &rows, [&](report::Report& r) {
        // Report fields edit1 to edit8 receive the texts of Edit1 to Edit8 as currently shown, so
        // an unrun window prints empty figures.
        for (int i = 1; i <= 8; ++i) r.setText(QStringLiteral("edit%1").arg(i), figures_[i]->text());
    }, this);
}

// Exports the grid as it stands, which is the per-class table of the last run.
void TfrmbookLiutong::BitBtn3Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
