#pragma once
// "旧数据清理": deletes the return records of books and periodicals of a period, of every
// reader or of one.

#include "shell/DlgKit.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

class TfrmClear : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmClear(QWidget* parent = nullptr);

    void FormShow() override;
    void CheckBox3Click();
    void BitBtn1Click();  // 开始清理(&E)

private:
    QDateEdit* fromDate;           // DateTimePicker1
    QDateEdit* toDate;             // DateTimePicker2
    QCheckBox* bookReturns;        // CheckBox1: 书籍归还记录
    QCheckBox* periodicalReturns;  // CheckBox2: 期刊归还记录
    QCheckBox* oneReader;          // CheckBox3: 输入读者编号清理还书记录
    QLineEdit* readerNumber;       // Edit1
};
