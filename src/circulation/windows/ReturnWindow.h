#pragma once
// The return window of the counter, for books, periodical issues and audio-visual items alike
// (书籍归还, 期刊归还, 音像、资料、物品归还).
// It works in the return mode of the settings (ReturnMode): 1 lists all of the reader's loans
// ticked and 归还 (F5) returns the ticked ones; 0 takes the reader first, then adds each
// scanned loan; 2 returns each scanned item at once where the kind has one-key returns (a
// kind without them works as 0). Each loan shows its days, rent, overdue days and fine; the
// totals of the ticked rows can be handed to the deposit window for deduction (a kind without
// money shows no money at all). A kind's
// window hands in its ReturnSetup: the item kind, its captions and texts, its components.

#include <QVector>
#include <functional>
#include <memory>

#include "circulation/rules/Returns.h"
#include "circulation/windows/CounterPanel.h"

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// What differs between the kinds' return windows.
struct ReturnSetup {
    const counter::ItemKind* kind = nullptr;
    const char* objectName = "";
    QString noun;                          // 书籍: the list's captions and the messages
    QString itemWord;                      // the item in the refusals of 归还; none: noun
    QString itemBox;                       // the item panel's caption; none: noun + "信息"
    std::function<QString(counter::ReturnMode)> caption;
    bool stayOnTop = true;
    bool escCloses = true;                 // Esc closes the window, and its close button says so
    bool oneKeyReturns = true;             // mode 2 returns a scanned item at once
    // The list starts with 存放位置 (Shown), keeps it hidden (Hidden: the tick sits beside the
    // number) or has none.
    enum class Location { Shown, Hidden, None } location = Location::Shown;
    bool money = true;                     // rent, fines, their totals and 从押金里扣
    bool isbnBox = true;                   // 按ISBN号 (Edit5)
    QString readerCaption, itemCaption;    // 读者编号【F3】, 书籍编号【F2】
    int readerKey = 0, itemKey = 0;        // the function keys that ready those boxes
    QString switchEntry, banner;           // F1: the lending window's entry, and the banner saying so
    QString noLoans;                       // 该读者还未借阅书籍！
    QString emptyList;                     // 该读者没有借阅图书！
    QString noReaderOrItem;                // 请先输入读者编号或书籍编号！
    QString notFound, notOnLoan;           // a scan of mode 1 finding no item / no loan
    QString alreadyListed;
    const char* pickerName = "SpeedButton8";
    const char* cardReaderName = "SpeedButton9";
    const char* tickAllName = "SpeedButton2";
    const char* untickAllName = "SpeedButton3";
    const char* deductName = "Button2";
    // The choice among several items of one number; none: the book chooser.
    std::function<int(const QVector<counter::Item>&, QLineEdit* under)> chooseItem;
};

class ReturnWindow : public counterpanel::CounterDialog {
    Q_OBJECT
public:
    ~ReturnWindow() override;

    void FormShow() override;

    QTreeWidget* list() const { return loans_; }

    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void Edit7Scan();           // Enter in 书籍编号
    void Edit5Scan();           // Enter in 按ISBN号
    void BitBtn1Click();        // 归还 (F5)
    void tickAll();             // 选中全部
    void untickAll();           // 取消选中
    void BitBtn3Click();        // 清空 (F7): reset
    void Button2Click();        // 从押金里扣
    void switchToLending();     // F1

protected:
    ReturnWindow(const ReturnSetup& setup, QWidget* parent);

private:
    // A desk on the session's connection, with the settings it reads at each use.
    void makeDesk();
    counter::ReturnMode mode() const;
    int tickColumn() const;
    // The list's column of a field; -1 for one the kind's list has not.
    int column(int field) const;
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
    QLineEdit* bookNumber_;      // Edit7: the item number
    QLineEdit* isbn_;            // Edit5 (books)
    QTreeWidget* loans_;         // ListView1
    QLabel* fineTotal_;          // Label6
    QLabel* rentTotal_;          // Label9
    QLabel* total_;              // Label15
    QToolButton* returnButton_;  // SpeedButton6
    QToolButton* tickButton_;    // SpeedButton2
    QToolButton* untickButton_;  // SpeedButton3
    QLabel* operatorName_;       // Label12
    QLabel* clock_;              // Label13

    ReturnSetup setup_;
    std::unique_ptr<counter::ReturnDesk> desk_;
    QTimer* timer_;
    QVector<int> columns_;  // by field: the list's column, or -1
    bool filling_ = false;  // the list is being filled
};
