#pragma once
// Automatic numbers of books, periodical issues and readers: prefix + counter + suffix to a
// fixed width, by the rules kept in the single row of 系统信息. The counter is the value the
// next number uses; taking a number raises it in the same transaction, so two numbers drawn
// at once (two windows, two workstations) are never equal.

#include <QString>

class Connection;

class Numbering {
public:
    enum class Kind { Book, Periodical, Reader };

    struct Rule {
        int width = 0;
        QString prefix;
        QString suffix;
        qint64 next = 0;  // the counter the next number uses
    };

    // The widest rule: numbers are kept in columns of 50 characters.
    static constexpr int maxWidth = 50;

    Numbering(const Connection& c, Kind kind) : c_(c), kind_(kind) {}

    // prefix + counter + suffix, the counter's digits left-padded with "0" until the whole
    // reaches `width`. Lengths are GBK bytes (a Chinese character counts two). A result that
    // is already as long as the width, or longer, is neither padded nor cut.
    static QString make(const QString& prefix, qint64 counter, const QString& suffix, int width);
    // n in decimal, left-padded with "0" to `width`; nothing is cut.
    static QString pad(qint64 n, int width);
    // True for a width a rule may have: 0 to maxWidth.
    static bool isWidth(int width) { return width >= 0 && width <= maxWidth; }
    // True when prefix, suffix and at least one digit fit into the width (GBK bytes, as make).
    static bool fits(int width, const QString& prefix, const QString& suffix);

    // The rule of this kind. Throws DbError when 系统信息 has no row or no valid width (a whole
    // number up to maxWidth) or counter.
    Rule rule() const;
    int width() const { return rule().width; }
    // The number the counter stands at now; the counter is not raised (a proposal).
    QString peek() const;
    // Raises the counter by one (after a row whose number was proposed or typed was stored).
    void advance() const;
    // Takes the number the counter stands at and raises the counter. Inside a caller's
    // transaction the number and the raised counter stay or go with the caller's other
    // updates; alone it commits at once. Throws DbError (nothing changed) on failure.
    QString take() const;

private:
    const Connection& c_;
    Kind kind_;
};
