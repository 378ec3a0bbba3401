#pragma once
// "已借信息": the open loans of one reader, books or periodical issues (one of the two grids
// is shown, as the caller asks).

#include <QString>

#include "circulation/rules/CounterRules.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;

class TfrmbookLendOk : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmbookLendOk(QWidget* parent = nullptr);

    // Before showing: the kind of loans to list (books or periodicals) and whose.
    void showLoansOf(const counter::ItemKind& kind, const QString& reader);
    void FormShow() override;

private:
    ListGrid* bookGrid_;        // DBGridEh1
    ListGrid* periodicalGrid_;  // DBGridEh2
    DataSet* books_;
    DataSet* periodicals_;
    bool periodical_ = false;
    QString reader_;
};
