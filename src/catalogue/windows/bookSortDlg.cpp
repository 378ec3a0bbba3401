/*
 * Describes the book lending ranking to RankingDlg: the grid columns, two renamed titles, and the
 * fields used for the total, the count and the bar labels. openRanking fills the data set through
 * bookrankstore, then widens the ISBN column.
 */
#include "catalogue/windows/bookSortDlg.h"

#include "catalogue/storage/BookRankStore.h"
#include "shell/ListGrid.h"

namespace {

RankingDlg::Design design() {
    RankingDlg::Design d;
    d.caption = QStringLiteral("书籍借阅排行榜");
    d.columns = {QStringLiteral("书籍名称"), QStringLiteral("借出次数"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                 QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名")};
    d.titles = {{QStringLiteral("标准ISBN"), QStringLiteral("ISBN")}, {QStringLiteral("中图分类"), QStringLiteral("分类号")}};
    d.totalField = QStringLiteral("书籍名称");
    d.countField = QStringLiteral("借出次数");
    d.labelField = QStringLiteral("书籍名称");
    return d;
}

}  // namespace

TfrmBookSort::TfrmBookSort(QWidget* parent) : RankingDlg(design(), parent) { setObjectName(QStringLiteral("frmBookSort")); }

void TfrmBookSort::openRanking(DataSet& ds, const std::optional<DateRange>& period, int top) {
    // The period (empty meaning all time) and the top count are passed on unchanged.
    bookrankstore::openLendingRanking(ds, period, top);
    // A 13-digit ISBN with its hyphens ("978-7-111-12345-6") whole.
    grid()->setFieldChars(QStringLiteral("标准ISBN"), 17);
}
