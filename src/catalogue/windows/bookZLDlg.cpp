/*
 * Builds the category statistics window and runs it. The options group chooses all books or a
 * receiving period. 开始统计 passes that choice and two settings to the statistics store, which
 * refills the work table, and then reopens that table in the grid with footer totals. Print and
 * export read the grid as it stands, so they show the last run's rows, or no rows before the first
 * run.
 */
#include "catalogue/windows/bookZLDlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "catalogue/storage/BookStatisticsStore.h"
#include "catalogue/windows/GridFormats.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/windows/yulan2Dlg.h"

Day TfrmBookZL::firstDay() { return Day(2010, 11, 23); }

TfrmBookZL::TfrmBookZL(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmBookZL"));
    setWindowTitle(QStringLiteral("书籍分类统计"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 600);

    allBooks_ = ui::named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("统计全部"));
    allBooks_->setChecked(true);
    byPeriod_ = ui::named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("按入库时间段统计"));
    periodFrom_ = ui::named<QDateEdit>(nullptr, "DateTimePicker1");
    periodTo_ = ui::named<QDateEdit>(nullptr, "DateTimePicker2");
    // Both pickers get the calendar pop-up, Day's display format and the same starting day, so
    // they show and return dates the same way as the rest of the program.
    for (QDateEdit* d : {periodFrom_, periodTo_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(Day::textFormat());
        d->setDate(firstDay().date());
    }

    auto* options = new QGroupBox(QStringLiteral("统计方式"));
    auto* row = new QHBoxLayout(options);
    row->addWidget(allBooks_);
    row->addSpacing(24);
    row->addWidget(byPeriod_);
    row->addWidget(periodFrom_);
    row->addWidget(new QLabel(QStringLiteral("到")));
    row->addWidget(periodTo_);
    row->addSpacing(24);
    row->addWidget(dlgkit::button("BitBtn1", QStringLiteral("开始统计"), this, &TfrmBookZL::BitBtn1Click));
    row->addWidget(dlgkit::button("BitBtn2", QStringLiteral("报表打印(&P)"), this, &TfrmBookZL::BitBtn2Click));
    row->addWidget(dlgkit::button("BitBtn3", QStringLiteral("导出Excel"), this, &TfrmBookZL::BitBtn3Click));
    row->addWidget(dlgkit::button("BitBtn4", QStringLiteral("关闭返回"), this, &QDialog::reject));
    row->addStretch();

    figures_ = new DataSet(this);
    figures_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(figures_);
    // In the footer row, 书籍类型 carries the label and the four counting columns are summed. 总价格 is
    // summed with two decimals, and 比例 gets no total.
    grid_->setColumns({QStringLiteral("书籍类型"), QStringLiteral("种类"), QStringLiteral("总数量"), QStringLiteral("比例"),
                           QStringLiteral("总价格"), QStringLiteral("在馆数量"), QStringLiteral("借出数量")});
    grid_->setFooterText(QStringLiteral("书籍类型"), QStringLiteral("合计"));
    for (const QString& f : {QStringLiteral("种类"), QStringLiteral("总数量"), QStringLiteral("在馆数量"), QStringLiteral("借出数量")})
        grid_->setFooterSum(f);
    grid_->setFooterSum(QStringLiteral("总价格"), 2);
    gridformats::apply(grid_, {{QStringLiteral("总价格")}, {QStringLiteral("比例")}, {}});

    auto* main = new QVBoxLayout(this);
    main->addWidget(options);
    main->addWidget(grid_, 1);
}

// Both settings are read again on every run, so a changed setting counts from the next click.
// OneToOne counts as on only when it equals 1. The period is set only while 按入库时间段统计 is checked;
// otherwise it stays unset and all books are counted.
void TfrmBookZL::BitBtn1Click() {
    const Connection& c = app::session().connection();
    bookstatisticsstore::CategoryOptions o;
    o.oneToOne = app::settings()->OneToOne == 1;
    o.kindColumns = app::settings()->KindColumns;
    if (byPeriod_->isChecked()) o.period = bookstatisticsstore::Period{Day(periodFrom_->date()), Day(periodTo_->date())};
    // The data set is bound before the store runs, so it reads the table through the same
    // connection the store has just filled.
    figures_->setConnection(&c);
    try {
        // A DbError from either the store or the table opening ends the run with the database's
        // message in a box.
        bookstatisticsstore::runCategoryStatistics(c, o);
        figures_->openTable(QStringLiteral("书籍分类统计"));
        // widthSet_ becomes true only after a run that succeeds. The wide 书籍类型 column is therefore
        // set once, and a width the user drags later survives the following runs.
        if (!widthSet_) grid_->setFieldWidth(QStringLiteral("书籍类型"), 240);  // the class names in full
        widthSet_ = true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// Prints the grid's current rows under the report name 书籍分类报表.
void TfrmBookZL::BitBtn2Click() { printGrid(grid_, QStringLiteral("书籍分类报表"), this); }

// Exports the grid's current rows, as shown, to an Excel file.
void TfrmBookZL::BitBtn3Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
