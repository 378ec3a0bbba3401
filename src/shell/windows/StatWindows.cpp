/*
 * Gives the shared statistics window bases and their helpers. A ranking run checks the count box
 * with stats::topCount and lets the subclass fill ds_ through openRanking with the period (none
 * for all time); then fillChart turns the label and count columns into bars. A group run comes
 * from a radio button click or a direct bt call. It lets the subclass fill ds_ through openGroups,
 * retitles the first column and draws red and green series from the design's fields. Each run
 * first sets the session's connection on the dialog's own dataset, which the grid shows.
 */
#include "shell/windows/StatWindows.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/StatChart.h"
#include "shell/windows/yulan2Dlg.h"
#include "shell/windows/yulandlg.h"

namespace stats {

// The nine-digit cap keeps toInt within int (999999999 at most), and the digit loop rejects signs,
// points and any other character. Examples: " 05 " gives 5, while "0", "000", "+5" and
// "1234567890" give nothing.
std::optional<int> topCount(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > 9) return std::nullopt;
    for (QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
    const int n = t.toInt();
    if (n <= 0) return std::nullopt;
    return n;
}

QString badTopCountMessage() { return QStringLiteral("统计前的数量必须是大于0的整数！"); }

// A label of only blanks becomes 无; any other text is kept as it is, blanks included.
QString labelOf(const QVariant& v) {
    const QString t = asText(v);
    return t.trimmed().isEmpty() ? QStringLiteral("无") : t;
}

// The widgets are made with owner. All-time starts checked, so period() gives nothing until the
// librarian picks the period button.
PeriodChoice::PeriodChoice(QWidget* owner, const QString& allText, const QString& periodText, QHBoxLayout* row) {
    allTime = ui::named<QRadioButton>(owner, "RadioButton1", allText);
    byPeriod = ui::named<QRadioButton>(owner, "RadioButton2", periodText);
    allTime->setChecked(true);
    fromDate = ui::named<QDateEdit>(owner, "DateTimePicker1");
    toDate = ui::named<QDateEdit>(owner, "DateTimePicker2");
    for (QDateEdit* e : {fromDate, toDate}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(Day::textFormat());
    }
    row->addWidget(allTime);
    row->addSpacing(12);
    row->addWidget(byPeriod);
    row->addWidget(fromDate);
    row->addWidget(new QLabel(QStringLiteral("到"), owner));
    row->addWidget(toDate);
}

std::optional<DateRange> PeriodChoice::period() const {
    if (!byPeriod->isChecked()) return std::nullopt;
    return DateRange{fromDate->date(), toDate->date()};
}

void PeriodChoice::setToday() {
    fromDate->setDate(Day::today().date());
    toDate->setDate(Day::today().date());
}

}  // namespace stats

namespace {

// Returns a parentless vertical splitter with the grid above. With below, the chart and below
// share the lower pane, the chart taking all spare height and below only its own.
QSplitter* gridOverChart(QWidget* grid, QWidget* chart, QWidget* below = nullptr) {
    auto* s = new QSplitter(Qt::Vertical);
    s->addWidget(grid);
    if (below) {
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(chart, 1);
        l->addWidget(below);
        s->addWidget(box);
    } else {
        s->addWidget(chart);
    }
    // The chart takes the larger part: the grid scrolls, the chart must show every bar with
    // its value and the axes' labels.
    s->setStretchFactor(0, 2);
    s->setStretchFactor(1, 3);
    return s;
}

double numberOf(const QVariant& v) { return isMoney(v) ? v.value<Money>().toDouble() : v.toDouble(); }

}  // namespace

// ---- RankingDlg ----

