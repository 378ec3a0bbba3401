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

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn3Click();

private:
    QCheckBox* retypeTick_;            // CheckBox1 修改读者类型
    QComboBox* oldType_;               // ComboBox1
    QComboBox* newType_;               // ComboBox2
    QCheckBox* moveTick_;              // CheckBox2 修改 (the department)
    QComboBox* oldDepartment_;         // ComboBox3 (with "空")
    QLabel* newDepartmentLabel_;       // Label2
    QComboBox* newDepartment_;         // ComboBox4 (with "空")
    QPushButton* changeButton_;        // BitBtn1 确定修改
    QCheckBox* removeTypeTick_;        // CheckBox3 批量删除读者类型
    QComboBox* removedType_;           // ComboBox5
    QCheckBox* removeDepartmentTick_;  // CheckBox4 批量删除 (the department)
    QComboBox* removedDepartment_;     // ComboBox6
    QPushButton* removeButton_;        // BitBtn3 确定删除
    QPushButton* closeButton_;         // BitBtn2 关闭
};
