#pragma once
// "今日数据": today's intake, registrations, loans, returns and fines, and their print.

#include "shell/DlgKit.h"

class QLabel;
class QLineEdit;

class TfrmToday : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmToday(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 打印(&P)

private:
    QLabel* dateLabel;       // Label10: 今天日期:
    QLineEdit* figures[9];   // Edit1 .. Edit9, in the order of the window
};
