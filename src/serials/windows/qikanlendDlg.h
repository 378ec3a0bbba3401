#pragma once
// "期刊借阅" (F4): the counter's lending window on periodical issues. Issues are found by
// number, by exact ISSN or by exact title, listed, and lent together on 借阅 (F5).

#include "circulation/windows/LendWindow.h"

class Tfrmqikanlend : public LendWindow {
    Q_OBJECT
public:
    explicit Tfrmqikanlend(QWidget* parent = nullptr);
};
