#pragma once
// "设置编号宽度": the numbering rules of books, periodicals and readers in 系统信息.

#include "shell/DlgKit.h"

class QLineEdit;

class TfrmSetNumLength : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSetNumLength(QWidget* parent = nullptr);

    void FormShow() override;
    void BitBtn1Click();  // 保存
    void BitBtn3Click();  // 举例

private:
    // Edit1..Edit12: width, prefix, suffix, next value of books, periodicals, readers.
    QLineEdit* edits_[12];
    // The counters as they stood when the window opened: a save writes a counter only when
    // the librarian changed it, so numbers drawn meanwhile elsewhere are never handed out again.
    QString shownCounters_[3];
};

