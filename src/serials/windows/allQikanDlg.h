#pragma once
// "打印期刊条形码": the barcode labels (report/qikanCode) of all periodical issues, of a class of
// the category tree or of a condition, previewed in the window and printed.

#include "catalogue/windows/LabelWindow.h"

class TfrmAllqikan : public LabelWindow {
    Q_OBJECT
public:
    explicit TfrmAllqikan(QWidget* parent = nullptr);
};
