#pragma once
// "添加修改读者类型": edits one reader type of its own (a new one or one of the table): the name,
// the twelve lending rules and 无限制. The list that opens it refreshes itself from the change
// the save announces.

#include <QList>

#include "shell/DlgKit.h"

class DataSet;
class FieldBinder;
class QComboBox;
class QLineEdit;

class TfrmAddRdType : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddRdType(QWidget* parent = nullptr);

    // A new type with the rules at 0 and 无限制 "否", or the type keyed `id`, ready to edit.
    // Throws DbError (also when the type is gone).
    void startNew();
    void startEdit(const QVariant& id);
    DataSet* record() const { return type_; }

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void reject() override;

private:
    DataSet* type_;  // the type edited
    FieldBinder* binder_;
    QLineEdit* nameEdit_;         // DBEdit1 类型名称
    QComboBox* unlimitedBox_;     // DBComboBox1 无限制
    QList<QLineEdit*> ruleEdits_;  // DBEdit2.. the twelve rule boxes, in the order of the window
    QPushButton* saveButton_;     // BitBtn1 保存(&S)
    QPushButton* cancelButton_;   // BitBtn2 取消(&C)
};
