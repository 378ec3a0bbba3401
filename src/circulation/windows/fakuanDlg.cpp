/*
 * Builds the rent and fine statistics dialog: a date range, eight read-only sum boxes and two pie
 * charts. BitBtn1Click asks the statistics store for the sums over the chosen days, writes them
 * into the boxes and redraws both pies. BitBtn2Click copies the dates, the box texts and pictures
 * of the charts into the fakuan report and previews it. The report takes what the boxes show, so
 * printing before counting prints the zeros FormShow puts there.
 */
#include "circulation/windows/fakuanDlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Day.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/StatChart.h"
#include "shell/windows/yulandlg.h"

TfrmFaKuan::TfrmFaKuan(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmFaKuan"));
    setWindowTitle(QStringLiteral("租金罚款统计"));
    resize(860, 620);

    fromDate_ = ui::named<QDateEdit>(this, "DateTimePicker1");
    toDate_ = ui::named<QDateEdit>(this, "DateTimePicker2");
    for (QDateEdit* e : {fromDate_, toDate_}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择时间段： 从"), this));
    top->addWidget(fromDate_);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(toDate_);
    top->addStretch();
    top->addLayout(dlgkit::buttonRow({
        dlgkit::button("BitBtn1", QStringLiteral("统计(&E)"), this, &TfrmFaKuan::BitBtn1Click),
        dlgkit::button("BitBtn2", QStringLiteral("打印(&P)"), this, &TfrmFaKuan::BitBtn2Click),
        dlgkit::button("BitBtn3", QStringLiteral("关闭"), this, &QDialog::reject),
    }));

    auto* sums = new QGridLayout;
    // Pairs each label with its Edit number, listed in screen order; the Edit number is also the
    // index into sums_.
    const struct {
        const char* label;
        int edit;
    } places[] = {{"书籍超期罚款：", 1}, {"书籍租金金额：", 4}, {"期刊超期罚款：", 2}, {"期刊租金金额：", 5},
                  {"共计超期罚款：", 3}, {"共计租金金额：", 6}, {"丢失罚款金额：", 8}, {"合计金额：", 7}};
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "Edit" + QByteArray::number(places[i].edit);
        QLineEdit* e = ui::named<QLineEdit>(this, name.constData());
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        // sums_[0] is never set; indexes 1 to 8 match the Edit numbers, so later loops run from 1
        // to 8.
        sums_[places[i].edit] = e;
        // Two sums per row, each taking three columns (label, box, 元): i = 5 gives row 2, columns
        // 3 to 5, the 共计租金金额 entry.
        const int row = i / 2, col = (i % 2) * 3;
        sums->addWidget(new QLabel(QString::fromUtf8(places[i].label), this), row, col);
        sums->addWidget(e, row, col + 1);
        sums->addWidget(new QLabel(QStringLiteral("元"), this), row, col + 2);
    }

    fineChart_ = new StatChart(this);
    rentChart_ = new StatChart(this);
    rentChart_->setObjectName(QStringLiteral("Chart2"));
    auto* charts = new QHBoxLayout;
    charts->addWidget(fineChart_);
    charts->addWidget(rentChart_);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(sums);
    main->addLayout(charts, 1);
}

void TfrmFaKuan::FormShow() {
    for (int i = 1; i <= 8; ++i) sums_[i]->setText(QStringLiteral("0"));
    // The pies of an earlier count would not match the zeros.
    fineChart_->clear();
    rentChart_->clear();
    fromDate_->setDate(Day::today().date());
    toDate_->setDate(Day::today().date());
}

void TfrmFaKuan::BitBtn1Click() {
    circulationstatisticsstore::FineSums s;
    try {
        // Passes the two picked dates as the range; on a database error the boxes and pies keep
        // their previous content.
        s = circulationstatisticsstore::fineSums(app::session().connection(), {fromDate_->date(), toDate_->date()});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Index 0 is a filler so shown[i] goes to sums_[i]; for example, shown[7] = s.all() fills
    // Edit7, 合计金额.
    const Money shown[9] = {{}, s.bookFines, s.periodicalFines, s.fines(), s.bookRents, s.periodicalRents, s.rents(), s.all(), s.lostFines};
    for (int i = 1; i <= 8; ++i) sums_[i]->setText(shown[i].toString());
    // Each slice carries its value as a double for the pie's size and the money text for its
    // label.
    auto slice = [](const char* name, Money m) { return StatChart::Slice{QString::fromUtf8(name), m.toDouble(), m.toString()}; };
    // Each pie holds its total as a third slice; the lost-book fines are not charted.
    fineChart_->showPie(QStringLiteral("罚款金额统计"), {slice("书籍超期罚款", s.bookFines), slice("期刊超期罚款", s.periodicalFines),
                                                    slice("共计超期罚款", s.fines())});
    rentChart_->showPie(QStringLiteral("租金金额统计"), {slice("书籍租金金额", s.bookRents), slice("期刊租金金额", s.periodicalRents),
                                                    slice("共计租金金额", s.rents())});
}

void TfrmFaKuan::BitBtn2Click() {
    const QSize box(352, 320);  // the report's 88 × 80 mm boxes, 4 pixels a millimetre
    // Both pictures are rendered at the same fixed size before the preview opens.
    const QImage rents = rentChart_->picture(box);
    const QImage fines = fineChart_->picture(box);
    previewReportFile(QStringLiteral("fakuan"), nullptr, [&](report::Report& r) {
        // Memo1 and Memo3 receive the range's dates formatted through Day.
        r.setText(QStringLiteral("Memo1"), Day(fromDate_->date()).toString());
        r.setText(QStringLiteral("Memo3"), Day(toDate_->date()).toString());
        const struct {
            const char* memo;
            int edit;
        } memos[] = {{"Memo13", 1}, {"Memo5", 2}, {"Memo6", 3}, {"Memo7", 4}, {"Memo11", 5}, {"Memo12", 6}, {"Memo17", 7}, {"Memo19", 8}};
        // Memo names map to Edit numbers, so each memo gets exactly the text the box shows;
        // Memo17, for example, gets Edit7's total.
        for (const auto& m : memos) r.setText(QString::fromUtf8(m.memo), sums_[m.edit]->text());
        // The report's first chart shows the rents, its second the fines.
        r.setImage(QStringLiteral("Chart1"), rents);
        r.setImage(QStringLiteral("Chart2"), fines);
    }, this);
}
