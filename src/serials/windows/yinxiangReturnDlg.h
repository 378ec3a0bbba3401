#pragma once
// "音像、资料、物品归还": the counter window at which lent audio-visual items come back, in the
// return modes of the counter, without rent or fines. Each 归还 returns the ticked loans of the
// reader looked up in one transaction. Modeless; Esc does not close it.

#include <memory>

#include "circulation/rules/Returns.h"
#include "circulation/windows/CounterPanel.h"

class QLabel;
class QLineEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmYinXiangReturn : public counterpanel::CounterDialog {
    Q_OBJECT
public:
    explicit TfrmYinXiangReturn(QWidget* parent = nullptr);
    ~TfrmYinXiangReturn() override;

    void FormShow() override;

    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void SpeedButton5Click();   // reader picker
    void SpeedButton13Click();  // 读身份证
    void Button1Click();        // look-up by a typed identity number
    void SpeedButton8Click();   // card reader (not shown)
    void SpeedButton3Click();   // item look-up (Enter in 资料编号)
    void SpeedButton6Click();   // 归还 (F5)
    void SpeedButton4Click();   // 选中全部
    void SpeedButton7Click();   // 取消选中
    void SpeedButton10Click();  // 清空 (F7)

    QTreeWidget* list() const { return loans_; }

private:
    void lookUpNumber(const QString& number);
    void showReader();
    void showList();
    void itemTicked(QTreeWidgetItem* item, int column);
    void makeDesk();

    counterpanel::ReaderPanel reader_;
    QLineEdit* readerName_;  // Edit2
    QLineEdit* loansHeld_;   // Edit10
    QLineEdit* itemNumber_;  // Edit7
    QTreeWidget* loans_;     // ListView1
    QLabel* operatorName_;   // Label12
    QLabel* clock_;          // Label13
    QTimer* timer_;
    std::unique_ptr<counter::ReturnDesk> desk_;
    bool filling_ = false;
};
