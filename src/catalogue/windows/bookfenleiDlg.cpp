/*
 * Fills the generic group statistics window with the book catalogue's design: eight group
 * captions, the window and report names, and the store's group columns. openGroups lets the rank
 * store open the grouped rows for the chosen column. At showing and after each result, the
 * copy-count columns follow the one-row-per-copy setting.
 */
#include "catalogue/windows/bookfenleiDlg.h"

#include "catalogue/storage/BookRankStore.h"
#include "core/App.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"

namespace {

GroupStatsDlg::Design design() {
    const QStringList captions = {
        QStringLiteral("按书籍名称统计"), QStringLiteral("按作者信息统计"), QStringLiteral("按图书分类统计"),
        QStringLiteral("按出版社名统计"), QStringLiteral("按存放位置统计"), QStringLiteral("按书籍开本统计"),
        QStringLiteral("按所属语种统计"), QStringLiteral("按印刷版面统计"),
    };
    return GroupStatsDlg::catalogueDesign(QStringLiteral("书籍资料分类统计"), QStringLiteral("书籍分类报表"), captions,
                                          bookrankstore::groupColumns(), true);
}

}  // namespace

Tfrmbookfenlei::Tfrmbookfenlei(QWidget* parent) : GroupStatsDlg(design(), parent) { setObjectName(QStringLiteral("frmbookfenlei")); }

void Tfrmbookfenlei::FormShow() { showCounters(); }

void Tfrmbookfenlei::openGroups(DataSet& ds, const QString& column) { bookrankstore::openGroups(ds, column); }

// The visibility is applied again after every result, not only at showing.
void Tfrmbookfenlei::resultShown() { showCounters(); }

void Tfrmbookfenlei::showCounters() {
    // OneToOne equal to 1 hides 馆内数量 and 借出数量; any other value shows them.
    const bool counted = app::settings()->OneToOne != 1;
    grid()->setColumnVisible(QStringLiteral("馆内数量"), counted);
    grid()->setColumnVisible(QStringLiteral("借出数量"), counted);
}
