#pragma once
// "图书类型设置": the category editor. It shows the classes of 图书类型 as a tree built from
// the table, adds classes beside or under the selected one, renames and deletes them, and
// rewrites the cache file excel/tree.txt whenever it closes.

#include "shell/DlgKit.h"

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
    void done(int r) override;

private:
    void addClass(bool below);
    // Shows the class dialog; true when it returned with both boxes filled (trimmed).
    bool askClass(const QString& caption, const QString& code, const QString& name, QString& codeOut, QString& nameOut);

    QTreeWidget* classTree_;  // TreeView1
    bool built_ = false;  // the tree shows the table
};
