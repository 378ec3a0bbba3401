#pragma once
// The renewal window of the counter, for books and periodical issues alike (书籍续借, 期刊续借):
// the librarian identifies a reader; the window checks the card as lending does, shows the
// type's limits and lists the reader's open loans unticked; the ticked loans that still have
// renewals left restart today and are due after the type's renewal days. A kind's window
// hands in its RenewalSetup: the item kind, the captions and texts, its component names.

#include <memory>

#include "circulation/rules/Returns.h"
#include "circulation/windows/CounterPanel.h"

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// What differs between the kinds' renewal windows.
struct RenewalSetup {
    const counter::ItemKind* kind = nullptr;
    const char* objectName = "";
    QString caption;         // 书籍续借
    QString noun;            // 书籍: the list's captions (编号, 名称, 类型, 价格) and the messages
    QString noLoans;         // the list is empty
    const char* pickerName = "SpeedButton8";      // the reader picker's picture button
    const char* cardReaderName = "SpeedButton9";  // the card reader (present, never shown)
    // Captioned and picture buttons of 选中全部 and 取消选中, and the captioned 关闭ESC.
    const char* tickAllNames[2] = {"BitBtn4", "SpeedButton2"};
    const char* untickAllNames[2] = {"BitBtn5", "SpeedButton3"};
    const char* closeName = "BitBtn2";
};

class RenewalWindow : public counterpanel::CounterDialog {
    Q_OBJECT
public:
    ~RenewalWindow() override;

    void FormShow() override;

    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void BitBtn1Click();        // 续借 (F5)
    void tickAll();             // 选中全部
    void untickAll();           // 取消选中
    void BitBtn3Click();        // 清空 (F7): reset

protected:
    RenewalWindow(const RenewalSetup& setup, QWidget* parent);

private:
    void lookUpNumber(const QString& number);
    void showList();
    void itemTicked(QTreeWidgetItem* item, int column);
    void tick();

    // Edit1 with its picker, Edit4, Edit3, Edit11 with its card button, Image1.
    counterpanel::ReaderPanel reader_;
    QLineEdit* readerName_;    // Edit2
    counterpanel::LimitRows limits_;  // Edit5, Edit6, Edit10, Edit12
    QLineEdit* renewalDays_;   // Edit7
    QTreeWidget* loans_;       // ListView1
    QLabel* operatorName_;     // Label12
    QLabel* clock_;            // Label13

    RenewalSetup setup_;
    std::unique_ptr<counter::RenewalDesk> desk_;
    QTimer* timer_;
    bool filling_ = false;
};
