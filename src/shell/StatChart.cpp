#include "shell/StatChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPainter>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Labels longer than this are shortened on the axis in their middle, so that both their start
// and their end (a volume's number) stay; the grid shows them whole.
constexpr int kAxisLabelChars = 10;
// Slanted names: the least angle, their gap below the bars, the least room left of the first
// bar (the value axis's labels) and the least width of a bar's place (kMaxBars on a screen).
constexpr double kLeastSlant = 45.0;
constexpr double kNameGap = 6.0;
constexpr double kValueAxisRoom = 40.0;
constexpr double kLeastPlace = 8.0;
const QMargins kMargins(4, 4, 4, 4);

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double maxOf(const QVector<double>& v, double m = 0) {
    for (double x : v) m = std::max(m, x);
    return m;
}

}  // namespace

StatChart::StatChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("Chart1"));
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    chart()->setBackgroundRoundness(0);
    chart()->setMargins(kMargins);
    setMinimumHeight(300);  // room for the values and the axes' labels of ten slanted names
    connect(chart(), &QChart::plotAreaChanged, this, &StatChart::placeNames);
}

const QVector<QColor>& StatChart::palette() {
    static const QVector<QColor> colours = {
        QColor(0xE0, 0x3C, 0x31), QColor(0x2E, 0x9E, 0x44), QColor(0xF2, 0xC1, 0x1C), QColor(0x2F, 0x6F, 0xD6),
        QColor(0x9B, 0x4D, 0xCA), QColor(0x1B, 0xA8, 0xA8), QColor(0xF0, 0x7F, 0x1E), QColor(0x8C, 0x56, 0x3A),
        QColor(0xE8, 0x5C, 0xA8), QColor(0x6B, 0x8E, 0x23), QColor(0x4B, 0x55, 0x63), QColor(0x00, 0x7A, 0xCC),
    };
    return colours;
}

void StatChart::clear() {
    chart()->removeAllSeries();
    for (QAbstractAxis* a : chart()->axes()) {
        chart()->removeAxis(a);
        delete a;
    }
    chart()->setTitle(QString());
    qDeleteAll(names_);
    names_.clear();
    chart()->setMargins(kMargins);
    labels_.clear();
    values_.clear();
    colours_.clear();
    cut_ = false;
}

void StatChart::noteCut(int rows) {
    cut_ = rows > kMaxBars;
    if (cut_) chart()->setTitle(QStringLiteral("图中只画出前%1项（共%2项）").arg(kMaxBars).arg(rows));
}

QStringList StatChart::axisLabels(const QStringList& labels) const {
    QStringList out;
    QStringList seen;
    for (const QString& l : labels) {
        const int head = kAxisLabelChars / 2, tail = kAxisLabelChars - 1 - head;
        QString shown = l.size() > kAxisLabelChars ? l.left(head) + QStringLiteral("…") + l.right(tail) : l;
        // The axis keeps one category per text: equal labels are told apart by zero-width spaces.
        while (seen.contains(shown)) shown += QChar(0x200B);
        seen << shown;
        out << shown;
    }
    return out;
}

bool StatChart::wholeNumbers() const {
    for (const QVector<double>& series : values_)
        for (double v : series)
            if (v != std::floor(v)) return false;
    return true;
}

