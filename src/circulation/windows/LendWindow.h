#pragma once
// The lending window of the counter, for books, periodical issues and audio-visual items alike
// (书籍借阅, 期刊借阅, 音像、资料、物品借阅).
// The librarian identifies a reader (number, name, picker, identity card or typed identity
// number), the window shows the reader type's limits, and each scanned item (by number, or
// by the kind's further search boxes) passes the counter's checks and is listed; one-key
// lending (books with OneLend = 1) lends it at once, list lending on 借阅 (F5). A kind's
// window hands in its LendSetup: the item kind, its captions, texts and search boxes.

#include <QVector>
#include <functional>
#include <memory>
#include <optional>

#include "circulation/rules/Lending.h"
#include "circulation/windows/CounterPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeWidget;

// A search box of the item panel besides the number box.
struct LendSearch {
    const char* name = "";   // Edit9
    QString caption;         // 标准ISBN
    counter::ScanBy by = counter::ScanBy::IsbnFragment;
    QString empty;           // said for an empty box; none: nothing said
    QString notFound;
};

// What differs between the kinds' lending windows.
struct LendSetup {
    const counter::ItemKind* kind = nullptr;
    const char* objectName = "";
    QString noun;                       // 书籍: the list's captions and the messages
    QString itemBox = QStringLiteral("书籍信息");  // the item panel's caption
    QString emptyList;                  // 借阅 with nothing listed; none: "请输入" + noun + "信息！"
    bool secretColumn = true;           // 密级, for a kind that has it
    bool stayOnTop = true;
    // The caption by OneLend; a kind without one-key lending lends from its list whatever
    // OneLend says.
    std::function<QString(int oneLend)> caption;
    bool oneKeyLending = true;
    bool reservations = true;           // 导入预定
    bool loansButton = true;            // 查看已借
    bool renewalLimit = true;           // 允许续借 (Edit12)
    bool askRepeatLoan = true;          // Chongfu = 1 asks before lending an item the reader had before
    QString numberCaption;              // 书籍编号【F3】
    QString emptyNumber;                // said for an empty number box; none: the first search box takes the focus
    QString numberNotFound;             // 没有找到该书籍编号！
    QVector<LendSearch> searches;
    QString switchEntry, banner;        // F1: the return window's entry, and the banner saying so
    // The item picker beside the number box (none: the button adds the typed number), the
    // choice among several items of one number, and among the items of a part of the ISBN (a
    // kind that searches by one: the chosen item's key).
    std::function<std::optional<QString>(QLineEdit* under)> pickItem;
    std::function<int(const QVector<counter::Item>&, QLineEdit* under)> chooseItem;
    std::function<std::optional<qint64>(const QString& part, QLineEdit* under)> choosePartItem;
};

class LendWindow : public counterpanel::CounterDialog {
    Q_OBJECT
public:
    ~LendWindow() override;

    void FormShow() override;

    QTreeWidget* list() const { return books_; }

    // Reader panel
    void SpeedButton1Click();   // reader look-up (Enter in 读者编号)
    void ComboBox1Click();      // look-up by name
    void SpeedButton14Click();  // 导入预定
    void SpeedButton12Click();  // 查看已借
    // Item panel
    void Edit7Scan();           // Enter in the item number
    void SpeedButton5Click();   // item picker, or the add of the typed number
    // Commands
    void BitBtn1Click();        // 借阅 (F5)
    void BitBtn2Click();        // 删除 (F6)
    void BitBtn3Click();        // 清空 (F7)
    void switchToReturn();      // F1

protected:
    LendWindow(const LendSetup& setup, QWidget* parent);

private:
    void lookUpNumber(const QString& number);
    void showReader();
    void clearReaderPanel();
    void scan(QLineEdit* box, counter::ScanBy by, const QString& empty, const QString& notFound);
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
    QLineEdit* bookNumber_;      // Edit7: the item number
    QVector<QLineEdit*> searchBoxes_;  // the setup's searches, in their order
    QTreeWidget* books_;         // ListView1
    QToolButton* lendButton_;    // SpeedButton6
    QToolButton* deleteButton_;  // SpeedButton7
    QLabel* operatorName_;       // Label12
    QLabel* clock_;              // Label13

    LendSetup setup_;
    std::unique_ptr<counter::LendingDesk> desk_;
    QTimer* timer_;
    bool filling_ = false;  // the look-up is filling the reader box
};
