#pragma once
// "书籍汇总统计": the books summed up by the columns the librarian ticks and the price: per
// combination the number of book rows (册数) and their value. A tick or untick counts again
// at once.

#include <QVector>

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QCheckBox;

class TfrmbookHuizong : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmbookHuizong(QWidget* parent = nullptr);

    void BitBtn1Click();  // 开始统计
    void BitBtn2Click();  // 导出Excel(&E)

    // The ticked columns, in the order they are grouped.
    QStringList chosenColumns() const;
    QCheckBox* box(const QString& column) const;
    DataSet* dataSet() const { return summary_; }
    ListGrid* grid() const { return grid_; }

private:
    DataSet* summary_;           // the combinations with their count and value
    QVector<QCheckBox*> boxes_;  // CheckBox1..CheckBox20, in the order of the summary columns
    ListGrid* grid_;             // DBGridEh1
};
