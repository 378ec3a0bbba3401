/*
 * Shows today's nine figures in read-only boxes and prints them through the "today" report. The
 * constructor builds one grid row per entry of kFigures (caption, box, unit) and names the boxes
 * Edit1 to Edit9. FormShow fills the boxes for today's date from todaystore and refreshes the date
 * label. BitBtn1Click copies the box texts into the report's memos in kMemos order, so kFigures,
 * kMemos, figures and the texts array in FormShow must all keep the same order.
 */
#include "shell/windows/todayDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/storage/TodayStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/windows/yulandlg.h"

namespace {

// The figures in window order: caption and unit.
const std::pair<const char*, const char*> kFigures[] = {
    {"今日入库书籍:", "本"}, {"今日入库期刊:", "本"}, {"今日办证读者:", "人"},
    {"今日借出书籍:", "本"}, {"今日归还书籍:", "本"}, {"今日借出期刊:", "本"},
    {"今日归还期刊:", "本"}, {"今日超期罚款:", "元"}, {"今日丢失罚款:", "元"},
};

// The report objects that print Edit1 .. Edit9.
const char* const kMemos[] = {"Memo10", "Memo11", "Memo12", "Memo13", "Memo14", "Memo17", "Memo18", "Memo19", "Memo29"};

// The label and the printed report both take the date from here, so they show the same text.
QString today() { return Day::today().toString(); }

}  // namespace

TfrmToday::TfrmToday(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmToday"));
    setWindowTitle(QStringLiteral("今日数据"));
    dateLabel = ui::named<QLabel>(nullptr, "Label10");
    QFont f = dateLabel->font();
    f.setBold(true);
    dateLabel->setFont(f);
    auto* box = new QGroupBox;
    auto* grid = new QGridLayout(box);
    // The nine rows match the nine entries of kFigures and kMemos and the size of figures.
    for (int i = 0; i < 9; ++i) {
        figures[i] = ui::named<QLineEdit>(nullptr, QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData());
        figures[i]->setReadOnly(true);
        figures[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(QString::fromUtf8(kFigures[i].first)), i, 0);
        grid->addWidget(figures[i], i, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(kFigures[i].second)), i, 2);
    }
    auto* buttons = dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("打印(&P)"), this, &TfrmToday::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭(&C)"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addWidget(dateLabel);
    main->addWidget(box);
    main->addLayout(buttons);
}

void TfrmToday::FormShow() {
    // Without a connection, nothing is read and the boxes show the values of a default-constructed
    // Figures.
    const todaystore::Figures f =
        app::session().hasConnection() ? todaystore::read(app::session().connection(), Day::today().date()) : todaystore::Figures{};
    const QString texts[9] = {f.booksIn,         f.periodicalsIn,     f.readers,         f.bookLoans, f.bookReturns,
                              f.periodicalLoans, f.periodicalReturns, f.overdueFines(), f.lostFines};
    for (int i = 0; i < 9; ++i) figures[i]->setText(texts[i]);
    dateLabel->setText(QStringLiteral("今天日期:") + today());
}

void TfrmToday::BitBtn1Click() {
    previewReportFile(QStringLiteral("today"), nullptr, [this](report::Report& r) {
        r.setText(QStringLiteral("Memo1"), today());
        r.setText(QStringLiteral("Memo16"), today());
        // Pairs box i with memo i; for example, Edit6 (今日借出期刊) prints in Memo17.
        for (int i = 0; i < 9; ++i) r.setText(QString::fromLatin1(kMemos[i]), figures[i]->text());
    }, this);
}
