#pragma once
// "选择书籍" with its own search: finds a book in 书籍资料 by one column, a comparison and a
// value, and returns its number. Shown, it lists the first 1000 books by number; a search
// lists every match.

#include "catalogue/windows/NumberPicker.h"

class TfrmSelBookLd : public NumberPicker {
    Q_OBJECT
public:
    explicit TfrmSelBookLd(QWidget* parent = nullptr);

    QString BookNumber;  // 书籍编号 of the chosen book

    // The columns a search may use, in the order of the column list.
    static const QStringList& searchColumns();

protected:
    void chose(const QString& number) override { BookNumber = number; }
};
