#pragma once
// "书籍预编管理": the pre-catalogued book records (书籍预编) edited in a grid, with the
// category tree, search, selection marks, deletion, the batch conversion of ISBNs to 13
// digits, print and export.

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace query {
struct SqlCondition;
}

class TfrmbookYb : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmbookYb(QWidget* parent = nullptr);

    void FormShow() override;
    void showAll();            // 显示全部
    void treeClick(QTreeWidgetItem* item);
    void search();             // the search button, Enter in the box
    void findClick();          // 高级查询
    void addClick();           // 添加预编
    void saveClick();          // 保存资料
    void deleteClick();        // 删除书籍
    void deleteMarkedClick();  // 删除选中
    void showMarked();         // 【只显示选中记录】
    void markAll();            // 【选中全部记录】
    void unmarkAll();          // 【把选中记录变为不选中】
    void isbnTo13();           // 【批量修改ISBN为标准13位】
    void printClick();         // 报表打印
    void exportClick();        // 导出数据

    // The grid's own layout file under database/.
    static constexpr const char* kLayout = "bookyb";

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private:
    void openRows(const query::SqlCondition& where);
    // Writes a row being edited (not one being inserted) before a command reads the table.
    bool postEdit();

    DataSet* rows_;               // ADOQuery1: the pre-catalogued books shown
    ListGrid* grid_;              // DBGridEh1
    QTreeWidget* classTree_;      // TreeView1
    QLineEdit* searchText_;       // Edit1
    QRadioButton* byIsbn_;        // RadioButton1 按ISBN查询
    QCheckBox* fuzzy_;            // CheckBox1 模糊查询
    QMenu* markMenu_;             // the pop-up of 选中操作
};
