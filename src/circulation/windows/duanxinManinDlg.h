#pragma once
// "发送短信": collects mobile numbers (typed, from a text file, from readers) and sends one
// message to all of them through the SMS gateway.

#include <QString>
#include <QStringList>

#include "circulation/storage/SmsReaderStore.h"
#include "shell/DlgKit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TfrmDuanXinMain : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmDuanXinMain(QWidget* parent = nullptr);

    // The listed numbers, in list order.
    QStringList numbers() const;
    // Adds a candidate by the number rule; false when it was skipped.
    bool offerNumber(const QString& number, const QString& name = {});

    void FormShow() override;
    void BitBtn1Click();   // 手动添加号码
    void BitBtn3Click();   // 清空号码列表
    void BitBtn4Click();   // 导入文本文档里手机号码
    void importReaders(smsreaderstore::Group g);  // Button1 … Button5
    void lookUpReader();   // Enter in Edit1
    void ListView1DblClick();
    void BitBtn8Click();   // 【测试服务器】
    void BitBtn11Click();  // 发送短信

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void listChanged();
    // False (after a message) when the stored password cannot be used.
    bool accountUsable();

    // The account read at the last showing.
    QString SmsUser;
    QString SmsPassword;

    QTreeWidget* numberList;      // ListView1: 手机号码, 姓名
    QLabel* numberCount;          // "手机号码数量：" n
    QLineEdit* readerNumber;      // Edit1
    QToolButton* readerPicker;    // SpeedButton5
    QToolButton* lookUpButton;    // SpeedButton1 (hidden)
    QPlainTextEdit* content;      // Memo1
    QLineEdit* contentLength;     // Edit3, read-only
    QPlainTextEdit* failedNumbers;  // Memo2
    QPlainTextEdit* joinedNumbers;  // Memo3 (hidden)
    bool passwordLost_ = false;
};
