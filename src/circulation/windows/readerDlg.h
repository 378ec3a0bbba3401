#pragma once
// "读者资料管理": the reader list. Its query is the dataset that the reader entry window edits:
// adding and changing a reader happen on this list's current result. Under the list the
// current reader's photo and four tabs with the reader's loans and returns.

#include <functional>

#include "circulation/windows/ReaderList.h"

class QLabel;
class QMenu;
class QTabWidget;
class QWidget;

// The loan and return query windows open for one reader from the list's grid menu; they come
// with the counter and register here.
namespace readerlinks {
using Opener = std::function<void(const QString& readerNumber)>;
void setLoanQuery(Opener open);    // 查询正在借阅的书籍
void setReturnQuery(Opener open);  // 查询历史借阅记录
}  // namespace readerlinks

class Tfrmreader : public ReaderListWindow {
    Q_OBJECT
public:
    explicit Tfrmreader(QWidget* parent = nullptr);

    void FormShow() override;
    // The photo and the four tabs of the current reader (DataSource1DataChange).
    void DataSource1DataChange();
    void SpeedButton14Click();  // 添加读者
    void SpeedButton15Click();  // 修改资料 (also a double click)
    void SpeedButton16Click();  // 删除读者
    void SpeedButton17Click();  // 删除选中
    void SpeedButton4Click();   // 批量修改
    void showMarked();          // 【只显示选中记录】
    void markAll();             // 【选中全部记录】
    void unmarkAll();           // 【把选中记录变为不选中】
    void batchPinyin();         // 【批量获取读者姓名拼音简码】
    void printReport(const QString& layout);   // 打印读者条形码 / 打印读者借阅证
    void designReport(const QString& layout);  // 设计读者条形码 / 设计读者借阅证
    void showPhoto();           // 查看照片
    void queryLoans();          // 查询正在借阅的书籍
    void queryReturns();        // 查询历史借阅记录

private:
    void changeMarks(bool on);

    QMenu* selectionMenu_;  // under 选中操作 (SpeedButton18)
    QMenu* printMenu_;      // under 打印条码 (SpeedButton21)
    QMenu* designMenu_;     // under 条码设计 (SpeedButton22)
    QMenu* exportMenu_;     // under 导出数据 (SpeedButton24)
    QMenu* gridMenu_;       // the grid's pop-up
    QWidget* loanPanel_;    // Panel2: the photo and the tabs
    QLabel* photo_;         // Image1
    QTabWidget* loanTabs_;  // PageControl1
    // The tabs 正在借阅的图书, 正在借阅的期刊, 借阅图书历史, 借阅期刊历史: their grids
    // (DBGridEh2..5) and rows (ADOQuery4..7).
    ListGrid* tabGrids_[4] = {};
    DataSet* tabRows_[4] = {};
};
