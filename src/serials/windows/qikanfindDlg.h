#pragma once
// "期刊资料查询": the read-only twin of the periodical list for librarians who only look issues
// up: the category tree, the quick search, the condition builder and the grid, without paging,
// totals, marks or any command that changes an issue. Each result is read whole. The same
// window shows the issues received today ("今日入库期刊"), opened on that result.

#include <QList>

#include "core/Day.h"
#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfrmqikanfind : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit Tfrmqikanfind(QWidget* parent = nullptr);

    // Before showing from "今日入库期刊": the issues received on `day`, and the caption
    // "【yyyy-mm-dd】 入库期刊".
    void showReceived(const Day& day);

    void FormShow() override;
    void SpeedButton20Click();  // 显示全部
    void SpeedButton1Click();   // quick search (Enter in the search box)
    void SpeedButton19Click();  // 高级查询
    void TreeView1Click(QTreeWidgetItem* item);

    // The issues listed (ADOQuery1).
    DataSet* dataSet() const { return issues_; }

private:
    // Lists the issues of `where`; false after the database's message (the rows stay).
    bool list(const query::SqlCondition& where, bool byNumber);
    // The column widths and the saved layout, once a result gives the grid its columns.
    void applyLayout();

    DataSet* issues_;
    ListGrid* grid_;                 // DBGridEh1
    QTreeWidget* tree_;              // TreeView1
    QList<QRadioButton*> searchBy_;  // 按期刊编号, 按期刊拼音, 按期刊名称
    QCheckBox* fuzzy_;               // 模糊查询
    QLineEdit* searchText_;          // Edit1
    bool widthsSet_ = false;
    bool layoutPending_ = false;
};
