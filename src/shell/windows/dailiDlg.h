#pragma once
// "代理服务器上网设置": whether the outside web requests go through a proxy, and which.

#include "shell/DlgKit.h"
#include <QString>

class QCheckBox;
class QLineEdit;

// True for a port the proxy can have: a whole number from 1 to 65535.
bool isProxyPort(const QString& text);

class TfrmDaiLi : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDaiLi(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 保存(&E)

private:
    void proxySwitched(bool on);

    QCheckBox* proxyOn;  // CheckBox1
    QLineEdit* proxyHost;  // Edit1: address
    QLineEdit* proxyPort;  // Edit2: port
    QLineEdit* proxyUser;  // Edit3: user (kept, not shown)
    QLineEdit* proxyPassword;  // Edit4: password (kept, not shown)
};

