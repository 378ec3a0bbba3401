#include "serials/windows/yinxiangfenleiDlg.h"

#include "serials/storage/AudioVisualStore.h"

namespace {

GroupStatsDlg::Design design() {
    QStringList captions;
    for (const QString& column : audiovisualstore::groupColumns()) captions << QStringLiteral("按") + column + QStringLiteral("统计");
    return GroupStatsDlg::catalogueDesign(QStringLiteral("音像制品分类统计"), QStringLiteral("音像分类报表"), captions,
                                          audiovisualstore::groupColumns(), false);
}

}  // namespace

TfrmYinXiangFenlei::TfrmYinXiangFenlei(QWidget* parent) : GroupStatsDlg(design(), parent) {
    setObjectName(QStringLiteral("frmYinXiangFenlei"));
}

void TfrmYinXiangFenlei::openGroups(DataSet& ds, const QString& column) { audiovisualstore::openGroups(ds, column); }
