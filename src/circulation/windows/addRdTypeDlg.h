#pragma once
// "添加修改读者类型": edits the current row of the reader-type list (a new row or one being
// changed): the name, the twelve lending rules and 无限制.

#include <QList>

#include "shell/DlgKit.h"

class FieldBinder;
class QComboBox;
class QLineEdit;

class TfrmAddRdType : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddRdType(QWidget* parent = nullptr);

    QLineEdit* DBEdit1;     // 类型名称
    QComboBox* DBComboBox1;  // 无限制
    QList<QLineEdit*> rules;  // the twelve rule boxes, in the order of the window
    QPushButton* BitBtn1;   // 保存(&S)
    QPushButton* BitBtn2;   // 取消(&C)

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void reject() override;

private:
    FieldBinder* binder_;
};
