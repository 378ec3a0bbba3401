#pragma once
// "书籍条码书标打印": the labels of all books, of a class of the category tree or of a condition,
// previewed in the window with one of five layouts and printed.

#include "catalogue/windows/LabelWindow.h"

class TfrmAllBook : public LabelWindow {
    Q_OBJECT
public:
    explicit TfrmAllBook(QWidget* parent = nullptr);
};