RankingDlg::RankingDlg(const Design& d, QWidget* parent) : FormDialog(parent), design_(d) {
    setWindowTitle(d.caption);
    resize(900, 640);
    ds_ = new DataSet(this);

    auto* top = new QHBoxLayout;
    // A plain object rather than a QObject child, so the destructor deletes it; its widgets are
    // put into top.
    days_ = new stats::PeriodChoice(this, QStringLiteral("统计所有时间段借阅排名"), QStringLiteral("按时段统计借阅排名"), top);
    topBox = ui::named<QLineEdit>(this, "Edit1", QStringLiteral("5"));
    topBox->setMaximumWidth(60);

    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("统计前"), this));
    top->addWidget(topBox);
    top->addStretch();

    auto* buttons = dlgkit::buttonRow({
        dlgkit::button("BitBtn1", QStringLiteral("开始统计"), this, &RankingDlg::BitBtn1Click),
        dlgkit::button("BitBtn2", QStringLiteral("打印表格"), this, &RankingDlg::BitBtn2Click),
        dlgkit::button("BitBtn3", QStringLiteral("打印图形"), this, &RankingDlg::BitBtn3Click),
        dlgkit::button("BitBtn4", QStringLiteral("导出Excel"), this, &RankingDlg::BitBtn4Click),
        dlgkit::button("BitBtn5", QStringLiteral("关闭"), this, &QDialog::reject),
    });

    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(ds_);
    grid_->setColumns(d.columns);
    for (const auto& [field, title] : d.titles) grid_->setTitle(field, title);
    grid_->setFooterText(d.totalField, QStringLiteral("合计"));
    grid_->setFooterSum(d.countField);
    chart_ = new StatChart(this);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
    main->addWidget(gridOverChart(grid_, chart_), 1);
}

RankingDlg::~RankingDlg() { delete days_; }

void RankingDlg::FormShow() { days_->setToday(); }

void RankingDlg::BitBtn1Click() {
    // The count is checked before the database is touched, so a bad one leaves the dataset and the
    // chart as they were.
    const std::optional<int> n = stats::topCount(topBox->text());
    if (!n) {
        msg::warn(stats::badTopCountMessage(), this);
        topBox->setFocus();
        return;
    }
    try {
        ds_->setConnection(&app::session().connection());
        openRanking(*ds_, days_->period(), *n);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        // Returning here skips fillChart, so after a failed query the chart keeps the previous
        // bars.
        return;
    }
    fillChart();
}

void RankingDlg::fillChart() {
    QStringList labels;
    QVector<double> values;
    // Field indexes are looked up on each row. Take rows (A, 3), (blank, 2) and (B, NULL): with
    // skipUnreadable only A with 3 is drawn; without it the bars are A 3, 无 2 and B 0.
    for (int r = 0; r < ds_->recordCount(); ++r) {
        const QVariant label = ds_->valueAt(r, ds_->fieldIndex(design_.labelField));
        const QVariant count = ds_->valueAt(r, ds_->fieldIndex(design_.countField));
        if (design_.skipUnreadable && (asText(label).trimmed().isEmpty() || count.isNull())) continue;
        labels << stats::labelOf(label);
        values << numberOf(count);
    }
    chart_->showRanking(labels, values);
}

void RankingDlg::BitBtn2Click() { printGrid(grid_, design_.caption, this); }

void RankingDlg::BitBtn3Click() {
    const QImage picture = chart_->picture(QSize(720, 560));  // the report's 180 × 140 mm box, 4 pixels a millimetre
    previewReportFile(QStringLiteral("ranking"), nullptr, [&](report::Report& r) {
        r.setText(QStringLiteral("Title"), design_.caption);
        r.setImage(QStringLiteral("Chart1"), picture);
    }, this);
}

void RankingDlg::BitBtn4Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }

// ---- GroupStatsDlg ----

GroupStatsDlg::Design GroupStatsDlg::catalogueDesign(const QString& caption, const QString& printTitle,
                                                     const QStringList& captions, const QStringList& columns, bool counters) {
    // Pairs captions and columns by position up to the shorter list, so three captions and two
    // columns give two choices. fields holds two figures, or five with counters.
    Design d;
    d.caption = caption;
    d.printTitle = printTitle;
    for (int i = 0; i < captions.size() && i < columns.size(); ++i) d.choices.push_back({captions[i], columns[i]});
    d.fields = {QStringLiteral("总价格"), QStringLiteral("总数量")};
    if (counters) d.fields << QStringLiteral("馆内数量") << QStringLiteral("借出数量") << QStringLiteral("借出次数");
    d.moneyFields = {QStringLiteral("总价格")};
    d.redField = QStringLiteral("总价格");
    d.greenField = QStringLiteral("总数量");
    d.redText = QStringLiteral("红色代表[合计价格]");
    d.greenText = QStringLiteral("绿色代表[合计数量]");
    return d;
}

