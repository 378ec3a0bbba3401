#pragma once
// "期刊资料分类统计": the periodical issues counted by the values of one column (title, editor,
// class name, publisher, shelf, frequency, size or language) with their value, copies, copies
// on the shelf and lent, and loans, from the copy counters, in a grid and as red (value) and
// green (copies) bars. The main menu's 按…统计 entries check the column's button and call bt()
// before showing it.

#include "shell/windows/StatWindows.h"

class TfrmQikanFenLei : public GroupStatsDlg {
    Q_OBJECT
public:
    explicit TfrmQikanFenLei(QWidget* parent = nullptr);

protected:
    void openGroups(DataSet& ds, const QString& column) override;
};
