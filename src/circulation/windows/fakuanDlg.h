#pragma once
// "租金罚款统计": for a period of days, the overdue fines and the rents charged at the return of
// books and periodicals and the lost-book fines, their totals, two pies (fines, rents) and a
// printed report.

#include "circulation/storage/CirculationStatisticsStore.h"
#include "shell/DlgKit.h"

class QDateEdit;
class QLineEdit;
class StatChart;

class TfrmFaKuan : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmFaKuan(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 统计(&E)
    void BitBtn2Click();  // 打印(&P)

    StatChart* fineChart() const { return fineChart_; }
    StatChart* rentChart() const { return rentChart_; }

private:
    QDateEdit* fromDate_;  // DateTimePicker1
    QDateEdit* toDate_;    // DateTimePicker2
    // Edit1 书籍超期罚款, Edit2 期刊超期罚款, Edit3 共计超期罚款, Edit4 书籍租金金额,
    // Edit5 期刊租金金额, Edit6 共计租金金额, Edit7 合计金额, Edit8 丢失罚款金额
    QLineEdit* sums_[9] = {};
    StatChart* fineChart_;  // 罚款金额统计
    StatChart* rentChart_;  // 租金金额统计
};
