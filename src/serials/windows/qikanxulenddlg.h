#pragma once
// "期刊续借" (F5): the counter's renewal window on periodical loans.

#include "circulation/windows/RenewalWindow.h"

class Tfrmqikanxulend : public RenewalWindow {
    Q_OBJECT
public:
    explicit Tfrmqikanxulend(QWidget* parent = nullptr);
};
