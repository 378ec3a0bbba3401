#pragma once
// "澜瀚版查询图书数据库": searches the reference catalogue's books (masterdb, 澜瀚版 option) by
// one criterion, exactly or anywhere in the column, and copies the chosen book into the book
// row of the entry window. The window lives for the run, so its last result is still there
// when it is opened again.
//
//     windows::open<TfrmFindLhbBook>({}, [&](TfrmFindLhbBook* w) { w->setConnections(&reference, row); });
//
// Ticking a criterion unticks the others and puts the cursor into its box; Enter in a box
// searches. A search with no criterion ticked repeats the last one (the first does nothing).
// 选中当前图书, a double-click or Return in the grid copy the current book and close.

#include <QString>

#include "exchange/storage/ReferenceStore.h"
#include "shell/DlgKit.h"

class Connection;
class DataSet;
class ListGrid;
class QCheckBox;
class QLineEdit;

class TfrmFindLhbBook : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmFindLhbBook(QWidget* parent = nullptr);

    // The reference catalogue searched, and the edited book row a chosen book goes into.
    void setConnections(const Connection* reference, DataSet* bookRow);

    void BitBtn1Click();  // 查询
    void BitBtn2Click();  // 取消
    void BitBtn3Click();  // 选中当前图书

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ticked(int criterion, bool on);

    static constexpr int kCriteria = 4;
    QCheckBox* criteria[kCriteria];  // CheckBox1 条形码, CheckBox2 书名拼音, CheckBox3 书籍名称, CheckBox4 ISBN
    QLineEdit* values[kCriteria];    // Edit1 .. Edit4
    QCheckBox* fuzzy;                // CheckBox5 模糊查询
    ListGrid* grid;                  // DBGridEh1
    DataSet* found;                  // ADOQuery1
    DataSet* bookRow_ = nullptr;

    // The last search, repeated when no criterion is ticked.
    struct Search {
        referencestore::Criterion criterion;
        QString text;
        bool fuzzy;
    };
    bool searched_ = false;
    Search last_{referencestore::Criterion::BarCode, QString(), false};
};
