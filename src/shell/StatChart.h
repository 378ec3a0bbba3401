#pragma once
// The chart under the grid of the statistics and ranking windows (Qt Charts): groups of bars
// (one bar per series, each series in its colour) or a ranking with one bar per row in a
// colour of its own, each bar with its value above it, or a pie with its values on the slices. The chart keeps what
// it shows, so that tests and the print read the same figures, and gives itself as a picture
// for the printed report.
//
// Under more than a few bars the names are slanted, each ending under its bar, and written by
// the chart itself (the category axis would cut every slanted name wider than its bar's place
// to "…"): at 45°, steeper where the bars stand closer, so that names side by side stay clear
// of each other; room is kept below the bars for the longest. Where even upright names would
// touch, every second (third, ...) one is written. A long name is shortened in its middle.
//
// A chart holds at most kMaxBars bars per series: a statistics result of thousands of groups
// would take minutes to draw and could not be read; the chart then shows the first rows of the
// grid and says so in its title.

#include <QChartView>
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QVector>

class QAbstractAxis;
class QGraphicsSimpleTextItem;

class StatChart : public QChartView {
    Q_OBJECT
public:
    static constexpr int kMaxBars = 100;

    struct Bars {
        QString name;
        QColor colour;
        QVector<double> values;  // one per label
    };
    struct Slice {
        QString name;
        double value = 0;
        QString valueText;  // the value as the window shows it ("12.50")
    };

    explicit StatChart(QWidget* parent = nullptr);

    // Nothing shown.
    void clear();
    // One group per label, in each group one bar per series, the value written on each bar.
    void showGroups(const QStringList& labels, const QVector<Bars>& series);
    // One bar per label, each in a colour of its own, its value above it.
    void showRanking(const QStringList& labels, const QVector<double>& values);
    // One slice per entry with its value beside it and its name in the legend below; `title`
    // above the pie.
    void showPie(const QString& title, const QVector<Slice>& slices);

    // What the chart shows: the labels (bars or slices) and the values of series `s`.
    // The names written slanted under the bars, as they stand in the chart's scene (empty when
    // the axis writes them).
    QList<QGraphicsSimpleTextItem*> slantedNames() const { return names_; }
    const QStringList& labels() const { return labels_; }
    QVector<double> values(int s = 0) const { return s < values_.size() ? values_[s] : QVector<double>(); }
    int seriesCount() const { return int(values_.size()); }
    // The colour of each bar of a ranking, or of each series of groups.
    const QVector<QColor>& colours() const { return colours_; }
    // True when the rows were more than the chart draws.
    bool isCut() const { return cut_; }

    // The chart drawn into a picture of `size` pixels (the shape of its box on the printed page).
    QImage picture(const QSize& size);

    // Colours of the ranking bars, one after another.
    static const QVector<QColor>& palette();
    // True when every value shown is a whole number (counts of books, loans, readers).
    bool wholeNumbers() const;

private:
    // Labels made unique (the category axis merges equal labels), shortened for the axis.
    QStringList axisLabels(const QStringList& labels) const;
    void setBarAxes(class QAbstractBarSeries* s, const QStringList& labels, double max);
    void noteCut(int rows);
    // Writes `labels` slanted under the bars and keeps room for them.
    void slantNames(const QStringList& labels, const QAbstractAxis& axis);
    // Slants the names for bars `place` apart, and keeps room for them.
    void slantFor(double place);
    // Places the slanted names under the bars of `plot`.
    void placeNames(const QRectF& plot);

    QStringList labels_;
    QVector<QVector<double>> values_;
    QVector<QColor> colours_;
    bool cut_ = false;
    QList<QGraphicsSimpleTextItem*> names_;
    double slant_ = 0;  // their angle, in degrees
};
