#pragma once
// "短信帐号密码修改": changes the account's password at the SMS gateway, then stores it.

#include "shell/DlgKit.h"

class QLineEdit;

class TfrmDuanxinEditpass : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDuanxinEditpass(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 确定修改

private:
    QLineEdit* user;          // Edit2
    QLineEdit* oldPassword;   // Edit3
    QLineEdit* newPassword;   // Edit4
    QLineEdit* confirmation;  // Edit1
};
