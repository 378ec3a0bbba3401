#pragma once
// The two batch-edit dialogs of the book list's "批量修改" menu:
// - "批量修改资料" replaces one shelf location (存放位置) or holding location (馆藏地) by another
//   in the whole table, or sets 存放位置, 馆藏地 or another column for a range of book numbers;
// - "批量修改选中图书资料" sets one column for the books_ marked 选中.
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

private:
    // 按书籍编号范围修改存放位置和馆藏地
    QLineEdit* rangeFrom_;       // Edit1
    QLineEdit* rangeTo_;         // Edit2
    QCheckBox* setLocation_;     // CheckBox3 修改存放位置为：
    QComboBox* newLocation_;     // ComboBox5
    QCheckBox* setHolding_;      // CheckBox4 修改馆藏地为：
    QComboBox* newHolding_;      // ComboBox6
    QCheckBox* setOther_;        // CheckBox5 其他字段：
    QComboBox* otherColumn_;     // ComboBox7
    QLineEdit* otherValue_;      // Edit3
    // 批量修改全部书籍资料
    QCheckBox* replaceLocation_; // CheckBox1
    QComboBox* oldLocation_;     // ComboBox1
    QComboBox* toLocation_;      // ComboBox2
    QCheckBox* replaceHolding_;  // CheckBox2
    QComboBox* oldHolding_;      // ComboBox3
    QComboBox* toHolding_;       // ComboBox4
};

class TfrmEditpiliangSel : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmEditpiliangSel(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn3Click();  // 修改

private:
    QTreeWidget* books_;   // ListView1: 书籍编号, 书籍名称
    QComboBox* column_;    // ComboBox1
    QLineEdit* value_;     // Edit1
};
