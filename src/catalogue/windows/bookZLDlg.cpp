#include "catalogue/windows/bookZLDlg.h"

#include <QDate>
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
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/dmdal.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
const QString kTable = QStringLiteral("书籍分类统计");
}  // namespace

QDate TfrmBookZL::firstDay() { return QDate(2010, 11, 23); }

TfrmBookZL::TfrmBookZL(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmBookZL"));
    setWindowTitle(QStringLiteral("书籍分类统计"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 600);

    allBooks = ui::named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("统计全部"));
    allBooks->setChecked(true);
    byPeriod = ui::named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("按入库时间段统计"));
    periodFrom = ui::named<QDateEdit>(nullptr, "DateTimePicker1");
    periodTo = ui::named<QDateEdit>(nullptr, "DateTimePicker2");
    for (QDateEdit* d : {periodFrom, periodTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setDate(firstDay());
    }

    auto* options = new QGroupBox(QStringLiteral("统计方式"));
    auto* row = new QHBoxLayout(options);
    row->addWidget(allBooks);
    row->addSpacing(24);
    row->addWidget(byPeriod);
    row->addWidget(periodFrom);
    row->addWidget(new QLabel(QStringLiteral("到")));
    row->addWidget(periodTo);
    row->addSpacing(24);
    row->addWidget(dlgkit::button("BitBtn1", QStringLiteral("开始统计"), this, &TfrmBookZL::BitBtn1Click));
    row->addWidget(dlgkit::button("BitBtn2", QStringLiteral("报表打印(&P)"), this, &TfrmBookZL::BitBtn2Click));
    row->addWidget(dlgkit::button("BitBtn3", QStringLiteral("导出Excel"), this, &TfrmBookZL::BitBtn3Click));
    row->addWidget(dlgkit::button("BitBtn4", QStringLiteral("关闭返回"), this, &QDialog::reject));
    row->addStretch();

    ADOQuery1 = new DataSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = ui::named<ListGrid>(nullptr, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setColumns({QStringLiteral("书籍类型"), QStringLiteral("种类"), QStringLiteral("总数量"), QStringLiteral("比例"),
                           QStringLiteral("总价格"), QStringLiteral("在馆数量"), QStringLiteral("借出数量")});
    DBGridEh1->setFooterText(QStringLiteral("书籍类型"), QStringLiteral("合计"));
    for (const QString& f : {QStringLiteral("种类"), QStringLiteral("总数量"), QStringLiteral("在馆数量"), QStringLiteral("借出数量")})
        DBGridEh1->setFooterSum(f);
    DBGridEh1->setFooterSum(QStringLiteral("总价格"), 2, QStringLiteral("￥"));
    gridformats::apply(DBGridEh1, {{QStringLiteral("总价格")}, {QStringLiteral("比例")}, {}});

    auto* main = new QVBoxLayout(this);
    main->addWidget(options);
    main->addWidget(DBGridEh1, 1);
}

void TfrmBookZL::BitBtn1Click() {
    const Connection& c = dm->ADOConnection1;
    bookstatisticsstore::CategoryOptions o;
    o.oneToOne = app::settings()->OneToOne == 1;
    o.kindColumns = app::settings()->KindColumns;
    if (byPeriod->isChecked()) o.period = bookstatisticsstore::Period{periodFrom->date(), periodTo->date()};
    ADOQuery1->setConnection(&c);
    try {
        bookstatisticsstore::runCategoryStatistics(c, o);
        ADOQuery1->openTable(kTable);
        if (!widthSet_) DBGridEh1->setFieldWidth(QStringLiteral("书籍类型"), 240);  // the class names in full
        widthSet_ = true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmBookZL::BitBtn2Click() { printGrid(DBGridEh1, QStringLiteral("书籍分类报表"), this); }

void TfrmBookZL::BitBtn3Click() { gridexport::exportGrid(DBGridEh1, gridexport::Format::Excel, this); }
