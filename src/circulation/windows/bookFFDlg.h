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

private:
    void tick();
    void addLine(const distributionstore::Line& line);

    QLineEdit* readerNumber_;    // Edit1
    QToolButton* readerPicker_;  // SpeedButton1
    QLineEdit* readerName_;      // Edit2
    QLineEdit* readerType_;      // Edit3
    QLineEdit* quantity_;        // Edit4 发放数量
    QLineEdit* bookNumber_;      // Edit5
    QToolButton* bookSearch_;    // SpeedButton2
    QPushButton* bookPicker_;    // BitBtn5 高级查询(&E)
    QTreeWidget* lineList_;      // ListView1
    QPushButton* commitButton_;  // BitBtn1
    QPushButton* deleteButton_;  // BitBtn2
    QPushButton* clearButton_;   // BitBtn3
    QPushButton* closeButton_;   // BitBtn4
    QLabel* operatorLabel_;      // Label8
    QLabel* clockLabel_;         // Label9

    QVector<distributionstore::Line> lines_;
    QTimer* clock_;
};
