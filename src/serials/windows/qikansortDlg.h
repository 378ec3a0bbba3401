#pragma once
// "期刊借阅排行榜": periodical titles (issues sharing title, ISSN, editor, class and publisher)
// ranked by loans, over all time (the issues' lending counters) or over a period (the returns
// in it), the first N in a grid and as bars; the chart prints with today's date.

#include "shell/windows/StatWindows.h"

class Tfrmqikansort : public RankingDlg {
    Q_OBJECT
public:
    explicit Tfrmqikansort(QWidget* parent = nullptr);

protected:
    void openRanking(DataSet& ds, const std::optional<DateRange>& period, int top) override;
};
