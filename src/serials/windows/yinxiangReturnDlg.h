#pragma once
// "音像、资料、物品归还": the counter's return window on audio-visual loans, in the return modes
// of the counter (mode 1 lists all of the reader's loans ticked; any other takes the reader
// first, then each scanned item), without rent or fines. Each 归还 returns the ticked loans of
// the reader looked up in one transaction. Modeless; Esc does not close it.

#include "circulation/windows/ReturnWindow.h"

class TfrmYinXiangReturn : public ReturnWindow {
    Q_OBJECT
public:
    explicit TfrmYinXiangReturn(QWidget* parent = nullptr);

    // The picture buttons of the top strip.
    void SpeedButton6Click() { BitBtn1Click(); }   // 归还 (F5)
    void SpeedButton4Click() { tickAll(); }        // 选中全部
    void SpeedButton7Click() { untickAll(); }      // 取消选中
    void SpeedButton10Click() { BitBtn3Click(); }  // 清空 (F7)
};
