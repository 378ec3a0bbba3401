#pragma once
// "选择期刊": finds an issue in 期刊资料 by one column, a comparison and a value, and returns its
// number. Shown, it lists the first 1000 issues by number; a search lists every match. Return
// in the list (or a double click, or 选中) chooses the current issue.

#include <QString>
#include <functional>

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QComboBox;
class QLineEdit;

class TfrmSelQikanLd : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSelQikanLd(QWidget* parent = nullptr);

    void FormShow() override;
    void SpeedButton3Click();  // search (Enter in the value box)
    void SpeedButton1Click();  // 选中 (a double click, Return in the list)
    void SpeedButton2Click();  // 取消

    bool Ok = false;
    QString QikanNumber;  // 期刊编号 of the chosen issue

    // The issues listed (ADOQuery1).
    DataSet* dataSet() const { return issues_; }
    // The issues shown when the window opens.
    static constexpr int kFirstRows = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void list(const std::function<void()>& open);

    DataSet* issues_;
    ListGrid* grid_;           // DBGridEh1
    QComboBox* columnList_;    // ComboBox1
    QComboBox* operatorList_;  // ComboBox2
    QLineEdit* value_;         // Edit1
    bool widthsSet_ = false;
};
