#pragma once
// "读者挂失": reports a reader's card lost (挂失) or found again (解挂).

#include "circulation/windows/ReaderCardDlg.h"

class QRadioButton;

class TfrmReaderGs : public ReaderCardDlg {
    Q_OBJECT
public:
    explicit TfrmReaderGs(QWidget* parent = nullptr);

protected:
    QString question(const readerstore::Reader& r) const override;
    QString act(const readerstore::Reader& r) override;

private:
    QString operation() const;

    QRadioButton* lost_;   // RadioButton1 挂失
    QRadioButton* found_;  // RadioButton2 解挂
};
