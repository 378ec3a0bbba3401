#pragma once
// "选择期刊": finds an issue in 期刊资料 by one column, a comparison and a value, and returns its
// number. Shown, it lists the first 1000 issues by number; a search lists every match. Return
// in the list (or a double click, or 选中) chooses the current issue.

#include "catalogue/windows/NumberPicker.h"

class TfrmSelQikanLd : public NumberPicker {
    Q_OBJECT
public:
    explicit TfrmSelQikanLd(QWidget* parent = nullptr);

    void FormShow() override;

    QString QikanNumber;  // 期刊编号 of the chosen issue

protected:
    void chose(const QString& number) override { QikanNumber = number; }

private:
    bool widthsSet_ = false;
};
