#pragma once
// "短信充值": tops up the SMS account with a prepaid card through the gateway's SOAP service.
// Nothing is stored.

#include "shell/DlgKit.h"

class QLineEdit;

class TfrmDuanxinCz : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDuanxinCz(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 确定充值

private:
    QLineEdit* user;          // Edit2
    QLineEdit* password;      // Edit3
    QLineEdit* cardNumber;    // Edit4
    QLineEdit* cardPassword;  // Edit1
};
