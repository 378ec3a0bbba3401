#pragma once
// "书籍续借": the counter's renewal window on books.

#include "circulation/windows/RenewalWindow.h"

class Tfrmbookxulend : public RenewalWindow {
    Q_OBJECT
public:
    explicit Tfrmbookxulend(QWidget* parent = nullptr);
};
