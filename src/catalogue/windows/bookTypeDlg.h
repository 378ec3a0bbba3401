#pragma once
// "图书类型设置": the category editor. It shows the classes of 图书类型 as a tree built from
// the table, adds classes beside or under the selected one, renames and deletes them, and
// rewrites the cache file excel/tree.txt whenever it closes. The audio-visual type editor is
// the same window over 音像制品类型 and excel/treeyx.txt, with a button that picks a class.

#include "catalogue/storage/BookTypeStore.h"
#include "shell/DlgKit.h"

class TfrmAddBookType;

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmbookType : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmbookType(QWidget* parent = nullptr);

    void FormShow() override;
    void addSiblingClick();  // Button1 "增加同级类别(&A)"
    void addChildClick();    // Button2 "增加下级类别(&N)"
    void renameClick();      // Button3 "修改当前类别(&E)"
    void deleteClick();      // Button4 "删除当前类别(&D)"

    // Stores `node` (its text "分类号*分类名") as a new class under the class of `parentNode`
    // (top level when there is none or it carries no ID) and gives the node the new row's
    // ID. Throws DbError (nothing stored).
    void AddDataToDB(QTreeWidgetItem* node, QTreeWidgetItem* parentNode);

    QTreeWidget* tree() const { return classTree_; }

protected:
    // The editor of another class table; with `picker` the buttons are Button2..Button6 and
    // Button1 "选中当前类型(&S)" (also a double-click) sets Ok and closes.
    TfrmbookType(booktypestore::ClassTable table, bool picker, QWidget* parent);
    void done(int r) override;
    // Shows the dialog that takes one class's number and name.
    virtual TfrmAddBookType* openClassDialog(const QString& caption, const QString& code, const QString& name);
    virtual void pickClick() {}

private:
    void addClass(bool below);
    // Shows the class dialog; true when it returned with both boxes filled (trimmed).
    bool askClass(const QString& caption, const QString& code, const QString& name, QString& codeOut, QString& nameOut);

    QTreeWidget* classTree_;  // TreeView1
    booktypestore::ClassTable table_;
    bool built_ = false;  // the tree shows the table
};
