#pragma once
// "选择图书类型": the category picker. It shows the cached category tree (excel/tree.txt, built
// from 图书类型 when missing); the caller shows it modally and, with Ok, reads the chosen
// class's number and name.

#include "shell/DlgKit.h"

class QTreeWidget;

class Tfrmbooktypesl : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit Tfrmbooktypesl(QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click();  // 选中当前类型(&S)
    void Button6Click();  // 退出当前操作(&Q)
    void Button2Click();  // 图书类别维护(&A)

    bool Ok = false;
    // The selected node's text, class number and class name (empty without a selected node).
    QString selectedText() const;
    QString selectedCode() const;
    QString selectedName() const;

    QTreeWidget* tree() const { return classTree_; }

private:
    void loadTree();

    QTreeWidget* classTree_;  // TreeView1
};
