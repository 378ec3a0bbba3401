#pragma once
// "流通率、借阅率统计": the circulation figures of the books over all time or over a period of
// loan days — holdings, readers, loans, books lent, borrowers and the three rates — and the
// same per top-level class, written into 书籍流通统计 and listed, printed and exported.

#include <optional>

#include "circulation/rules/CirculationRates.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QLineEdit;
namespace stats {
class PeriodChoice;
}

class TfrmbookLiutong : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmbookLiutong(QWidget* parent = nullptr);
    ~TfrmbookLiutong() override;

    void FormShow() override;
    void BitBtn1Click();  // 开始统计
    void BitBtn2Click();  // 打印结果
    void BitBtn3Click();  // 导出EXCEL
    void BitBtn5Click();  // 分类统计 (hidden): the classes, with the totals of the last run

    DataSet* dataSet() const { return ds_; }
    ListGrid* grid() const { return grid_; }

private:
    std::optional<DateRange> period() const;
    void showTotals();

    DataSet* ds_;
    stats::PeriodChoice* days_;
    // Edit1 总流通次数, Edit2 总流通册数, Edit3 总借阅人数, Edit4 图书流通率, Edit5 读者借阅率,
    // Edit6 读者到馆率, Edit7 图书总册数, Edit8 读者总人数
    QLineEdit* figures_[9] = {};
    ListGrid* grid_;
    circrates::Totals totals_;
};
