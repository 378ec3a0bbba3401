#pragma once
// "期刊目录管理": the entries of the tables of contents (期刊目录) with search, add, edit, delete,
// print and export. The periodical list opens it on every entry or on the entries of one issue;
// the entries listed are read again after an entry was added or changed.

#include <QList>

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class TfrmqikanMulu : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmqikanMulu(QWidget* parent = nullptr);

    // Before showing: every entry in the order of issue, or the entries of one issue. Throws
    // DbError.
    void listAll();
    void listIssue(const QString& name, const QString& issue);

    void FormShow() override;
    void SpeedButton3Click();   // search (Enter in the search box)
    void SpeedButton19Click();  // 高级查询
    void SpeedButton20Click();  // 显示全部
    void SpeedButton14Click();  // 添加目录
    void SpeedButton15Click();  // 修改资料 (a double click)
    void SpeedButton16Click();  // 删除目录
    void SpeedButton23Click();  // 报表打印
    void SpeedButton24Click();  // 导出数据

    // The entries listed (ADOQuery1).
    DataSet* dataSet() const { return entries_; }

private:
    // Lists the entries of `where`; false after the database's message (the rows stay).
    bool list(const query::SqlCondition& where, bool inIssueOrder = false);
    void reread();
    // Widths that fit the usual contents, once the first result gives the grid its columns.
    void setWidths();

    DataSet* entries_;
    ListGrid* grid_;                 // DBGridEh1
    QList<QRadioButton*> searchBy_;  // 按标题, 按关键词, 按作者, 按刊次
    QCheckBox* fuzzy_;               // 模糊查询
    QLineEdit* searchText_;          // Edit1
    bool widthsSet_ = false;
};
