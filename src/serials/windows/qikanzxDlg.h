#pragma once
// "期刊注销": finds one issue by its number (typed, scanned or picked) and withdraws it: the
// issue's row moves into the register 期刊注销 with the day, the reason, a remark and the
// operator. Date, reason and remark stay for the next issue while the window is open.

#include <QList>
#include <QStringList>

#include "shell/DlgKit.h"

class DataSet;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

class TfrmQikanZx : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmQikanZx(QWidget* parent = nullptr);

    void FormShow() override;
    void SpeedButton2Click();  // the look-up (Enter in the number box, or after a pick)
    void BitBtn5Click();       // 查找(&E): the periodical picker
    void BitBtn1Click();       // 确定: withdraw

    // The issue shown (its 期刊资料 ID), 0 when none.
    int shownIssue() const { return shownIssue_; }
    // The issue columns the read-only boxes Edit2..Edit10 show, in order.
    static const QStringList& displayedColumns();

private:
    void clearIssue();
    void focusNumber();

    DataSet* found_;                 // the issue looked up
    QLineEdit* numberEdit_;          // Edit1
    QList<QLineEdit*> issueFields_;  // Edit2..Edit10
    QDateEdit* withdrawDate_;        // DateTimePicker1
    QLineEdit* reasonEdit_;          // Edit11
    QPlainTextEdit* remarkEdit_;     // Memo1
    int shownIssue_ = 0;
};
