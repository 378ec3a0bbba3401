#pragma once
// "书籍归还": the counter's return window on books, with its three return modes.

#include "circulation/windows/ReturnWindow.h"

class Tfrmbookreturn : public ReturnWindow {
    Q_OBJECT
public:
    explicit Tfrmbookreturn(QWidget* parent = nullptr);
};
