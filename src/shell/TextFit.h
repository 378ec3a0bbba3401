#pragma once
// Texts that must be read whole: amounts, numbers and ISBNs are never cut and never end in
// "…", on the screen or on paper. Where their place is too narrow they are drawn in a smaller
// font; a cut amount reads as another amount ("109,068,075.32" for ￥8,109,068,075.32).

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QSet>
#include <QString>

class QPaintDevice;
class QTreeView;

namespace textfit {

// `font`, or a smaller one of the same face, in which `text` takes at most `room` pixels
// across (and, with `height` > 0, a line at most `height` pixels down), measured as `device`
// (or the screen) lays it out. Never smaller than one pixel.
QFont within(const QFont& font, const QString& text, qreal room, const QPaintDevice* device = nullptr, qreal height = 0);

// A figure: an amount, a number, a share, a date or an ISBN, with a currency sign, grouping,
// sign and blanks ("￥ 1,234.50", "-3", "12.50%", "2026-01-31", "978-7-111-22222-9",
// "7-5600-1234-X"); nothing of letters or words.
bool isFigure(const QString& text);

// The width of the widest of many texts (a column's amounts), each shape measured once: a text
// is measured with each of its digits made the font's widest digit, so texts that differ only
// in their digits cost one measure, and the width is never less than any of theirs.
class Widest {
public:
    explicit Widest(const QFont& font, const QPaintDevice* device = nullptr);
    void add(const QString& text);
    qreal width() const { return widest_; }

private:
    QFontMetricsF metrics_;
    QChar digit_;          // the widest digit
    QSet<QString> shapes_;  // measured
    qreal widest_ = 0;
};

// Widens columns `columns` of `list` (a list of rows with amounts or ISBNs) to the texts its
// rows hold; never narrows them.
void widenToTexts(QTreeView* list, const QList<int>& columns);

}  // namespace textfit
