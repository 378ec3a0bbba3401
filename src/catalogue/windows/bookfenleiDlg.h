#pragma once
// "书籍资料分类统计": the books counted by the values of one column (title, author, class
// name, publisher, shelf, size, language or print layout) with their value, copies, copies on
// the shelf and lent, and loans, in a grid and as red (value) and green (copies) bars. The
// main menu's 按…统计 entries check the column's button and call bt() before showing it.

#include "shell/windows/StatWindows.h"

class Tfrmbookfenlei : public GroupStatsDlg {
    Q_OBJECT
public:
    explicit Tfrmbookfenlei(QWidget* parent = nullptr);

    void FormShow() override;

protected:
    void openGroups(DataSet& ds, const QString& column) override;
    void resultShown() override;

private:
    // With one row per copy the copy counters mean nothing: their columns are hidden.
    void showCounters();
};
