/*
 * Fits figures into a given width. within shrinks a font, in pixels or points as the font is
 * sized, until the text's advance (and, if asked, its line height) fits. isFigure tells texts made
 * only of digits and the signs of amounts, dates and ISBNs. Widest measures many texts once per
 * digit shape, and widenToTexts widens tree columns to their texts. Metrics come from the given
 * device, or from the screen when there is none.
 */
#include "shell/TextFit.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTreeView>
#include <cmath>

namespace textfit {

namespace {

QFontMetricsF metricsOf(const QFont& f, const QPaintDevice* device) {
    return device ? QFontMetricsF(f, device) : QFontMetricsF(f);
}

bool fits(const QFont& f, const QString& text, qreal room, const QPaintDevice* device, qreal height) {
    const QFontMetricsF m = metricsOf(f, device);
    return m.horizontalAdvance(text) <= room && (height <= 0 || m.height() <= height);
}

}  // namespace

QFont within(const QFont& font, const QString& text, qreal room, const QPaintDevice* device, qreal height) {
    if (text.isEmpty() || fits(font, text, room, device, height)) return font;
    QFont f = font;
    const bool pixels = font.pixelSize() > 0;
    const qreal size = pixels ? font.pixelSize() : font.pointSizeF();
    const QFontMetricsF m = metricsOf(font, device);
    // The share of the size that the text has room for, then a step smaller until it fits:
    // glyphs do not scale exactly with the size (hinting rounds their advances).
    qreal scale = std::min(room / std::max<qreal>(1, m.horizontalAdvance(text)), height > 0 ? height / m.height() : 1.0);
    // Each step is 4% smaller; 60 steps reach about 0.086 of the first guess.
    for (int step = 0; step < 60; ++step) {
        if (pixels) {
            f.setPixelSize(std::max(1, int(std::floor(size * scale))));
        } else {
            f.setPointSizeF(std::max<qreal>(0.5, size * scale));
        }
        // One pixel or half a point is the floor: there the font is returned even if the text
        // still overflows.
        if (fits(f, text, room, device, height) || (pixels ? f.pixelSize() <= 1 : f.pointSizeF() <= 0.5)) break;
        scale *= 0.96;
    }
    return f;
}

// Empty text, or signs without any digit ("-", "%"), is no figure.
bool isFigure(const QString& text) {
    bool digit = false;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= '0' && u <= '9') {
            digit = true;
            continue;
        }
        switch (u) {
        case ',': case '.': case '-': case '+': case '%': case ' ':
        case u'￥': case u'¥': case 'X': case 'x':
            continue;
        default: return false;
        }
    }
    return digit;
}

// A digit replaces the current one only when strictly wider, so a tie keeps the lower digit.
Widest::Widest(const QFont& font, const QPaintDevice* device) : metrics_(metricsOf(font, device)), digit_(QLatin1Char('0')) {
    for (char d = '1'; d <= '9'; ++d)
        if (metrics_.horizontalAdvance(QLatin1Char(d)) > metrics_.horizontalAdvance(digit_)) digit_ = QLatin1Char(d);
}

void Widest::add(const QString& text) {
    QString shape = text;
    for (QChar& ch : shape)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ch = digit_;
    // With '8' as the widest digit, "12.50" and "37.04" both become "88.88" and are measured once.
    if (shapes_.contains(shape)) return;
    shapes_.insert(shape);
    widest_ = std::max(widest_, metrics_.horizontalAdvance(shape));
}

// Negative and hidden columns are skipped.
void widenToTexts(QTreeView* list, const QList<int>& columns) {
    const QAbstractItemView* view = list;  // the tree's own measure of a column's texts, through the view's public call
    for (int c : columns)
        if (c >= 0 && !list->isColumnHidden(c)) list->setColumnWidth(c, std::max(list->columnWidth(c), view->sizeHintForColumn(c)));
}

}  // namespace textfit
