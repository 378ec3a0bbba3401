#pragma once
// "期刊注销": finds one issue by its number (typed, scanned or picked) and withdraws it: the
// issue's row moves into the register 期刊注销 with the day, the reason, a remark and the
// operator. Date, reason and remark stay for the next issue while the window is open.

#include "catalogue/windows/WithdrawItemDlg.h"

class TfrmQikanZx : public WithdrawItemDlg {
    Q_OBJECT
public:
    explicit TfrmQikanZx(QWidget* parent = nullptr);

    // The issue shown (its 期刊资料 ID), 0 when none.
    int shownIssue() const { return shownId(); }
    // The issue columns the read-only boxes Edit2..Edit10 show, in order.
    static const QStringList& displayedColumns();
};
