#include "serials/windows/qikanFenleiDlg.h"

#include "catalogue/storage/BookRankStore.h"

namespace {

GroupStatsDlg::Design design() {
    GroupStatsDlg::Design d;
    d.caption = QStringLiteral("期刊资料分类统计");
    d.printTitle = QStringLiteral("期刊分类报表");
    const QStringList captions = {
        QStringLiteral("按期刊名称统计"), QStringLiteral("按主编信息统计"), QStringLiteral("按期刊分类统计"),
        QStringLiteral("按出版社名统计"), QStringLiteral("按存放位置统计"), QStringLiteral("按期刊刊期统计"),
        QStringLiteral("按期刊开本统计"), QStringLiteral("按所属语种统计"),
    };
    const QStringList& columns = bookrankstore::groupColumns(itemliststore::periodicals());
    for (int i = 0; i < captions.size(); ++i) d.choices.push_back({captions[i], columns[i]});
    d.fields = {QStringLiteral("总价格"), QStringLiteral("总数量"), QStringLiteral("馆内数量"), QStringLiteral("借出数量"),
                QStringLiteral("借出次数")};
    d.moneyFields = {QStringLiteral("总价格")};
    d.redField = QStringLiteral("总价格");
    d.greenField = QStringLiteral("总数量");
    d.redText = QStringLiteral("红色代表[合计价格]");
    d.greenText = QStringLiteral("绿色代表[合计数量]");
    return d;
}

}  // namespace

TfrmQikanFenLei::TfrmQikanFenLei(QWidget* parent) : GroupStatsDlg(design(), parent) {
    setObjectName(QStringLiteral("frmQikanFenLei"));
}

void TfrmQikanFenLei::openGroups(DataSet& ds, const QString& column) {
    bookrankstore::openGroups(ds, column, itemliststore::periodicals());
}
