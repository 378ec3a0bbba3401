/*
 * Records the texts a widget or a printed page draws, without drawing anything. A paint device
 * reports the size and dpi asked for and hands painters a recording engine, which stores each text
 * item with its rectangle and clip in device pixels and marks it cut when it leaves that clip.
 * ofWidget renders a widget into such a device; ofPage sizes it to the page at the given dpi and
 * lets the document draw the page. whole and describe join recorded pieces standing side by side
 * into lines, so a text split across fonts still matches, and consult the cut flags of the pieces
 * each match covers.
 */
#include "support/DrawnTexts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>
#include <cmath>

#include "shell/PrintDocument.h"

namespace drawn {

namespace {

// Draws nothing; keeps each text with where it stands and the clip it was drawn under.
class Recorder : public QPaintEngine {
public:
    Recorder(QVector<Text>& out, const QSize& device) : QPaintEngine(QPaintEngine::AllFeatures), out_(out), device_(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QPainter* p = painter();
        const QTransform t = p->deviceTransform();
        Text d;
        d.text = item.text();
        // `at` is the baseline's left end, so the box runs from ascent above it to descent below;
        // mapping through the device transform puts it in the same pixels as the clip.
        d.rect = t.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        d.clip = QRectF(QPointF(0, 0), QSizeF(device_));
        // The painter's clip is in logical coordinates and must be mapped before it is
        // intersected.
        if (p->hasClipping()) d.clip &= t.mapRect(p->clipBoundingRect());
        if (!systemClip().isEmpty()) d.clip &= QRectF(systemClip().boundingRect());
        // Across, to the half pixel (glyphs of a text that fits may touch its box's edge); down,
        // its middle line (the descent of a tall face may run into the next row).
        constexpr double kSlack = 0.5;
        const double middle = d.rect.center().y();
        // Example: clip right edge 50 and text right edge 50.3 is kept whole, 50.6 is cut;
        // vertically only the middle line must lie inside.
        d.cut = d.rect.left() < d.clip.left() - kSlack || d.rect.right() > d.clip.right() + kSlack || middle < d.clip.top() ||
                middle > d.clip.bottom();
        out_ << d;
    }

private:
    QVector<Text>& out_;
    QSize device_;
};

class Device : public QPaintDevice {
public:
    Device(QVector<Text>& out, const QSize& size, double dpi) : engine_(out, size), size_(size), dpi_(dpi) {}
    ~Device() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Reporting millimetres derived from pixels and dpi keeps the device's physical size
    // consistent with its resolution.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // At 300 dpi, 2480 px gives 2480 × 25.4 / 300 = 209.97, rounded to 210 mm.
        case PdmWidthMM: return int(std::lround(size_.width() * 25.4 / dpi_));
        case PdmHeightMM: return int(std::lround(size_.height() * 25.4 / dpi_));
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return int(std::lround(dpi_));
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // mutable because paintEngine() is const yet must hand out a non-const engine.
    mutable Recorder engine_;
    QSize size_;
    double dpi_;
};

// The texts drawn side by side on one line, joined, with the piece each character came from.
struct Line {
    QString text;
    QVector<int> pieceOf;
};

QVector<Line> linesOf(const QVector<Text>& items) {
    QVector<Line> lines;
    for (int i = 0; i < items.size(); ++i) {
        const Text& t = items[i];
        // A piece continues the previous one when their bottoms differ by under half its height
        // and it starts within 1.5 px of the previous right edge; e.g. previous right 100.0, this
        // left 101.2 joins.
        const bool follows = i > 0 && std::abs(items[i - 1].rect.bottom() - t.rect.bottom()) < t.rect.height() / 2 &&
                             std::abs(items[i - 1].rect.right() - t.rect.left()) < 1.5;
        if (!follows) lines << Line{};
        lines.back().text += t.text;
        // Each character remembers its piece's index, so a match can test only the pieces it
        // spans.
        for (int k = 0; k < t.text.size(); ++k) lines.back().pieceOf << i;
    }
    return lines;
}

}  // namespace

Texts Texts::ofWidget(QWidget* w) {
    Texts out;
    Device device(out.items_, w->size(), w->logicalDpiX());
    w->render(&device);
    return out;
}

Texts Texts::ofPage(PrintDocument& doc, int page, double dpi) {
    Texts out;
    const double pxPerMm = dpi / 25.4;
    const QSizeF mm = doc.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Rounding up keeps the whole page on the device: 210 mm at 300 dpi is 2480.3 px, so 2481.
    Device device(out.items_, QSize(int(std::ceil(mm.width() * pxPerMm)), int(std::ceil(mm.height() * pxPerMm))), dpi);
    QPainter p(&device);
    doc.drawPage(p, page, pxPerMm);
    return out;
}

bool Texts::whole(const QString& text) const {
    for (const Line& line : linesOf(items_)) {
        // Searching again from at + 1 also tries overlapping occurrences; one uncut occurrence is
        // enough.
        for (qsizetype at = line.text.indexOf(text); at >= 0; at = line.text.indexOf(text, at + 1)) {
            bool cut = false;
            for (qsizetype k = at; k < at + text.size(); ++k) cut = cut || items_[line.pieceOf[k]].cut;
            if (!cut) return true;
        }
    }
    return false;
}

QString Texts::describe() const {
    QStringList out;
    for (const Line& line : linesOf(items_)) {
        QString shown = line.text;
        bool cut = false;
        for (int piece : line.pieceOf) cut = cut || items_[piece].cut;
        out << (cut ? QStringLiteral("[cut] ") : QString()) + shown;
    }
    return out.join(QStringLiteral(" | "));
}

}  // namespace drawn
