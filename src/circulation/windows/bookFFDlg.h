#pragma once
// "书籍发放": copies of books handed out to one reader for good. The reader is looked up by
// number (or picked), books are added as lines with their quantities, and 发放【F5】 writes
// every line in one go and lowers the books' shelf counts.

#include <QVector>

#include "circulation/storage/DistributionStore.h"
#include "shell/DlgKit.h"

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeWidget;

class TfrmBookFF : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmBookFF(QWidget* parent = nullptr);

    void FormShow() override;
    void readerLookUp();   // Enter in the reader number box
    void pickReader();     // the button under the number box
    void bookLookUp();     // Enter in the book number box: adds a line
    void pickBook();       // 高级查询(&E)
    void commitClick();    // 发放【F5】
    void deleteClick();    // 删除【F6】
    void clearClick();     // 清空【F7】

    const QVector<distributionstore::Line>& lines() const { return lines_; }

    QLineEdit* readerNumber;   // Edit1
    QToolButton* readerPicker; // SpeedButton1
    QLineEdit* readerName;     // Edit2
    QLineEdit* readerType;     // Edit3
    QLineEdit* quantity;       // Edit4 发放数量
    QLineEdit* bookNumber;     // Edit5
    QToolButton* bookSearch;   // SpeedButton2
    QPushButton* bookPicker;   // BitBtn5 高级查询(&E)
    QTreeWidget* lineList;     // ListView1
    QPushButton* commitButton; // BitBtn1
    QPushButton* deleteButton; // BitBtn2
    QPushButton* clearButton;  // BitBtn3
    QPushButton* closeButton;  // BitBtn4
    QLabel* operatorLabel;     // Label8
    QLabel* clockLabel;        // Label9

private:
    void tick();
    void addLine(const distributionstore::Line& line);

    QVector<distributionstore::Line> lines_;
    QTimer* clock_;
};
