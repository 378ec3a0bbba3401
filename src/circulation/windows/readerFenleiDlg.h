#pragma once
// "读者资料分类统计": the readers counted by sex, reader type or department, with their deposits
// and loans, in a grid and as red (readers) and green (deposits) bars. The main menu's
// 按…统计 entries check the column's button and call bt() before showing it.

#include "shell/windows/StatWindows.h"

class TfrmReaderFenlei : public GroupStatsDlg {
    Q_OBJECT
public:
    explicit TfrmReaderFenlei(QWidget* parent = nullptr);

protected:
    void openGroups(DataSet& ds, const QString& column) override;
};
