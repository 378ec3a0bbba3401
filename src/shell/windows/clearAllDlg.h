#pragma once
// "高级操作": deletes whole tables, loan rows whose item is gone and a range of books, and
// runs one SQL statement that an operator with the right 系统设置 types, after typing the
// password again.

#include "shell/DlgKit.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmClearAll : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmClearAll(QWidget* parent = nullptr);

    // The seven delete buttons, BitBtn1 .. BitBtn7 in the order of the window.
    void purgeClick(int button);
    void BitBtn8Click();  // 执行SQL
    void BitBtn9Click();  // 删除编号范围图书

private:
    QPlainTextEdit* sqlText;  // memo1
    QLineEdit* rangeFrom;     // Edit1
    QLineEdit* rangeTo;       // Edit2

    // The operator's password typed again (a modal password box, "PasswordDlg"); empty when
    // cancelled.
    QString askPassword(const QString& operatorName);
};
