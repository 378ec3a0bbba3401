#pragma once
// "音像、资料、物品借出查询" and, through the same window over the returns, "音像、资料、物品归还查询":
// the audio-visual loans (or returns) with their item and reader, searched by the item's number,
// the reader's number (typed or read from the card) or the condition builder. Values are bound.
// Empty until the first search; keeps its last result between showings.

#include "serials/storage/AudioVisualStore.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QLineEdit;

class YinXiangHistoryDlg : public dlgkit::FormDialog {
    Q_OBJECT
public:
    void FormShow() override;

    void SpeedButton1Click();   // by 资料编号 (Enter in Edit1)
    void SpeedButton2Click();   // by 读者编号 (Enter in Edit2)
    void BitBtn6Click();        // 读卡
    void SpeedButton19Click();  // 高级查询
    void SpeedButton20Click();  // 显示全部

    DataSet* dataSet() const { return rows_; }
    ListGrid* grid() const { return grid_; }

protected:
    YinXiangHistoryDlg(audiovisualstore::History history, const QString& caption, const QString& printTitle, QWidget* parent);

private:
    void list(const query::SqlCondition& where);

    audiovisualstore::History history_;
    QString printTitle_;
    DataSet* rows_;         // ADOQuery1
    ListGrid* grid_;        // DBGridEh1
    QLineEdit* itemBox_;    // Edit1
    QLineEdit* readerBox_;  // Edit2
};

class TfrmYinxiangLendFind : public YinXiangHistoryDlg {
    Q_OBJECT
public:
    explicit TfrmYinxiangLendFind(QWidget* parent = nullptr);
};
