#pragma once
// " 管理员密码修改": the logged-in operator changes the password.

#include "shell/DlgKit.h"
#include <QString>

class QLineEdit;

class TfrmModiPass : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmModiPass(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 确定

private:
    QLineEdit* userName;      // Edit1, read-only: the logged-in operator
    QLineEdit* oldPassword;   // Edit4
    QLineEdit* newPassword;   // Edit2
    QLineEdit* confirmation;  // Edit3
};

