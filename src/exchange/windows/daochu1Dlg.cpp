/*
 * A progress window without a bar for the cover search, started with one fixed text and a single
 * step.
 */
#include "exchange/windows/daochu1Dlg.h"

TfrmDaochu1::TfrmDaochu1(QWidget* parent) : TfrmDaoChu(parent) {
    setObjectName(QStringLiteral("frmDaochu1"));
    hideBar();
}

void TfrmDaochu1::start() { TfrmDaoChu::start(QStringLiteral("系统正在搜索封面图片,请稍后......"), 1); }
