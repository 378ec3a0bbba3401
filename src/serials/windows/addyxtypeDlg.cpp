/*
 * Reuses the book-type dialog for audio-visual types, with its own caption and "*" refused.
 */
#include "serials/windows/addyxtypeDlg.h"

TfrmAddYxType::TfrmAddYxType(QWidget* parent) : TfrmAddBookType(parent) {
    setObjectName(QStringLiteral("frmAddYxType"));
    setWindowTitle(QStringLiteral("添加修改音像制品类型"));
    refuseStarInName = true;
}
