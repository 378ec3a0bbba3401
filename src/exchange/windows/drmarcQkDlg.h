#pragma once
// "导入期刊Marc数据": the MARC import window over the periodical field map [marcqk], writing
// the preview rows as new issues into 期刊资料 (numbers from the periodical counter or from the
// mapped 期刊编号 cell, prices). No 种次号 and no pre-cataloguing.

#include "exchange/windows/DrMarcdlg.h"

class TfrmDrMarcQk : public MarcImportWindow {
    Q_OBJECT
public:
    explicit TfrmDrMarcQk(QWidget* parent = nullptr);
};
