#pragma once
// "书籍注销": finds one book by its number (typed, scanned or picked) and withdraws it: the
// book's row moves into the register 书籍注销 with the day, the reason, a remark and the
// operator. Date, reason and remark stay for the next book while the window is open.

#include "catalogue/windows/WithdrawItemDlg.h"

class TfrmbookZx : public WithdrawItemDlg {
    Q_OBJECT
public:
    explicit TfrmbookZx(QWidget* parent = nullptr);

    // The book shown (its 书籍资料 ID), 0 when none.
    int shownBook() const { return shownId(); }

    // The book columns the read-only boxes show, in order.
    static const QStringList& displayedColumns();
};
