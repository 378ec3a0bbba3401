#pragma once
// "期刊归还" (F6): the counter's return window on periodical loans. Return mode 1 lists all of
// the reader's loans ticked; any other mode takes the reader first, then each scanned issue
// (periodicals have no one-key return).

#include "circulation/windows/ReturnWindow.h"

class Tfrmqikanreturn : public ReturnWindow {
    Q_OBJECT
public:
    explicit Tfrmqikanreturn(QWidget* parent = nullptr);
};
