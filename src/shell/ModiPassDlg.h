#pragma once
// " 管理员密码修改": the logged-in operator changes the password.

#include "shell/DlgKit.h"
#include <QString>

class QLineEdit;

class TfrmModiPass : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmModiPass(QWidget* parent = nullptr);

    // The logged-in operator; the opener sets it before showing the window.
    QString OperatorName;

    void FormShow() override;
    void BitBtn1Click();  // 确定

private:
    QLineEdit* Edit1;  // 用户名 (read-only)
    QLineEdit* Edit4;  // 旧密码
    QLineEdit* Edit2;  // 新密码
    QLineEdit* Edit3;  // 确认
};

extern TfrmModiPass* frmModiPass;
