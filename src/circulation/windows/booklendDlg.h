#pragma once
// "书籍借阅": the counter's lending window on books: one-key or list lending, reservations,
// books found by number or by a part of the ISBN.

#include "circulation/windows/LendWindow.h"

class TfrmbookLend : public LendWindow {
    Q_OBJECT
public:
    explicit TfrmbookLend(QWidget* parent = nullptr);
};
