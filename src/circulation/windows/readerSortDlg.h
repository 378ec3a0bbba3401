#pragma once
// The reader rankings by loans, over all time (the readers' loan counters) or over a period
// (the book returns in it): "读者借阅排行榜" by reader (name, type and department together),
// "读者类型借阅排行榜" by reader type and "读者部门借阅排行榜" by department; the first N in a
// grid and as bars.

#include "circulation/storage/CirculationStatisticsStore.h"
#include "shell/windows/StatWindows.h"

class ReaderRankingDlg : public RankingDlg {
    Q_OBJECT
protected:
    ReaderRankingDlg(circulationstatisticsstore::ReaderRanking by, QWidget* parent);
    void openRanking(DataSet& ds, const std::optional<DateRange>& period, int top) override;

private:
    circulationstatisticsstore::ReaderRanking by_;
};

class TfrmReaderSort : public ReaderRankingDlg {
    Q_OBJECT
public:
    explicit TfrmReaderSort(QWidget* parent = nullptr);
};

class TfrmReaderSortType : public ReaderRankingDlg {
    Q_OBJECT
public:
    explicit TfrmReaderSortType(QWidget* parent = nullptr);
};

class TfrmReaderSortDep : public ReaderRankingDlg {
    Q_OBJECT
public:
    explicit TfrmReaderSortDep(QWidget* parent = nullptr);
};
