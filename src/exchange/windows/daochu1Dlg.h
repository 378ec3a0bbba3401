#pragma once
// The progress window of the cover search: the progress window's look without a bar, saying
// "系统正在搜索封面图片,请稍后......"; a click on it hides it.

#include "catalogue/windows/DaoChuDlg.h"

class TfrmDaochu1 : public TfrmDaoChu {
    Q_OBJECT
public:
    explicit TfrmDaochu1(QWidget* parent = nullptr);
    // Shows the window.
    void start();
};
