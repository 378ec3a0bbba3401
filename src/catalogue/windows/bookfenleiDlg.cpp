#include "catalogue/windows/bookfenleiDlg.h"

#include "catalogue/storage/BookRankStore.h"
#include "core/App.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"

GroupStatsDlg::Design bookfenlei::valueAndCopies(const QString& caption, const QString& printTitle) {
    GroupStatsDlg::Design d;
    d.caption = caption;
    d.printTitle = printTitle;
    d.fields = {QStringLiteral("总价格"), QStringLiteral("总数量")};
    d.moneyFields = {QStringLiteral("总价格")};
    d.redField = QStringLiteral("总价格");
    d.greenField = QStringLiteral("总数量");
    d.redText = QStringLiteral("红色代表[合计价格]");
    d.greenText = QStringLiteral("绿色代表[合计数量]");
    return d;
}

namespace {

GroupStatsDlg::Design design() {
    GroupStatsDlg::Design d = bookfenlei::valueAndCopies(QStringLiteral("书籍资料分类统计"), QStringLiteral("书籍分类报表"));
    const QStringList captions = {
        QStringLiteral("按书籍名称统计"), QStringLiteral("按作者信息统计"), QStringLiteral("按图书分类统计"),
        QStringLiteral("按出版社名统计"), QStringLiteral("按存放位置统计"), QStringLiteral("按书籍开本统计"),
        QStringLiteral("按所属语种统计"), QStringLiteral("按印刷版面统计"),
    };
    for (int i = 0; i < captions.size(); ++i) d.choices.push_back({captions[i], bookrankstore::groupColumns()[i]});
    d.fields << QStringLiteral("馆内数量") << QStringLiteral("借出数量") << QStringLiteral("借出次数");
    return d;
}

}  // namespace

Tfrmbookfenlei::Tfrmbookfenlei(QWidget* parent) : GroupStatsDlg(design(), parent) { setObjectName(QStringLiteral("frmbookfenlei")); }

void Tfrmbookfenlei::FormShow() { showCounters(); }

void Tfrmbookfenlei::openGroups(DataSet& ds, const QString& column) { bookrankstore::openGroups(ds, column); }

void Tfrmbookfenlei::resultShown() { showCounters(); }

void Tfrmbookfenlei::showCounters() {
    const bool counted = app::settings()->OneToOne != 1;
    grid()->setColumnVisible(QStringLiteral("馆内数量"), counted);
    grid()->setColumnVisible(QStringLiteral("借出数量"), counted);
}
