/*
 * Sets up the grouped statistics window for audio-visual items: design() builds the choices and
 * fields, and the window calls openGroups to fill its data set for the chosen column.
 */
#include "serials/windows/yinxiangfenleiDlg.h"

#include "serials/storage/AudioVisualStore.h"

namespace {

GroupStatsDlg::Design design() {
    GroupStatsDlg::Design d;
    d.caption = QStringLiteral("音像制品分类统计");
    d.printTitle = QStringLiteral("音像分类报表");
    // Each store column becomes one choice, e.g. 名称 gives "按名称统计" with 名称 as the value passed to
    // openGroups.
    for (const QString& column : audiovisualstore::groupColumns())
        d.choices.push_back({QStringLiteral("按") + column + QStringLiteral("统计"), column});
    d.fields = {QStringLiteral("总价格"), QStringLiteral("总数量")};
    d.moneyFields = {QStringLiteral("总价格")};
    // 总价格 is drawn in red and 总数量 in green, matching the legend texts below.
    d.redField = QStringLiteral("总价格");
    d.greenField = QStringLiteral("总数量");
    d.redText = QStringLiteral("红色代表[合计价格]");
    d.greenText = QStringLiteral("绿色代表[合计数量]");
    return d;
}

}  // namespace

TfrmYinXiangFenlei::TfrmYinXiangFenlei(QWidget* parent) : GroupStatsDlg(design(), parent) {
    setObjectName(QStringLiteral("frmYinXiangFenlei"));
}

void TfrmYinXiangFenlei::openGroups(DataSet& ds, const QString& column) { audiovisualstore::openGroups(ds, column); }
