#pragma once
// "预约天数设置": 系统信息.预约天数, a whole number of days.

#include "shell/windows/NameDlg.h"

class TfrmyyDay : public SysInfoFieldDlg {
    Q_OBJECT
public:
    explicit TfrmyyDay(QWidget* parent = nullptr);
};

