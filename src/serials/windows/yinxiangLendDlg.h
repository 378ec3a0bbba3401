#pragma once
// "音像、资料、物品借阅": the counter's lending window on audio-visual items. Every reader may
// hold 1000 items for 1000 days; the items scanned by number are listed and lent together on
// 借阅 (F5), in one transaction. Modeless, not on top of other windows.

#include "circulation/windows/LendWindow.h"

class TfrmYinXiangLend : public LendWindow {
    Q_OBJECT
public:
    explicit TfrmYinXiangLend(QWidget* parent = nullptr);

    void SpeedButton2Click() { Edit7Scan(); }  // add the item of 编号
};
