#include "exchange/windows/daochu1Dlg.h"

#include <QLabel>
#include <QProgressBar>

TfrmDaochu1::TfrmDaochu1(QWidget* parent) : TfrmDaoChu(parent) {
    setObjectName(QStringLiteral("frmDaochu1"));
    pb->setVisible(false);
}

void TfrmDaochu1::start() { TfrmDaoChu::start(QStringLiteral("系统正在搜索封面图片,请稍后......"), 1); }
