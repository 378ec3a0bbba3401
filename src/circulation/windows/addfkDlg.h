#pragma once
// "丢失罚款": records one lost-book fine for one reader, and can hand the amount to the deposit
// window for deduction. Opened empty from the main window and the fine register, or prefilled
// from a loan for its write-off ("丢失处理"), where saving the fine also ends the loan and marks
// the book "不可借".

#include <optional>

#include "circulation/rules/LostFines.h"
#include "circulation/windows/CounterPanel.h"
#include "shell/DlgKit.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TfrmAddFk : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAddFk(QWidget* parent = nullptr);

    void FormShow() override;

    // Before an empty opening: no photo, the fields emptied, 罚款金额 "0", 罚款日期 today.
    void resetEntry();
    // Before the write-off of a lost loan: the fields from the loan, 罚款金额 its price.
    void prepareWriteOff(const lostfine::LostLoan& loan);

    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void SpeedButton8Click();   // reader picker
    void SpeedButton13Click();  // 读身份证
    void BitBtn1Click();        // 确定
    void Button1Click();        // 从押金里扣
    void BitBtn4Click();        // 关闭ESC

    // True once a fine was saved since the dialog was shown.
    bool Ok = false;

private:
    void lookUpNumber(const QString& number);
    void clearReader();
    // The checks of 确定 and 从押金里扣; the amount when they pass.
    std::optional<Money> checked();
    returnstore::FineRow fine(Money sum) const;

    // Edit1 with its picker, Edit4, Edit3, Edit11 with its card button, Image1.
    counterpanel::ReaderPanel reader_;
    QLineEdit* readerName_;    // Edit2
    QLineEdit* amount_;        // Edit5
    QLineEdit* title_;         // Edit6
    QDateEdit* date_;          // DateTimePicker1
    QPlainTextEdit* remark_;   // Memo1
    QPushButton* okButton_;    // BitBtn1

    std::optional<lostfine::LostLoan> writeOff_;
    bool filling_ = false;
};

// "丢失处理" on the current loan of a loan list: asks, opens the fine window prefilled from the
// loan, and when the fine was saved (with the loan's end and the book's state) says
// "操作成功！". True when written; the caller then refreshes its list.
bool writeOffLostLoan(const lostfine::LostLoan& loan, QWidget* caller);
