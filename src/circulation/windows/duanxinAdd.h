#pragma once
// "输入手机号码": the librarian types mobile numbers, one per line, for the SMS sending list.

#include <QStringList>

#include "shell/DlgKit.h"

class QPlainTextEdit;

class TfrmDuanxinAdd : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDuanxinAdd(QWidget* parent = nullptr);

    bool Ok = false;  // closed with 确定
    // The typed lines, as typed.
    QStringList numbers() const;

    void FormShow() override;
    void BitBtn1Click();  // 确定
    void BitBtn2Click();  // 取消

private:
    QPlainTextEdit* typedNumbers;  // Memo1
};
