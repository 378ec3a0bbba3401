#include "serials/windows/yinxiangfenleiDlg.h"

#include "catalogue/windows/bookfenleiDlg.h"
#include "serials/storage/AudioVisualStore.h"

namespace {

GroupStatsDlg::Design design() {
    GroupStatsDlg::Design d = bookfenlei::valueAndCopies(QStringLiteral("音像制品分类统计"), QStringLiteral("音像分类报表"));
    for (const QString& column : audiovisualstore::groupColumns())
        d.choices.push_back({QStringLiteral("按") + column + QStringLiteral("统计"), column});
    return d;
}

}  // namespace

TfrmYinXiangFenlei::TfrmYinXiangFenlei(QWidget* parent) : GroupStatsDlg(design(), parent) {
    setObjectName(QStringLiteral("frmYinXiangFenlei"));
}

void TfrmYinXiangFenlei::openGroups(DataSet& ds, const QString& column) { audiovisualstore::openGroups(ds, column); }
