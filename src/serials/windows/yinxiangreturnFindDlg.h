#pragma once
// "音像、资料、物品归还查询": the audio-visual returns with their item and reader.

#include "serials/windows/yinxiangLendFindDlg.h"

class TfrmYinXiangReturnFind : public YinXiangHistoryDlg {
    Q_OBJECT
public:
    explicit TfrmYinXiangReturnFind(QWidget* parent = nullptr);
};
