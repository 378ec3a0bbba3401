#pragma once
// "期刊借阅查询": the open periodical loans with their issue and reader, searched by the issue's
// number or the reader's (typed or read from the card), the condition builder, listed whole or
// only the overdue ones (显示超期). "期刊归还查询" (Tfrmqikanreturnfind) is the same window over
// the returns, with the rent and fine of each. Both keep their last result between showings.

#include "circulation/windows/LoanFindWindow.h"

// The two searchable windows: the quick search and the tools, 显示超期 with the loans only.
class PeriodicalHistoryWindow : public LoanFindWindow {
    Q_OBJECT
protected:
    PeriodicalHistoryWindow(loanquerystore::History history, const QString& layoutName, const QString& printTitle,
                            QWidget* parent);
};

class Tfrmqikanlendfind : public PeriodicalHistoryWindow {
    Q_OBJECT
public:
    explicit Tfrmqikanlendfind(QWidget* parent = nullptr);

    static void openFromMenu();  // 期刊借阅查询
    static void openToday();     // 今日借出期刊
};

class Tfrmqikanreturnfind : public PeriodicalHistoryWindow {
    Q_OBJECT
public:
    explicit Tfrmqikanreturnfind(QWidget* parent = nullptr);

    static void openFromMenu();  // 期刊归还查询
    static void openToday();     // 今日归还期刊
};

// "期刊未还超期查询": the periodical loans due before today, by reader, read again at every
// show and when loans change; print and export. Modeless.
class TfrmshowqkCq : public LoanFindWindow {
    Q_OBJECT
public:
    explicit TfrmshowqkCq(QWidget* parent = nullptr);

    static void openOverdue();

    void FormShow() override;
};
