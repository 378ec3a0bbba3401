#pragma once
// "书籍未还超期查询": the open loans already overdue, or falling due this month, next month, on
// a day ahead or up to a day ahead; an SMS notice to the reader of every listed loan; the
// write-off of a lost loan; print and export. Modeless, on top of the other windows; the list
// reads its rows again when loans are lent, renewed or ended elsewhere.

#include "circulation/rules/LoanQueries.h"
#include "shell/DlgKit.h"

class ChangeFollower;
class DataSet;
class ListGrid;
class QLineEdit;

class TfrmShowCq : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmShowCq(QWidget* parent = nullptr);

    // The opener of the menu entry and of the start-up (ShowOverdue = "是").
    static void openOverdue();

    void FormShow() override;
    // Lists the loans of one of the lists; false after a database message.
    bool showList(loanquery::DueList list, int days = 0);
    void showOverdue();   // 已经超期
    void showThisMonth(); // 本月到期
    void showNextMonth(); // 下月到期
    void dueOnDay();      // the button beside "还有" N "天到期"
    void dueUpTo();       // the button beside N "天内所有到期"
    void sendNotices();   // 发送短信
    void writeOff();      // 丢失处理
    void printReport();   // 报表打印
    void exportData();    // 导出数据

private:
    DataSet* loans_;           // ADOQuery1
    ListGrid* grid_;           // DBGridEh1
    QLineEdit* daysAhead_;     // Edit1: 还有 N 天到期
    QLineEdit* daysWithin_;    // Edit2: N 天内所有到期
    ChangeFollower* follower_;
};
