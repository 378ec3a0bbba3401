/*
 * Fills GroupStatsDlg's catalogue design with the window and report titles, eight 按…统计 captions
 * and the group columns bookrankstore gives for the periodical table. openGroups fills the data
 * set for the chosen column from that same table.
 */
#include "serials/windows/qikanFenleiDlg.h"

#include "catalogue/storage/BookRankStore.h"

namespace {

GroupStatsDlg::Design design() {
    const QStringList captions = {
        QStringLiteral("按期刊名称统计"), QStringLiteral("按主编信息统计"), QStringLiteral("按期刊分类统计"),
        QStringLiteral("按出版社名统计"), QStringLiteral("按存放位置统计"), QStringLiteral("按期刊刊期统计"),
        QStringLiteral("按期刊开本统计"), QStringLiteral("按所属语种统计"),
    };
    return GroupStatsDlg::catalogueDesign(QStringLiteral("期刊资料分类统计"), QStringLiteral("期刊分类报表"), captions,
                                          bookrankstore::groupColumns(itemliststore::periodicals()), true);
}

}  // namespace

TfrmQikanFenLei::TfrmQikanFenLei(QWidget* parent) : GroupStatsDlg(design(), parent) {
    setObjectName(QStringLiteral("frmQikanFenLei"));
}

void TfrmQikanFenLei::openGroups(DataSet& ds, const QString& column) {
    bookrankstore::openGroups(ds, column, itemliststore::periodicals());
}
