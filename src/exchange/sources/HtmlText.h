#pragma once
// Catalogue pages read as text and searched for markers, without a browser.
//
// The text of a page is what a browser shows of its body: one line per table row, paragraph,
// list item, heading, division or line break; the cells of a row written one after the other,
// each without the blanks at its ends; runs of blanks (also non-breaking ones) as one blank;
// entities decoded ("&#39;" is an apostrophe); scripts, styles and the head left out. Lines are
// trimmed and empty lines dropped.
//
// The markers the catalogue pages are searched for were taken from pages as a browser writes
// them back (<TD class=nlctd1>, <DIV id=Layer1 style="...">). A page from the server writes the
// same things in its own letter case and with or without quotes around attribute values, so a
// marker is found whatever the case of its letters and leaving out every quote (" and ').

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace html {

// The text of the page's body as lines, taken by the page reader within the bounds of the
// reading on this thread (PageReader.h, which says what ends it); nothing for a page that could
// not be parsed.
std::optional<QStringList> readLines(const QString& page);
// The same, with no lines for a page not parsed.
QStringList textLines(const QString& page);
// Those lines joined by line feeds.
QString HtmlToText(const QString& page);

// The HTML between the body's start and end tags; the whole page when it has no body tag.
QString bodyHtml(const QString& page);

// A text prepared for finding markers; positions are those of the original text.
class Folded {
public:
    explicit Folded(const QString& text);

    struct Match {
        int start = -1;  // first character of the match
        int end = -1;    // one past its last character
        bool found() const { return start >= 0; }
    };
    // The first match of `marker` starting at `from` or later.
    Match find(const QString& marker, int from = 0) const;
    bool contains(const QString& marker) const { return find(marker).found(); }
    // True when the text, leaving out blanks before it, begins with `marker`.
    bool beginsWith(const QString& marker) const;

    const QString& original() const { return original_; }

private:
    QString original_;
    QString folded_;
    QVector<int> origin_;  // position in the original of each folded character
};

// A marker as it is compared: letters in lower case, quotes left out.
QString fold(const QString& marker);

// The value of an attribute that starts at `from` (after "href=" or "value="): up to the first
// ">" (or the end), without a closing "/", blanks and the quotes around it.
QString attributeValue(const QString& text, int from);

}  // namespace html
