#pragma once
// The two designs the statistics windows share.
//
// A ranking window (books, readers, reader types, departments) ranks over all time or over a
// period of days and shows the first N rows in a grid and as bars, each bar in its own colour;
// it prints the grid and the chart and exports the grid. A group statistics window (books,
// readers) counts the rows of a table by the values of one column chosen among a fixed few
// and shows them in a grid and as red and green bars; it prints and exports the grid.
//
// Each window gives its design and the statement that fills its dataset; the storage units
// own the statements.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "core/rules/DateRange.h"
#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class StatChart;

namespace stats {

// The count of a "统计前" box: a whole number above 0 as typed (blanks around it allowed);
// nothing for anything else.
std::optional<int> topCount(const QString& typed);
// What the librarian is told about a count box that holds no such number.
QString badTopCountMessage();
// The text a chart shows for a group or row whose label is NULL or empty.
QString labelOf(const QVariant& v);

// The choice between all time (RadioButton1, checked at first) and a period of days
// (RadioButton2 with DateTimePicker1 "到" DateTimePicker2), put into `row`.
class PeriodChoice {
public:
    PeriodChoice(QWidget* owner, const QString& allText, const QString& periodText, QHBoxLayout* row);
    // Nothing for all time.
    std::optional<DateRange> period() const;
    // Both days today.
    void setToday();

private:
    QRadioButton* allTime;
    QRadioButton* byPeriod;
    QDateEdit* fromDate;
    QDateEdit* toDate;
};

}  // namespace stats

class RankingDlg : public dlgkit::FormDialog {
    Q_OBJECT
public:
    struct Design {
        QString caption;                              // the window's caption and print title
        QStringList columns;                          // grid fields, in order
        QVector<QPair<QString, QString>> titles;      // field, title
        QString totalField;                           // footer "合计"
        QString countField;                           // the count: footer sum and bar height
        QString labelField;                           // the bar's label
        bool skipUnreadable = false;                  // a row without label or count gets no bar
    };

    ~RankingDlg() override;
    void FormShow() override;
    void BitBtn1Click();  // 开始统计
    void BitBtn2Click();  // 打印表格
    void BitBtn3Click();  // 打印图形
    void BitBtn4Click();  // 导出Excel

    DataSet* dataSet() const { return ds_; }
    ListGrid* grid() const { return grid_; }
    StatChart* chart() const { return chart_; }

protected:
    RankingDlg(const Design& d, QWidget* parent);
    // Fills `ds` with the first `top` rows, over all time or over `period`. Throws DbError.
    virtual void openRanking(DataSet& ds, const std::optional<DateRange>& period, int top) = 0;

private:
    void fillChart();

    Design design_;
    DataSet* ds_;
    stats::PeriodChoice* days_;
    QLineEdit* topBox;       // Edit1, "统计前"
    ListGrid* grid_;
    StatChart* chart_;
};

class GroupStatsDlg : public dlgkit::FormDialog {
    Q_OBJECT
public:
    struct Choice {
        QString caption;  // the radio button's text, "按书籍名称统计"
        QString column;
    };
    struct Design {
        QString caption;
        QString printTitle;
        QVector<Choice> choices;     // RadioButton1, RadioButton2, ... in this order
        QStringList fields;          // the figures after 统计名, in grid order (footer sums)
        QStringList moneyFields;     // of them, amounts (sums to the cent)
        QString redField, greenField;
        QString redText, greenText;  // the labels under the chart
    };
    // The design of a catalogue table's statistics: one choice per caption and column, the
    // value (总价格, money, red) and the copies (总数量, green), followed with `counters` by the
    // copies on the shelf and lent and the loans (馆内数量, 借出数量, 借出次数).
    static Design catalogueDesign(const QString& caption, const QString& printTitle, const QStringList& captions,
                                  const QStringList& columns, bool counters);

    // Fills the grid and the chart with the groups of `column`, which must be one of the
    // design's choices; the first column's title becomes the column. False (after a message,
    // previous result kept) when the groups cannot be read.
    bool bt(const QString& column);
    // Checks the radio button of `column` without counting.
    void choose(const QString& column);
    void BitBtn1Click();  // 报表打印(&P)
    void BitBtn2Click();  // 导出Excel(&E)

    DataSet* dataSet() const { return ds_; }
    ListGrid* grid() const { return grid_; }
    StatChart* chart() const { return chart_; }
    QRadioButton* choiceButton(const QString& column) const;

protected:
    GroupStatsDlg(const Design& d, QWidget* parent);
    // Fills `ds` with one row per value of `column`. Throws DbError.
    virtual void openGroups(DataSet& ds, const QString& column) = 0;
    // After each new result (hiding columns and the like).
    virtual void resultShown() {}

private:
    Design design_;
    DataSet* ds_;
    QVector<QRadioButton*> choices_;
    ListGrid* grid_;
    StatChart* chart_;
};
