#pragma once
// "书籍注销": finds one book by its number (typed, scanned or picked) and withdraws it: the
// book's row moves into the register 书籍注销 with the day, the reason, a remark and the
// operator. Date, reason and remark stay for the next book while the window is open.

#include <QVector>

#include "shell/DlgKit.h"

class DataSet;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class TfrmbookZx : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmbookZx(QWidget* parent = nullptr);

    void FormShow() override;
    void SpeedButton2Click();  // the look-up (Enter in the number box, or after a pick)
    void BitBtn5Click();       // 查找(&E): the book picker
    void BitBtn1Click();       // 确定: withdraw

    // The book shown (its 书籍资料 ID), 0 when none.
    int shownBook() const { return shownBook_; }

    // The book columns the read-only boxes show, in order.
    static const QStringList& displayedColumns();

private:
    void clearBook();
    void focusNumber();

    DataSet* book_;  // ADOQuery2: the book looked up
    int shownBook_ = 0;
    QLineEdit* bookNumber_;            // Edit1
    QVector<QLineEdit*> bookFields_;   // Edit2..Edit10, in the order of displayedColumns()
    QDateEdit* withdrawDate_;          // DateTimePicker1
    QLineEdit* reason_;                // Edit11
    QPlainTextEdit* remark_;           // Memo1
};