GroupStatsDlg::GroupStatsDlg(const Design& d, QWidget* parent) : FormDialog(parent), design_(d) {
    setWindowTitle(d.caption);
    resize(960, 680);
    ds_ = new DataSet(this);

    auto* choiceRow = new QGridLayout;
    // Buttons are named RadioButton1 onward and laid four to a row: the sixth (i = 5) sits in row
    // 1, column 1. Each click runs bt with its own column, captured by value.
    for (int i = 0; i < d.choices.size(); ++i) {
        const QByteArray name = "RadioButton" + QByteArray::number(i + 1);
        auto* b = ui::named<QRadioButton>(this, name.constData(), d.choices[i].caption);
        const QString column = d.choices[i].column;
        // A click counts; checking the button from the menu does not.
        connect(b, &QRadioButton::clicked, this, [this, column] { bt(column); });
        choiceRow->addWidget(b, i / 4, i % 4);
        choices_ << b;
    }
    auto* buttons = dlgkit::buttonRow({
        dlgkit::button("BitBtn1", QStringLiteral("报表打印(&P)"), this, &GroupStatsDlg::BitBtn1Click),
        dlgkit::button("BitBtn2", QStringLiteral("导出Excel(&E)"), this, &GroupStatsDlg::BitBtn2Click),
        dlgkit::button("BitBtn3", QStringLiteral("关闭返回(&C)"), this, &QDialog::reject),
    });
    auto* top = new QHBoxLayout;
    top->addLayout(choiceRow);
    top->addStretch();
    top->addLayout(buttons);

    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(ds_);
    // 统计名 comes first, then the design's figures. Its footer counts the groups; each figure's
    // footer sums with two decimals for money fields and none for the rest.
    grid_->setColumns(QStringList{QStringLiteral("统计名")} + d.fields);
    grid_->setFooterCount(QStringLiteral("统计名"));
    for (const QString& f : d.fields) grid_->setFooterSum(f, d.moneyFields.contains(f) ? 2 : 0);
    chart_ = new StatChart(this);

    auto* legend = new QWidget(this);
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(4, 0, 4, 0);
    auto* red = ui::named<QLabel>(legend, "Label1", d.redText);
    red->setStyleSheet(QStringLiteral("color: #c0392b;"));
    auto* green = ui::named<QLabel>(legend, "Label2", d.greenText);
    green->setStyleSheet(QStringLiteral("color: #1e8e3e;"));
    legendRow->addWidget(red);
    legendRow->addSpacing(24);
    legendRow->addWidget(green);
    legendRow->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(gridOverChart(grid_, chart_, legend), 1);
}

// Linear search by column, relying on choices_ following the order of design_.choices. The first
// matching choice wins, and a column that is no choice gives nullptr.
QRadioButton* GroupStatsDlg::choiceButton(const QString& column) const {
    for (int i = 0; i < design_.choices.size(); ++i)
        if (design_.choices[i].column == column) return choices_[i];
    return nullptr;
}

void GroupStatsDlg::choose(const QString& column) {
    // setChecked does not emit clicked, so the connection made in the constructor does not run bt.
    // An unknown column changes nothing.
    if (QRadioButton* b = choiceButton(column)) b->setChecked(true);
}

bool GroupStatsDlg::bt(const QString& column) {
    try {
        ds_->setConnection(&app::session().connection());
        // On failure the method returns before the title and the chart are touched, so the
        // previous title and bars stay.
        openGroups(*ds_, column);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
    // The first column's header becomes the column's name, so the grid tells which grouping is
    // shown.
    grid_->setTitle(QStringLiteral("统计名"), column);
    QStringList labels;
    QVector<double> red, green;
    const int label = ds_->fieldIndex(QStringLiteral("统计名"));
    const int r = ds_->fieldIndex(design_.redField);
    const int g = ds_->fieldIndex(design_.greenField);
    // A figure that is NULL (a group without any price, say) is drawn as 0.
    for (int row = 0; row < ds_->recordCount(); ++row) {
        labels << stats::labelOf(ds_->valueAt(row, label));
        red << numberOf(ds_->valueAt(row, r));
        green << numberOf(ds_->valueAt(row, g));
    }
    // Two series on the same labels, each named after its field: red from redField, green from
    // greenField.
    chart_->showGroups(labels, {{design_.redField, QColor(0xD6, 0x2D, 0x20), red}, {design_.greenField, QColor(0x2E, 0x9E, 0x44), green}});
    resultShown();
    return true;
}

void GroupStatsDlg::BitBtn1Click() { printGrid(grid_, design_.printTitle, this); }

void GroupStatsDlg::BitBtn2Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
