/*
 * Sets up the shared grouped-statistics window for readers. design() fills in the captions, the
 * three grouping choices, the summed fields and the fields for the red and green bars, and
 * openGroups passes the chosen group column to the store.
 */
#include "circulation/windows/readerFenleiDlg.h"

#include "circulation/storage/CirculationStatisticsStore.h"

namespace {

GroupStatsDlg::Design design() {
    GroupStatsDlg::Design d;
    d.caption = QStringLiteral("读者资料分类统计");
    d.printTitle = QStringLiteral("读者分类报表");
    const QStringList captions = {QStringLiteral("按读者性别统计"), QStringLiteral("按读者类型统计"), QStringLiteral("按单位部门统计")};
    // Captions are paired with readerGroupColumns() by index, so that list must hold at least
    // three columns in the same order.
    for (int i = 0; i < captions.size(); ++i) d.choices.push_back({captions[i], circulationstatisticsstore::readerGroupColumns()[i]});
    d.fields = {QStringLiteral("合计数量"), QStringLiteral("押金金额"), QStringLiteral("借阅次数")};
    d.moneyFields = {QStringLiteral("押金金额")};
    d.redField = QStringLiteral("合计数量");
    d.greenField = QStringLiteral("押金金额");
    d.redText = QStringLiteral("红色代表[合计数量]");
    d.greenText = QStringLiteral("绿色代表[押金金额]");
    return d;
}

}  // namespace

TfrmReaderFenlei::TfrmReaderFenlei(QWidget* parent) : GroupStatsDlg(design(), parent) {
    setObjectName(QStringLiteral("frmReaderFenlei"));
    resize(820, 600);
}

void TfrmReaderFenlei::openGroups(DataSet& ds, const QString& column) { circulationstatisticsstore::openReaderGroups(ds, column); }
