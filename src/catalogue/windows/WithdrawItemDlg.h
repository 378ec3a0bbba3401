#pragma once
// A withdrawal window: finds one item of a catalogue table by its number (typed, scanned or
// picked) and withdraws it: the item's row moves into the table's register with the day, the
// reason, a remark and the operator. Date, reason and remark stay for the next item while the
// window is open. The windows of each kind (书籍注销, 期刊注销) give the texts and the look-ups.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "shell/DlgKit.h"

class DataSet;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace itemwithdrawalstore {
struct Register;
}

class WithdrawItemDlg : public dlgkit::FormDialog {
    Q_OBJECT
public:
    struct Kind {
        const itemwithdrawalstore::Register* reg;
        QString group;             // the group box of the item: 书籍信息
        QString numberCaption;     // 书籍编号：
        QStringList columns;       // the columns the read-only boxes Edit2..Edit10 show, in order
        QStringList captions;      // their captions
        QString total;             // the column of the copies held: 藏书总量
        QString notFound;          // 没有找到该书籍编号！
        QString lentQuestion;      // asked when the item is out: 此书已经被借出！是否继续注销？
        QString noneShown;         // 请查找要注销的书籍！
        QString confirm;           // 是否确定注销当前书籍？
        bool confirmWarns = false; // the confirmation shows the warning icon
        bool titleRequired = false;  // an item shown without a title is not withdrawn
        QString done;              // 书籍注销成功！
        // Opens `ds` on the item of number `number` (none when there is no such item).
        std::function<void(DataSet& ds, const QString& number)> open;
        // Runs the picker shown at `at`; the number chosen, empty when none was.
        std::function<QString(const QPoint& at)> pick;
    };

    WithdrawItemDlg(Kind kind, QWidget* parent);

    void FormShow() override;
    void SpeedButton2Click();  // the look-up (Enter in the number box, or after a pick)
    void BitBtn5Click();       // 查找(&E): the picker
    void BitBtn1Click();       // 确定: withdraw

protected:
    // The item shown (its ID), 0 when none.
    int shownId() const { return shownId_; }
    DataSet* found() const { return found_; }

private:
    void clearItem();
    void focusNumber();

    Kind kind_;
    DataSet* found_;                // the item looked up
    int shownId_ = 0;
    QLineEdit* number_;             // Edit1
    QVector<QLineEdit*> fields_;    // Edit2..Edit10, in the order of the kind's columns
    QDateEdit* withdrawDate_;       // DateTimePicker1
    QLineEdit* reason_;             // Edit11
    QPlainTextEdit* remark_;        // Memo1
};
