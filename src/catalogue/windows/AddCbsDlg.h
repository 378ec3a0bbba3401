#pragma once
// "添加修改出版社": edits one publisher of its own, a new one or one of the table. 保存 checks
// the two required fields and posts the record; 取消 (and Esc, and closing the window) cancels
// it. The publisher list refreshes itself from the change the save announces.

#include <QVariant>

#include "shell/DlgKit.h"

class DataSet;
class FieldBinder;
class QLineEdit;

class TfrmAddCbs : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddCbs(QWidget* parent = nullptr);

    // Before showing: a new publisher, or the publisher keyed `id`, ready to edit. Throws
    // DbError (also when the publisher is gone).
    void startNew();
    void startEdit(const QVariant& id);
    // The publisher edited.
    DataSet* record() const { return publisher_; }

    void FormShow() override;
    void BitBtn1Click();  // 保存(&S)
    void BitBtn2Click();  // 取消(&C)

protected:
    void done(int r) override;

private:
    DataSet* publisher_;
    FieldBinder* binder_;
    QLineEdit* isbn_;   // DBEdit1 标准ISBN
    QLineEdit* name_;   // DBEdit2 出版社名
    QLineEdit* place_;  // DBEdit3 出版地点
};
