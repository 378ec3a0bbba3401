/*
 * Builds three reader loan rankings on the shared ranking window. design(by) derives the columns,
 * fields and caption from the store's ranking columns, and openRanking passes the stored kind, the
 * optional period and the top count to the store.
 */
#include "circulation/windows/readerSortDlg.h"

namespace {

using circulationstatisticsstore::ReaderRanking;

RankingDlg::Design design(ReaderRanking by) {
    RankingDlg::Design d;
    const QStringList g = circulationstatisticsstore::rankingColumns(by);
    // 借阅次数 goes second: store columns {A, B, C} give the grid A, 借阅次数, B, C, and A is also the
    // total and label field.
    d.columns = QStringList{g.first(), QStringLiteral("借阅次数")} + g.mid(1);
    d.totalField = g.first();
    d.countField = QStringLiteral("借阅次数");
    d.labelField = g.first();
    switch (by) {
    case ReaderRanking::Readers: d.caption = QStringLiteral("读者借阅排行榜"); break;
    case ReaderRanking::Types:
        d.caption = QStringLiteral("读者类型借阅排行榜");
        // Only the type and department rankings set skipUnreadable.
        d.skipUnreadable = true;
        break;
    case ReaderRanking::Departments:
        d.caption = QStringLiteral("读者部门借阅排行榜");
        d.skipUnreadable = true;
        break;
    }
    return d;
}

}  // namespace

ReaderRankingDlg::ReaderRankingDlg(ReaderRanking by, QWidget* parent) : RankingDlg(design(by), parent), by_(by) {}

void ReaderRankingDlg::openRanking(DataSet& ds, const std::optional<DateRange>& period, int top) {
    circulationstatisticsstore::openReaderRanking(ds, by_, period, top);
}

TfrmReaderSort::TfrmReaderSort(QWidget* parent) : ReaderRankingDlg(ReaderRanking::Readers, parent) {
    setObjectName(QStringLiteral("frmReaderSort"));
}

TfrmReaderSortType::TfrmReaderSortType(QWidget* parent) : ReaderRankingDlg(ReaderRanking::Types, parent) {
    setObjectName(QStringLiteral("frmReaderSortType"));
}

TfrmReaderSortDep::TfrmReaderSortDep(QWidget* parent) : ReaderRankingDlg(ReaderRanking::Departments, parent) {
    setObjectName(QStringLiteral("frmReaderSortDep"));
}
