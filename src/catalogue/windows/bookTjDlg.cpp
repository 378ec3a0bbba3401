/*
 * Lays out five caption and value labels in a two-column grid and keeps the value labels as
 * members. FormShow resets them to "0". BitBtn1Click reads the totals from
 * bookstatisticsstore::listTotals, using the condition and title columns set earlier by
 * setCondition, and passes a flag for whether the OneToOne setting equals 1. setCondition must
 * come before 开始统计, or the count runs on an empty condition.
 */
#include "catalogue/windows/bookTjDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "catalogue/rules/BookStatistics.h"
#include "catalogue/storage/BookStatisticsStore.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmbookTj::TfrmbookTj(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookTj"));
    setWindowTitle(QStringLiteral("书籍统计"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const std::pair<const char*, const char*> items[] = {
        {"Label1", "馆藏总量："}, {"Label3", "借出数量："}, {"Label5", "剩余数量："}, {"Label7", "书籍种类:"}, {"Label9", "图书总价："}};
    static const char* const valueNames[] = {"Label2", "Label4", "Label6", "Label8", "Label10"};
    QLabel* values[5];
    for (int i = 0; i < 5; ++i) {
        // The captions are UTF-8 byte literals, hence fromUtf8.
        grid->addWidget(ui::named<QLabel>(nullptr, items[i].first, QString::fromUtf8(items[i].second)), i, 0, Qt::AlignRight);
        values[i] = ui::named<QLabel>(nullptr, valueNames[i]);
        values[i]->setMinimumWidth(180);
        values[i]->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; font-weight: bold; }"));
        grid->addWidget(values[i], i, 1);
    }
    copies_ = values[0];
    lent_ = values[1];
    remaining_ = values[2];
    titles_ = values[3];
    value_ = values[4];
    // The total value replaces the blue style from the loop with red.
    value_->setStyleSheet(QStringLiteral("QLabel { color: #FF0000; font-weight: bold; }"));

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("开始统计"), this, &TfrmbookTj::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("关闭"), this, &QDialog::reject)}));
}

void TfrmbookTj::setCondition(const query::SqlCondition& condition, const QString& groupColumns) {
    condition_ = condition;
    groupColumns_ = groupColumns;
}

// Every showing starts from zeros instead of the figures of the last count.
void TfrmbookTj::FormShow() {
    for (QLabel* l : {copies_, lent_, remaining_, titles_, value_}) l->setText(QStringLiteral("0"));
}

void TfrmbookTj::BitBtn1Click() {
    bookstatisticsstore::ListTotals t;
    try {
        // If this throws, the method returns before any label is set, so the labels keep what they
        // showed.
        t = bookstatisticsstore::listTotals(app::session().connection(), condition_, app::settings()->OneToOne == 1, groupColumns_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    copies_->setText(QString::number(t.copies));
    lent_->setText(QString::number(t.lent));
    remaining_->setText(QString::number(t.remaining));
    titles_->setText(QString::number(t.titles));
    // The value is formatted by bookstats::totalValueText rather than printed as a plain number
    // like the counts.
    value_->setText(bookstats::totalValueText(t.value));
}
