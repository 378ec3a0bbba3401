/*
 * Specialises the ranking dialog for periodicals. design() sets the caption, the columns and the
 * fields used for the total, the count and the bar labels. openRanking() fills the data set with
 * the lending ranking of periodical items for the optional period, limited to the top count.
 */
#include "serials/windows/qikansortDlg.h"

#include "catalogue/storage/BookRankStore.h"

namespace {

RankingDlg::Design design() {
    RankingDlg::Design d;
    d.caption = QStringLiteral("期刊借阅排行榜");
    d.columns = {QStringLiteral("期刊名称"), QStringLiteral("借出次数"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
                 QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名")};
    d.totalField = QStringLiteral("期刊名称");
    d.countField = QStringLiteral("借出次数");
    d.labelField = QStringLiteral("期刊名称");
    return d;
}

}  // namespace

Tfrmqikansort::Tfrmqikansort(QWidget* parent) : RankingDlg(design(), parent) { setObjectName(QStringLiteral("frmqikansort")); }

void Tfrmqikansort::openRanking(DataSet& ds, const std::optional<DateRange>& period, int top) {
    bookrankstore::openLendingRanking(ds, period, top, itemliststore::periodicals());
}
