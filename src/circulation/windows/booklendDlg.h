#pragma once
// "书籍借阅": the counter window at which books are lent. The librarian identifies a reader
// (number, name, picker, identity card or typed identity number), the window shows the reader
// type's limits, and each scanned book (by number or ISBN) passes the counter's checks and is
// listed; one-key lending (OneLend = 1) lends it at once, list lending on 借阅 (F5).

#include <memory>

#include "circulation/rules/Lending.h"
#include "circulation/windows/CounterPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeWidget;

class TfrmbookLend : public counterpanel::CounterDialog {
    Q_OBJECT
public:
    explicit TfrmbookLend(QWidget* parent = nullptr);
    ~TfrmbookLend() override;

    void FormShow() override;

    // Reader panel
    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void ComboBox1Click();      // look-up by name
    void SpeedButton8Click();   // reader picker
    void SpeedButton13Click();  // 读身份证
    void Button1Click();        // look-up by a typed identity number (Enter in 身份证号)
    void SpeedButton9Click();   // card reader (not shown)
    void SpeedButton14Click();  // 导入预定
    void SpeedButton12Click();  // 查看已借
    // Book panel
    void Edit7Scan();           // Enter in 书籍编号
    void Edit9Scan();           // Enter in 标准ISBN
    void SpeedButton5Click();   // book picker
    // Commands
    void BitBtn1Click();        // 借阅 (F5)
    void BitBtn2Click();        // 删除 (F6)
    void BitBtn3Click();        // 清空 (F7)
    void switchToReturn();      // F1

private:
    void lookUpNumber(const QString& number);
    void showReader();
    void clearReaderPanel();
    void scan(QLineEdit* box, counter::ScanBy by);
    void showList();
    void tick();
    bool oneKey() const;
    // Refuses an action without a reader looked up; true when there is one.
    bool requireReader();

    // A desk on the session's connection, with the settings it reads at each use.
    void makeDesk();

    // Edit1 with its picker, Edit4, Edit3, Edit11 with its card button, Image1.
    counterpanel::ReaderPanel reader_;
    QComboBox* readerName_;      // ComboBox1
    counterpanel::LimitRows limits_;  // Edit5, Edit6, Edit10, Edit12
    QLineEdit* bookNumber_;      // Edit7
    QLineEdit* isbn_;            // Edit9
    QTreeWidget* books_;         // ListView1
    QToolButton* lendButton_;    // SpeedButton6
    QToolButton* deleteButton_;  // SpeedButton7
    QLabel* operatorName_;       // Label12
    QLabel* clock_;              // Label13

    std::unique_ptr<counter::LendingDesk> desk_;
    QTimer* timer_;
    bool filling_ = false;  // the look-up is filling the reader box
};
