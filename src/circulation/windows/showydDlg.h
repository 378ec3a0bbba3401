#pragma once
// "查看读者预定": the readers' reservations and return requests that the web front end
// wrote. Every show purges the expired reservations first; the librarian deletes one or all,
// prints and exports both lists.

#include <functional>

#include "shell/DlgKit.h"

class Connection;
class DataSet;
class ListGrid;
class QDateEdit;

class TfrmShowYd : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmShowYd(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 删除当前预定(&C)
    void BitBtn2Click();  // 删除全部预定(&D)
    void BitBtn3Click();  // 导出EXCEL (reservations)
    void BitBtn4Click();  // 打印报表 (reservations)
    void BitBtn6Click();  // 删除当前申请
    void BitBtn7Click();  // 删除全部申请
    void BitBtn8Click();  // 导出EXCEL (requests)
    void BitBtn9Click();  // 打印报表 (requests)

private:
    void openReservations();
    void openRequests();
    void deleteCurrent(DataSet* rows, const QString& question, const QString& key,
                       bool (*remove)(const Connection&, long long));
    void deleteAll(const QString& question, void (*remove)(const Connection&), const std::function<void()>& reopen);

    ListGrid* reservationGrid_;  // DBGridEh1
    ListGrid* requestGrid_;      // DBGridEh2
    QDateEdit* purgeDate_;       // DateTimePicker1 (hidden): the day the purge keeps from
    DataSet* reservations_;
    DataSet* requests_;
};
