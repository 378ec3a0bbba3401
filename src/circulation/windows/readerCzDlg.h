#pragma once
// "读者充扣押金": a top-up or a deduction of a reader's deposit, recorded as a movement.
// Other windows hand it a deduction (the return and fine windows): prepareDeduction does what
// they do by hand — reader number and look-up, 扣押金, the amount and the reason — before they
// show it modally; the librarian confirms or closes.

#include <optional>

#include "circulation/rules/CounterRules.h"
#include "shell/DlgKit.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

class TfrmReaderCz : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmReaderCz(QWidget* parent = nullptr);

    void FormShow() override;
    void SpeedButton1Click();   // the reader look-up (Enter in 读者编号)
    void SpeedButton5Click();   // reader picker
    void SpeedButton13Click();  // 读身份证
    void BitBtn1Click();        // 确定(&E)

    // The deduction a return or fine window hands over.
    void prepareDeduction(const QString& reader, Money amount, const QString& reason);
    // Opens the window on that deduction, modally, for an operator with the right 读者续费;
    // any other operator is told so over `caller` and nothing opens. Every window that hands
    // over a deduction goes through here.
    static void openDeduction(const QString& reader, Money amount, const QString& reason, QWidget* caller);

private:
    void lookUp(const QString& number);
    void clearReader();

    QLineEdit* readerNumber;   // Edit1
    QToolButton* lookUpButton; // SpeedButton1 (not shown)
    QLineEdit* idNumber;       // Edit11
    QLineEdit* readerName;     // Edit2
    QLineEdit* readerType;     // Edit3
    QLineEdit* deposit;        // Edit5
    QLabel* photo;             // Image1
    QRadioButton* topUp;       // RadioButton1
    QRadioButton* deduct;      // RadioButton2
    QLineEdit* amount;         // Edit4
    QDateEdit* date;           // DateTimePicker2
    QLineEdit* operatorName;   // Edit6
    QPlainTextEdit* remark;    // memo1
    std::optional<counter::Reader> reader_;
    bool filling_ = false;
};
