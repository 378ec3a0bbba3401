#include "shell/Messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <functional>

namespace msg {

namespace {

Handler& current() {
    static Handler h;
    return h;
}

// A box grows as tall as its text and as wide as its longest unbroken run (up to the screen's
// width): a long value typed or read somewhere would push the buttons off the screen. The text
// a box shows is fitted to its screen; callers and tests keep the whole text.
//
// The text wraps at about half the screen's width (at most 500 pixels, less the icon and the
// margins); it may take the height the title bar, the frame, the margins and the buttons leave.
struct Room {
    int width = 0;
    int height = 0;
};

Room roomOn(const QScreen* screen) {
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int kBeside = 100;  // icon, spacing and margins beside the text
    const int kAbove = 180;   // title bar, frame, margins and buttons above and below it
    return {std::max(120, std::min(area.width() / 2, 500) - kBeside), std::max(60, area.height() - kAbove)};
}

// How tall a label of the box's font makes a text wrapped at the room's width (glyphs of other
// fonts, such as Chinese ones, may make its rows taller than the font's own).
class Measure {
public:
    Measure(const QFont& font, int width) : width_(width) {
        label_.setFont(font);
        label_.setWordWrap(true);
        label_.setTextFormat(Qt::PlainText);
    }
    int height(const QStringList& lines) {
        label_.setText(lines.join(QLatin1Char('\n')));
        return label_.heightForWidth(width_);
    }

private:
    QLabel label_;
    int width_;
};

// The line cut at `cuts` (ascending positions inside it), each piece wider than `width`
// pixels elided in its middle.
QString elidePieces(const QString& line, const QList<qsizetype>& cuts, const QFontMetrics& fm, int width) {
    QString out;
    qsizetype from = 0;
    for (qsizetype to : cuts + QList<qsizetype>{line.size()}) {
        const QString piece = line.mid(from, to - from);
        out += fm.horizontalAdvance(piece) > width ? fm.elidedText(piece, Qt::ElideMiddle, width) : piece;
        from = to;
    }
    return out;
}

// Cuts around every blank, punctuation mark and symbol: the pieces between are the values, the
// words and the stretches of sentence between two marks. A value the message names between
// 【 and 】 is one piece whatever marks it holds (quotes, %, _, ;, --), so that it is elided and
// the sentence around it never is.
QList<qsizetype> markCuts(const QString& line) {
    static const QChar open(0x3010), close(0x3011);  // 【 】
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == open) {
            // The value runs to the 】 that closes this 【 (brackets inside it nest).
            qsizetype end = i + 1;
            for (int depth = 1; end < line.size(); ++end) {
                if (line[end] == open) ++depth;
                else if (line[end] == close && --depth == 0) break;
            }
            if (end < line.size()) {
                cuts << i << i + 1 << end << end + 1;
                i = end;
                continue;
            }
        }
        if (line[i].isSpace() || line[i].isPunct() || line[i].isSymbol()) cuts << i << i + 1;
    }
    return cuts;
}

// Where the line may wrap, as the box's label wraps it.
QList<qsizetype> wrapCuts(const QString& line) {
    QList<qsizetype> cuts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, line);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < line.size(); at = finder.toNextBoundary()) cuts << at;
    return cuts;
}

// The largest n from `low` to `high` for which `fits(n)` holds, `fits` holding for all below
// one that it holds for (`low` when it holds for none).
int largest(int low, int high, const std::function<bool(int)>& fits) {
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (fits(mid)) low = mid;
        else high = mid - 1;
    }
    return low;
}

