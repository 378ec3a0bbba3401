#include "exchange/sources/HtmlParse.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace html {

namespace {

using std::string_view;

constexpr int kMaxErrors = 20;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool isOneOf(string_view name, std::initializer_list<string_view> names) {
    for (string_view n : names)
        if (n == name) return true;
    return false;
}

// Elements that never hold others, and elements whose end the parser supplies when the next of
// their kind (or their parent's end) comes: neither makes a page nest deeper.
bool nests(string_view name) {
    return !isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "command", "embed", "frame", "hr",
                           "image", "img", "input", "isindex", "keygen", "link", "meta", "param", "source", "track",
                           "wbr", "p", "li", "dt", "dd", "option", "optgroup", "rb", "rt", "rtc", "rp", "tr",
                           "td", "th", "tbody", "thead", "tfoot", "colgroup", "caption", "html", "head", "body"});
}

// Elements whose content gumbo reads as text up to their end tag (not noscript: its content
// is parsed as elements).
bool holdsText(string_view name) {
    return isOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
}

// The elements of svg and math whose content is HTML again.
bool holdsHtml(string_view name) {
    return isOneOf(name, {"foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext", "annotation-xml"});
}

// HTML elements that end svg and math where they stand.
bool breaksOut(string_view name) {
    return isOneOf(name, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em",
                          "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing",
                          "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong",
                          "strike", "sub", "sup", "table", "tt", "u", "ul", "var", "font"});
}

// Case-insensitive search of `what` (lower case) in [from, end).
const char* findFolded(const char* from, const char* end, const std::string& what) {
    for (const char* p = from; end - p >= qsizetype(what.size()); ++p) {
        size_t i = 0;
        while (i < what.size() && lower(p[i]) == what[i]) ++i;
        if (i == what.size()) return p;
    }
    return end;
}

const char* after(const char* from, const char* end, string_view what) {
    const char* p = std::search(from, end, what.begin(), what.end());
    return p == end ? end : p + what.size();
}

}  // namespace

int nestingDepth(const QByteArray& utf8) {
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    int depth = 0, deepest = 0;
    // In svg and math (from the depth of their element) a "/>" closes its element, except inside
    // their elements that hold HTML again (from htmlFrom).
    int foreignFrom = -1, htmlFrom = -1;
    char name[16];
    while (p < end && deepest <= kMaxNesting) {
        p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!p) break;
        ++p;
        if (p < end && *p == '!') {
            p = end - p >= 3 && p[1] == '-' && p[2] == '-' ? after(p + 3, end, "-->") : after(p, end, ">");
            continue;
        }
        const bool closing = p < end && *p == '/';
        if (closing) ++p;
        if (p >= end || !isLetter(*p)) continue;
        size_t n = 0;
        while (p < end && (isLetter(*p) || (*p >= '0' && *p <= '9') || *p == '-')) {
            if (n < sizeof name) name[n] = lower(*p);
            ++n, ++p;
        }
        const string_view tag(name, qMin(n, sizeof name));
        const char* close = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
        if (!close) break;
        const bool selfClosed = close > p && close[-1] == '/';
        p = close + 1;
        if (closing) {
            if (!nests(tag)) continue;
            depth = qMax(0, depth - 1);
            if (depth < htmlFrom) htmlFrom = -1;
            if (depth < foreignFrom) foreignFrom = -1;
            continue;
        }
        bool foreign = foreignFrom >= 0 && htmlFrom < 0;
        // An HTML element met in svg or math ends them for the parser.
        if (foreign && breaksOut(tag)) foreignFrom = -1, htmlFrom = -1, foreign = false;
        if (!foreign && holdsText(tag)) {
            // Its content and its end tag are passed over.
            p = after(findFolded(p, end, "</" + std::string(tag)), end, ">");
            continue;
        }
        if (!nests(tag) || (selfClosed && foreign)) continue;
        deepest = qMax(deepest, ++depth);
        if (foreignFrom < 0 && (tag == "svg" || tag == "math")) foreignFrom = depth;
        else if (foreign && holdsHtml(tag)) htmlFrom = depth;
    }
    return deepest;
}

ParsedPage::ParsedPage(const QByteArray& utf8) : options_(kGumboDefaultOptions) {
    if (nestingDepth(utf8) > kMaxNesting) return;
    options_.max_errors = kMaxErrors;
    out_ = gumbo_parse_with_options(&options_, utf8.constData(), size_t(utf8.size()));
}

ParsedPage::~ParsedPage() {
    if (out_) gumbo_destroy_output(&options_, out_);
}

}  // namespace html
