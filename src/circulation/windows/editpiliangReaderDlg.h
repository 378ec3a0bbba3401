#pragma once
// "批量修改读者资料": moves all readers of one type or one department to another, or deletes
// them. Opened by the reader list's 批量修改.

#include "shell/DlgKit.h"

class QCheckBox;
class QComboBox;
class QLabel;

class TfrmEditpiliangReader : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmEditpiliangReader(QWidget* parent = nullptr);

    QCheckBox* CheckBox1;  // 修改读者类型
    QComboBox* ComboBox1;  // old type
    QComboBox* ComboBox2;  // new type
    QCheckBox* CheckBox2;  // 修改 department
    QComboBox* ComboBox3;  // old department (with "空")
    QLabel* Label2;
    QComboBox* ComboBox4;  // new department (with "空")
    QPushButton* BitBtn1;  // 确定修改
    QCheckBox* CheckBox3;  // 批量删除读者类型
    QComboBox* ComboBox5;
    QCheckBox* CheckBox4;  // 批量删除 department
    QComboBox* ComboBox6;
    QPushButton* BitBtn3;  // 确定删除
    QPushButton* BitBtn2;  // 关闭

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn3Click();
};
