/*
 * The return history: the same window bound to History::Returns, with its own caption, report
 * title and object name.
 */
#include "serials/windows/yinxiangreturnFindDlg.h"

TfrmYinXiangReturnFind::TfrmYinXiangReturnFind(QWidget* parent)
    : YinXiangHistoryDlg(audiovisualstore::History::Returns, QStringLiteral("音像、资料、物品归还查询"),
                         QStringLiteral("音像归还报表"), parent) {
    setObjectName(QStringLiteral("frmYinXiangReturnFind"));
}
