#pragma once
// "书籍归还": the counter window at which lent books come back. It works in the return mode of
// the settings (ReturnMode): 1 lists all of the reader's loans ticked and 归还 (F5) returns the
// ticked ones; 0 takes the reader first, then adds each scanned loan; 2 returns each scanned
// book at once. Each loan shows its days, rent, overdue days and fine; the totals of the
// ticked rows can be handed to the deposit window for deduction.

#include <memory>

#include "circulation/rules/Returns.h"
#include "circulation/windows/CounterPanel.h"

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfrmbookreturn : public counterpanel::CounterDialog {
    Q_OBJECT
public:
    explicit Tfrmbookreturn(QWidget* parent = nullptr);
    ~Tfrmbookreturn() override;

    void FormShow() override;

    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void SpeedButton8Click();   // reader picker
    void SpeedButton13Click();  // 读身份证
    void Button1Click();        // look-up by a typed identity number (Enter in 身份证号)
    void SpeedButton9Click();   // card reader (not shown)
    void Edit7Scan();           // Enter in 书籍编号
    void Edit5Scan();           // Enter in 按ISBN号
    void BitBtn1Click();        // 归还 (F5)
    void tickAll();             // 选中全部
    void untickAll();           // 取消选中
    void BitBtn3Click();        // 清空 (F7): reset
    void Button2Click();        // 从押金里扣
    void switchToLending();     // F1

private:
    // A desk on the session's connection, with the settings it reads at each use.
    void makeDesk();
    counter::ReturnMode mode() const;
    void lookUpNumber(const QString& number);
    void showReader();
    void showList();
    void showTotals();
    void itemTicked(QTreeWidgetItem* item, int column);
    void scan(QLineEdit* box, bool byIsbn);
    void tick();

    // Edit1 with its picker, Edit4, Edit3, Edit11 with its card button, Image1.
    counterpanel::ReaderPanel reader_;
    QLineEdit* readerName_;      // Edit2
    QLineEdit* loansHeld_;       // Edit10
    QLineEdit* bookNumber_;      // Edit7
    QLineEdit* isbn_;            // Edit5
    QTreeWidget* loans_;         // ListView1
    QLabel* fineTotal_;          // Label6
    QLabel* rentTotal_;          // Label9
    QLabel* total_;              // Label15
    QToolButton* returnButton_;  // SpeedButton6
    QToolButton* tickButton_;    // SpeedButton2
    QToolButton* untickButton_;  // SpeedButton3
    QLabel* operatorName_;       // Label12
    QLabel* clock_;              // Label13

    std::unique_ptr<counter::ReturnDesk> desk_;
    QTimer* timer_;
    bool filling_ = false;  // the list is being filled
};
