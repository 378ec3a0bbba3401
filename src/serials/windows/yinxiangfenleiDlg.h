#pragma once
// "音像制品分类统计": the audio-visual items counted by the values of one of eight columns, with
// their total value (价格 × 总数量) and copies, in a grid and as red and green bars. The main
// menu's entry checks 按名称统计 and calls bt("名称") before showing it.

#include "shell/windows/StatWindows.h"

class TfrmYinXiangFenlei : public GroupStatsDlg {
    Q_OBJECT
public:
    explicit TfrmYinXiangFenlei(QWidget* parent = nullptr);

protected:
    void openGroups(DataSet& ds, const QString& column) override;
};
