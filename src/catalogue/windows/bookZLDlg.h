#pragma once
// "书籍分类统计": titles, copies on the shelf and lent, value and share of the collection of
// each top-level class of the category tree, for all books or for those received in a period.
// Each run refills the work table 书籍分类统计, which the grid shows, prints and exports.

#include "core/Day.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QDateEdit;
class QRadioButton;

class TfrmBookZL : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmBookZL(QWidget* parent = nullptr);

    void BitBtn1Click();  // 开始统计
    void BitBtn2Click();  // 报表打印(&P)
    void BitBtn3Click();  // 导出Excel

    // The day both pickers start at.
    static Day firstDay();

private:
    bool widthSet_ = false;
    QRadioButton* allBooks_;    // RadioButton1 统计全部
    QRadioButton* byPeriod_;    // RadioButton2 按入库时间段统计
    QDateEdit* periodFrom_;     // DateTimePicker1
    QDateEdit* periodTo_;       // DateTimePicker2
    DataSet* figures_;          // ADOQuery1: the rows of 书籍分类统计
    ListGrid* grid_;            // DBGridEh1
};
