#pragma once
// "打印书标条码": how the book list prints its labels — the rows it holds ("直接打印") or the
// books of a range of numbers ("输入编号范围打印"), which the list then shows. Ok tells the
// caller whether to go on printing.

#include "shell/DlgKit.h"

class QLineEdit;
class QRadioButton;

namespace booklabels {
class BookRows;
}

class TfrmSelShubiao : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSelShubiao(QWidget* parent = nullptr);

    // The list whose rows are printed; set by the caller before showing.
    void setList(booklabels::BookRows* list) { list_ = list; }

    void FormShow() override;
    void BitBtn1Click();  // 开始打印
    void BitBtn2Click();  // 取消打印

    bool Ok = false;

private:
    booklabels::BookRows* list_ = nullptr;
    QRadioButton* direct_;     // RadioButton1 直接打印
    QRadioButton* byRange_;    // RadioButton2 输入编号范围打印
    QLineEdit* fromNumber_;    // Edit1
    QLineEdit* toNumber_;      // Edit2
};