// The text as a box of `room` shows it: unchanged when it fits. Otherwise, when it is too tall,
// the long values elided in their middle, evenly and as little as the room allows (both ends of
// each value stay); should that not do, the lines in the middle give way to one "…", and the
// lines left are elided in their middle; last, no piece the label cannot wrap is left wider
// than the room.
QString fitted(const QString& text, const QFont& font, const Room& room) {
    const QFontMetrics fm(font);
    Measure measure(font, room.width);
    QStringList lines = text.split(QLatin1Char('\n'));
    auto wrappable = [&](const QString& line) { return elidePieces(line, wrapCuts(line), fm, room.width); };
    auto tooTall = [&](const QStringList& ls) { return measure.height(ls) > room.height; };
    if (!tooTall(lines) && std::all_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return wrappable(line) == line; }))
        return text;
    if (tooTall(lines)) {
        auto capped = [&](int width) {
            QStringList out;
            for (const QString& line : lines) out << elidePieces(line, markCuts(line), fm, width);
            return out;
        };
        lines = capped(largest(fm.horizontalAdvance(QStringLiteral("0000…0000")), room.width,
                               [&](int width) { return !tooTall(capped(width)); }));
    }
    if (tooTall(lines) && lines.size() > 2) {
        auto kept = [&](int head) { return lines.mid(0, head) + QStringList{QStringLiteral("…"), lines.last()}; };
        lines = kept(largest(1, int(lines.size()) - 2, [&](int head) { return !tooTall(kept(head)); }));
    }
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
    for (int width = widest * 3 / 4; tooTall(lines) && width > 0; width = width * 3 / 4)
        for (QString& line : lines) line = fm.elidedText(line, Qt::ElideMiddle, width);
    for (QString& line : lines) line = wrappable(line);
    return lines.join(QLatin1Char('\n'));
}

bool showBox(const Shown& s, QWidget* parent, bool defaultNo) {
    if (current()) return current()(s);
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(s.caption);
    box.setText(fitted(s.text, box.font(), roomOn(box.screen() ? box.screen() : QGuiApplication::primaryScreen())));
    switch (s.kind) {
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Error: box.setIcon(QMessageBox::Critical); break;
    case Kind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    case Kind::Question:
        box.setIcon(s.warningIcon       ? QMessageBox::Warning
                    : s.informationIcon ? QMessageBox::Information
                    : s.stopIcon        ? QMessageBox::Critical
                                        : QMessageBox::Question);
        if (s.okCancel) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Cancel);
            return box.exec() == QMessageBox::Ok;
        }
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return true;
}

}  // namespace

QString caption() { return QStringLiteral("提示"); }

void infoAs(const QString& cap, const QString& text, QWidget* parent) { showBox({Kind::Information, cap, text, false, false}, parent, false); }
void warnAs(const QString& cap, const QString& text, QWidget* parent) { showBox({Kind::Warning, cap, text, false, false}, parent, false); }
bool askAs(const QString& cap, const QString& text, QWidget* parent) { return showBox({Kind::Question, cap, text, false, false}, parent, false); }
bool askNoAs(const QString& cap, const QString& text, QWidget* parent) { return showBox({Kind::Question, cap, text, false, false}, parent, true); }
void errorAs(const QString& cap, const QString& text, QWidget* parent) { showBox({Kind::Error, cap, text, false, false}, parent, false); }


void info(const QString& text, QWidget* parent) { infoAs(caption(), text, parent); }
void warn(const QString& text, QWidget* parent) { warnAs(caption(), text, parent); }
bool ask(const QString& text, QWidget* parent) { return askAs(caption(), text, parent); }
bool askNo(const QString& text, QWidget* parent) { return askNoAs(caption(), text, parent); }
bool askWarn(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, true, false}, parent, false); }
bool askWarnNo(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, true, false}, parent, true); }
bool askInfo(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, false, false, true}, parent, false); }
bool askInfoNo(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, false, false, true}, parent, true); }
bool askStopNo(const QString& text, QWidget* parent) {
    return showBox({Kind::Question, caption(), text, false, false, false, true}, parent, true);
}
bool askOkCancel(const QString& text, QWidget* parent) { return showBox({Kind::Question, caption(), text, true, true}, parent, true); }

namespace {

QString applicationTitle() {
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("图书馆管理系统")
                                                            : QApplication::applicationDisplayName();
}

}  // namespace

void error(const QString& text, QWidget* parent) { showBox({Kind::Error, applicationTitle(), text, false, false}, parent, false); }
void plain(const QString& text, QWidget* parent) { showBox({Kind::Plain, applicationTitle(), text, false, false}, parent, false); }

Handler setHandler(Handler h) {
    Handler old = current();
    current() = std::move(h);
    return old;
}

}  // namespace msg
