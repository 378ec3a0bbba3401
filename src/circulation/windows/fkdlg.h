#pragma once
// "丢失罚款管理": the register of lost-book fines, newest first. The librarian searches it by
// reader number, by part of a name or by a range of fine dates, adds fines through the fine
// window, deletes and edits rows in place, prints "丢失罚款报表" and exports the list.

#include "circulation/storage/ReturnStore.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QDateEdit;
class QLineEdit;

class Tfrmfk : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit Tfrmfk(QWidget* parent = nullptr);

    void FormShow() override;

    void searchByNumber();    // 编号 (Enter or its button)
    void searchByName();      // 读者姓名 (Enter or its button)
    void searchByDates();     // 罚款时间 … 到 (its button)
    void ToolButton1Click();  // 添加(F3)
    void ToolButton2Click();  // 删除(F6)
    void ToolButton3Click();  // 显示全部
    void ToolButton4Click();  // 报表打印
    void ToolButton5Click();  // 导出数据

private:
    void open(const returnstore::FineSearch& search);

    ListGrid* grid_;            // DBGridEh1
    DataSet* fines_;            // the fines listed
    QLineEdit* numberSearch_;   // Edit1
    QLineEdit* nameSearch_;     // Edit2
    QDateEdit* from_;           // DateTimePicker1
    QDateEdit* to_;             // DateTimePicker2
};
