#pragma once
// "添加修改出版社": the fields of the publisher row being added or edited in the publisher
// list. 保存 checks the two required fields and posts the row; 取消 (and Esc, and closing the
// window) cancels it.

#include "shell/DlgKit.h"

class DataSet;
class FieldBinder;
class QLineEdit;

class TfrmAddCbs : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddCbs(QWidget* parent = nullptr);

    // The publisher list's dataset, whose current row (in insert or edit state) the fields show.
    void bindTo(DataSet* ds);

    void FormShow() override;
    void BitBtn1Click();  // 保存(&S)
    void BitBtn2Click();  // 取消(&C)

protected:
    void done(int r) override;

private:
    DataSet* ds_ = nullptr;
    FieldBinder* binder_ = nullptr;
    QLineEdit* isbn;   // DBEdit1 标准ISBN
    QLineEdit* name;   // DBEdit2 出版社名
    QLineEdit* place;  // DBEdit3 出版地点
};
