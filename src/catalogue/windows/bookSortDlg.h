#pragma once
// "书籍借阅排行榜": titles ranked by loans, over all time (the books' lending counters) or over
// a period (the returns in it), the first N in a grid and as bars.

#include "shell/windows/StatWindows.h"

class TfrmBookSort : public RankingDlg {
    Q_OBJECT
public:
    explicit TfrmBookSort(QWidget* parent = nullptr);

protected:
    void openRanking(DataSet& ds, const std::optional<DateRange>& period, int top) override;
};
