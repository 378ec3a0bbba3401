#pragma once
// "连接服务器" (短信帐号设置): the SMS gateway's address and the institution's account, stored and
// tested. The stored password never comes back into the window: the password box stays empty
// and, left empty, keeps the stored password.

#include "shell/DlgKit.h"

class QLineEdit;

class TfrmDuanXinServer : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDuanXinServer(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 确定保存
    void BitBtn2Click();  // 【测试】

private:
    // The password of the box, or the stored one when the box is left empty.
    QString passwordToUse() const;
    // The typed gateway address; invalid (after a message) when it is missing or no address.
    QUrl typedAddress();

    QLineEdit* gateway;      // Edit5, 服务器地址
    QLineEdit* corporation;  // Edit1, 企业代码 (not used)
    QLineEdit* user;         // Edit2
    QLineEdit* password;     // Edit3, masked
    QLineEdit* extension;    // Edit4, 扩展号 (not used)
    QString storedPassword_;
    bool passwordStored_ = false;
};
