#pragma once
// The two batch-edit dialogs of the book list's "批量修改" menu:
// - "批量修改资料" replaces one shelf location (存放位置) or holding location (馆藏地) by another
//   in the whole table, or sets 存放位置, 馆藏地 or another column for a range of book numbers;
// - "批量修改选中图书资料" sets one column for the books marked 选中.
// Every question of one "修改" is asked before anything is written, and the changes of one
// "修改" are written together: a No or a refusal leaves every book as it was.

#include "shell/DlgKit.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;

class TfrmEditPiliang : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmEditPiliang(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn3Click();  // 修改: the range of book numbers
    void BitBtn1Click();  // 修改: the whole table

    // 按书籍编号范围修改存放位置和馆藏地
    QLineEdit* rangeFrom;       // Edit1
    QLineEdit* rangeTo;         // Edit2
    QCheckBox* setLocation;     // CheckBox3 修改存放位置为：
    QComboBox* newLocation;     // ComboBox5
    QCheckBox* setHolding;      // CheckBox4 修改馆藏地为：
    QComboBox* newHolding;      // ComboBox6
    QCheckBox* setOther;        // CheckBox5 其他字段：
    QComboBox* otherColumn;     // ComboBox7
    QLineEdit* otherValue;      // Edit3
    // 批量修改全部书籍资料
    QCheckBox* replaceLocation; // CheckBox1
    QComboBox* oldLocation;     // ComboBox1
    QComboBox* toLocation;      // ComboBox2
    QCheckBox* replaceHolding;  // CheckBox2
    QComboBox* oldHolding;      // ComboBox3
    QComboBox* toHolding;       // ComboBox4
};

class TfrmEditpiliangSel : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmEditpiliangSel(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn3Click();  // 修改

    QTreeWidget* books;   // ListView1: 书籍编号, 书籍名称
    QComboBox* column;    // ComboBox1
    QLineEdit* value;     // Edit1
};