void StatChart::setBarAxes(QAbstractBarSeries* s, const QStringList& labels, double max) {
    // The value above each bar (a bar of nothing, in a ranking's other places, writes none).
    s->setLabelsVisible(true);
    s->setLabelsFormat(QStringLiteral("@value"));
    s->setLabelsPrecision(12);
    s->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    auto* x = new QBarCategoryAxis;
    x->append(axisLabels(labels));
    chart()->addAxis(x, Qt::AlignBottom);
    s->attachAxis(x);
    auto* y = new QValueAxis;
    const bool counts = wholeNumbers();
    if (counts && max * 1.12 <= 10) {
        // A few copies or loans: ticks at whole numbers, every one or every other, so that
        // the labels stay apart on a low chart.
        const int least = std::max(1, int(std::ceil(max * 1.12)));
        const int step = least <= 5 ? 1 : 2;
        const int top = (least + step - 1) / step * step;
        y->setRange(0, top);
        y->setTickCount(top / step + 1);
    } else {
        y->setRange(0, max > 0 ? max * 1.12 : 1);
        y->applyNiceNumbers();
    }
    y->setLabelFormat(counts || max >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    chart()->addAxis(y, Qt::AlignLeft);
    s->attachAxis(y);
    if (labels.size() > 6) {
        // In the axis's font and colour, as the chart's theme gave them.
        x->setLabelsVisible(false);
        slantNames(axisLabels(labels), *x);
    }
}

void StatChart::slantNames(const QStringList& labels, const QAbstractAxis& axis) {
    for (const QString& label : labels) {
        auto* name = new QGraphicsSimpleTextItem(label, chart());
        name->setFont(axis.labelsFont());
        name->setBrush(axis.labelsBrush());
        // Turned about its top right corner, which stands under the bar.
        name->setTransformOriginPoint(name->boundingRect().topRight());
        names_ << name;
    }
    // The room for the bars as the chart stands now; placeNames() looks again once it is laid out.
    slant_ = 0;
    const double width = chart()->size().width() - kMargins.left() - kMargins.right() - kValueAxisRoom;
    slantFor(width / labels.size());
    placeNames(chart()->plotArea());
}

void StatChart::slantFor(double place) {
    // The least angle from 45° up at which names side by side, `place` apart, stand clear of
    // each other across their lines; never less than before (the names' room changes the bars').
    const double height = names_.first()->boundingRect().height();
    double angle = std::max(slant_, kLeastSlant);
    while (angle < 90 && place * std::sin(radians(angle)) < height + 1) angle += 5;
    if (angle == slant_) return;
    slant_ = angle;
    // Room below the bars for the longest name reaching down and to the left, and left of the
    // chart for what passes its edge should the room before the bars be the least.
    const double sin = std::sin(radians(angle)), cos = std::cos(radians(angle));
    double below = 0, left = 0;
    for (int i = 0; i < names_.size(); ++i) {
        const QRectF r = names_[i]->boundingRect();
        names_[i]->setRotation(-angle);
        below = std::max(below, r.width() * sin + r.height() * cos);
        left = std::max(left, r.width() * cos - kValueAxisRoom - i * kLeastPlace);
    }
    chart()->setMargins(kMargins + QMargins(int(std::ceil(left)), 0, 0, int(std::ceil(below + kNameGap))));
}

void StatChart::placeNames(const QRectF& plot) {
    if (names_.isEmpty() || plot.width() <= 0) return;
    const double place = plot.width() / names_.size();
    slantFor(place);
    // Where even upright names would touch, every second (third, ...) one is written.
    const double height = names_.first()->boundingRect().height();
    const int every = std::max(1, int(std::ceil((height + 1) / (place * std::sin(radians(slant_))))));
    for (int i = 0; i < names_.size(); ++i) {
        QGraphicsSimpleTextItem* name = names_[i];
        const QPointF under(plot.left() + (i + 0.5) * place, plot.bottom() + kNameGap);
        name->setPos(under - name->boundingRect().topRight());
        name->setVisible(i % every == 0);
    }
}

void StatChart::showGroups(const QStringList& labels, const QVector<Bars>& series) {
    clear();
    const int n = std::min<int>(int(labels.size()), kMaxBars);
    labels_ = labels.mid(0, n);
    auto* bars = new QBarSeries;
    double max = 0;
    for (const Bars& b : series) {
        auto* set = new QBarSet(b.name);
        set->setColor(b.colour);
        set->setBorderColor(b.colour.darker(130));
        set->setLabelColor(Qt::black);
        QVector<double> v = b.values.mid(0, n);
        v.resize(n);
        for (double x : v) *set << x;
        max = maxOf(v, max);
        bars->append(set);
        values_ << v;
        colours_ << b.colour;
    }
    chart()->addSeries(bars);
    setBarAxes(bars, labels_, max);
    noteCut(int(labels.size()));
}

void StatChart::showRanking(const QStringList& labels, const QVector<double>& values) {
    clear();
    const int n = std::min<int>(int(labels.size()), kMaxBars);
    labels_ = labels.mid(0, n);
    QVector<double> v = values.mid(0, n);
    v.resize(n);
    values_ << v;
    // One set per bar, stacked on its own label only: each bar takes its own colour and the
    // whole width of its place.
    auto* bars = new QStackedBarSeries;
    bars->setBarWidth(0.6);
    for (int i = 0; i < n; ++i) {
        auto* set = new QBarSet(labels_[i]);
        const QColor c = palette()[i % palette().size()];
        set->setColor(c);
        set->setBorderColor(c.darker(130));
        set->setLabelColor(Qt::black);
        for (int k = 0; k < n; ++k) *set << (k == i ? v[i] : 0.0);
        bars->append(set);
        colours_ << c;
    }
    chart()->addSeries(bars);
    setBarAxes(bars, labels_, maxOf(v));
    noteCut(int(labels.size()));
}

void StatChart::showPie(const QString& title, const QVector<Slice>& slices) {
    clear();
    chart()->setTitle(title);
    auto* pie = new QPieSeries;
    pie->setPieSize(0.6);
    QVector<double> v;
    for (int i = 0; i < slices.size(); ++i) {
        const Slice& s = slices[i];
        // The value beside the slice, the name in the legend below: long names beside a
        // slice would be cut at the chart's edge.
        auto* slice = pie->append(s.valueText, std::max(0.0, s.value));
        const QColor c = palette()[i % palette().size()];
        slice->setColor(c);
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(s.value > 0);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        labels_ << s.name;
        v << s.value;
        colours_ << c;
    }
    values_ << v;
    chart()->addSeries(pie);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->legend()->show();
    const QList<QLegendMarker*> markers = chart()->legend()->markers(pie);
    for (int i = 0; i < markers.size() && i < slices.size(); ++i)
        markers[i]->setLabel(slices[i].name);
}

QImage StatChart::picture(const QSize& size) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    // The chart is laid out again at the picture's size, so that the printed chart has the
    // shape of its box on the page, then given back its size on the screen.
    const QSizeF shown = chart()->size();
    chart()->resize(QSizeF(size));
    if (chart()->layout()) chart()->layout()->activate();
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        scene()->render(&p, QRectF(img.rect()), chart()->geometry());
    }
    chart()->resize(shown);
    if (chart()->layout()) chart()->layout()->activate();
    return img;
}
