#pragma once
// "音像、资料、物品借阅": the counter window at which audio-visual items are lent. Every reader
// may hold 1000 items for 1000 days; the items scanned by number are listed and lent together
// on 借阅 (F5), in one transaction. Modeless.

#include <memory>

#include "circulation/rules/Lending.h"
#include "circulation/windows/CounterPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QTreeWidget;

class TfrmYinXiangLend : public counterpanel::CounterDialog {
    Q_OBJECT
public:
    explicit TfrmYinXiangLend(QWidget* parent = nullptr);
    ~TfrmYinXiangLend() override;

    void FormShow() override;

    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void ComboBox1Click();      // look-up by name
    void SpeedButton8Click();   // reader picker
    void SpeedButton13Click();  // 读身份证
    void Button1Click();        // look-up by a typed identity number
    void SpeedButton9Click();   // card reader (not shown)
    void SpeedButton2Click();   // add the item of 编号 (Enter, and the button beside the box)
    void BitBtn1Click();        // 借阅 (F5)
    void BitBtn2Click();        // 删除 (F6)
    void BitBtn3Click();        // 清空 (F7)

    QTreeWidget* list() const { return items_; }

private:
    void lookUpNumber(const QString& number);
    void showReader();
    void clearReaderPanel();
    void showList();
    void makeDesk();

    counterpanel::ReaderPanel reader_;
    QComboBox* readerName_;          // ComboBox1
    counterpanel::LimitRows limits_;  // Edit5, Edit6, Edit10
    QLineEdit* itemNumber_;          // Edit7
    QTreeWidget* items_;             // ListView1
    QLabel* operatorName_;           // Label12
    QLabel* clock_;                  // Label13
    QTimer* timer_;
    std::unique_ptr<counter::LendingDesk> desk_;
    bool filling_ = false;
};
