#pragma once
// The texts a widget or a printed page draws, as its paint engine is handed them, each with
// the clip it was drawn under. A test tells a text drawn whole from one cut at the edge of its
// box (drawn, but partly outside the clip) or shortened with "…" (then the drawing holds
// another text than the one asked for).

#include <QRectF>
#include <QString>
#include <QVector>

class PrintDocument;
class QWidget;

namespace drawn {

struct Text {
    QString text;
    QRectF rect;       // where its glyphs stand, in the device's pixels
    QRectF clip;       // the clip it was drawn under (the whole device when none)
    bool cut = false;  // some of it lies outside the clip
};

class Texts {
public:
    // What `w` and its children draw now.
    static Texts ofWidget(QWidget* w);
    // What page `page` of `doc` draws, at `dpi` dots per inch.
    static Texts ofPage(PrintDocument& doc, int page, double dpi = 300);

    // Whether `text` was drawn in full and nothing of it cut: on one line, in pieces side by
    // side (Chinese and Latin come from different faces), none of them cut by the clip.
    bool whole(const QString& text) const;
    // Every line drawn, with what of it was cut, for a failure message.
    QString describe() const;
    const QVector<Text>& items() const { return items_; }

private:
    QVector<Text> items_;
};

}  // namespace drawn
