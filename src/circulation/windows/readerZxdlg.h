#pragma once
// "读者注销": cancels a reader's card (读者状态 "注销").

#include "circulation/windows/ReaderCardDlg.h"

class TfrmReaderZx : public ReaderCardDlg {
    Q_OBJECT
public:
    explicit TfrmReaderZx(QWidget* parent = nullptr);

protected:
    QString question(const readerstore::Reader& r) const override;
    QString act(const readerstore::Reader& r) override;
};
