#pragma once
// "澜瀚版查询期刊数据库": searches the reference periodical catalogue (masterdbqk of the reference
// database) by one of four criteria and copies the chosen hit into the issue the entry window
// edits. Its criteria, texts, hits and last search stay from one opening to the next.

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class Connection;
class DataSet;
class ListGrid;
class QCheckBox;
class QLineEdit;

class TfrmFindLhbQikan : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmFindLhbQikan(QWidget* parent = nullptr);

    // The issue a chosen hit is copied into (the entry window's record), set before showing.
    void setTarget(DataSet* issue) { target_ = issue; }
    // The reference database (the program's second connection unless a test gives another).
    void setConnection(const Connection* c);

    void FormShow() override;
    void BitBtn1Click();  // 查询 (Enter in any of the four boxes)
    void BitBtn3Click();  // 选中当前期刊 (a double click, Return in the list)
    void BitBtn2Click();  // 取消 (Esc)
    // Ticking one criterion unticks the other three and puts the cursor into its box.
    void criterionClicked(int index);

    DataSet* hits() const { return hits_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DataSet* hits_;                // ADOQuery1
    ListGrid* grid_;               // DBGridEh1
    QCheckBox* criteria_[4];       // CheckBox1..4: ISSN, 刊名拼音, 期刊名称, 统一刊号
    QLineEdit* texts_[4];          // Edit1..4
    QCheckBox* fuzzy_;             // CheckBox5 模糊查询
    DataSet* target_ = nullptr;
    const Connection* connection_ = nullptr;
    // The last search's condition; a search without a ticked criterion runs it again.
    query::SqlCondition kept_;
    bool searched_ = false;
};
