#pragma once
// "读者退卡": the reader returns the card; the reader's row is deleted and the deposit shown.

#include "circulation/windows/ReaderCardDlg.h"

class TfrmReaderTk : public ReaderCardDlg {
    Q_OBJECT
public:
    explicit TfrmReaderTk(QWidget* parent = nullptr);

protected:
    void showReader(const std::optional<readerstore::Reader>& r) override;
    QString question(const readerstore::Reader& r) const override;
    QString act(const readerstore::Reader& r) override;

private:
    QLineEdit* refundBox_;  // Edit4 退还押金
};
