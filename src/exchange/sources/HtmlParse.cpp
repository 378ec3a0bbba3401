#include "exchange/sources/HtmlParse.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
                           "wbr", "p", "li", "dt", "dd", "option", "tr", "td", "th", "tbody", "thead",
                           "tfoot", "colgroup", "caption", "html", "head", "body"});
}

// The annotations of ruby: the parser ends them at the next one only inside a ruby; elsewhere
// each one opens inside the one before. So does an optgroup outside a select.
bool isRubyPart(string_view name) { return isOneOf(name, {"rb", "rt", "rtc", "rp"}); }

// Elements that hide a ruby around them from the annotations inside them.
bool hidesRuby(string_view name) {
    return isOneOf(name, {"applet", "table", "marquee", "object", "template", "svg", "math"});
}

// An element the count holds open.
struct Level {
    char name[12] = {};  // the first letters of its name (enough for the ones compared)
    bool inRuby = false;  // a ruby encloses it, and no element between hides the ruby
    int specialFloor = 0;  // the innermost special element at or below it (0: none)
    int scopeFloor = 0;    // the innermost element at or below it that ends a scope (0: none)
    bool is(string_view tag) const { return tag.size() < sizeof name && tag == name; }
};

bool isHeading(string_view name) { return isOneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

// The elements the parser's rules for end tags call special (those the count holds): an end tag
// of another element never closes anything beyond one of them.
bool isSpecial(string_view name) {
    return isHeading(name) ||
           isOneOf(name, {"address", "applet", "article", "aside", "blockquote", "button", "center", "details",
                          "dialog", "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form",
                          "frameset", "header", "hgroup", "listing", "main", "marquee", "menu", "nav", "noscript",
                          "object", "ol", "plaintext", "pre", "search", "section", "select", "summary", "table",
                          "template", "ul", "mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject",
                          "desc", "title"});
}

// The elements that end a scope: an end tag taken by scope never closes anything beyond them.
bool endsScope(string_view name) {
    return isOneOf(name, {"applet", "marquee", "object", "table", "template", "mi", "mo", "mn", "ms", "mtext",
                          "annotation-xml", "foreignobject", "desc", "title"});
}

// The end tags the parser takes by scope (of block elements, headings, formatting elements,
// tables, selects and the elements that end a scope): each closes its element when it is in
// scope, across special elements too.
bool closesInScope(string_view name) {
    return isHeading(name) ||
           isOneOf(name, {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog",
                          "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "header",
                          "hgroup", "listing", "main", "menu", "nav", "ol", "pre", "search", "section", "summary",
                          "ul", "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                          "strong", "tt", "u", "table", "select", "template", "applet", "marquee", "object"});
}

// The name an open element is found by: any heading's end tag closes any heading.
std::string key(string_view name) { return isHeading(name) ? std::string("h1") : std::string(name.substr(0, 11)); }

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
    for (const char* p = from; end - p >= std::ptrdiff_t(what.size()); ++p) {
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

// The end of a comment whose "<!--" ends just before `p`: after "-->" or "--!>", or at once
// after ">" or "->" (an empty comment).
const char* commentEnd(const char* p, const char* end) {
    if (p < end && *p == '>') return p + 1;
    if (end - p >= 2 && p[0] == '-' && p[1] == '>') return p + 2;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '-', size_t(end - q)))) != nullptr; ++q) {
        if (end - q >= 3 && q[1] == '-' && q[2] == '>') return q + 3;
        if (end - q >= 4 && q[1] == '-' && q[2] == '!' && q[3] == '>') return q + 4;
    }
    return end;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The rest of a tag from the end of its name, read as the parser reads it: attribute values in
// quotes may hold ">", an unquoted value takes a "/" as its own, and an "=" that opens a name
// starts no value.
struct TagEnd {
    const char* next = nullptr;  // after the ">"; null when the page ends inside the tag
    bool selfClosed = false;     // "/>"
};

TagEnd tagEnd(const char* p, const char* end) {
    enum { BeforeName, Name, AfterName, BeforeValue, Unquoted } state = BeforeName;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '>') return {p + 1, false};
        switch (state) {
        case BeforeName:
        case AfterName:
            if (c == '/') {
                if (end - p >= 2 && p[1] == '>') return {p + 2, true};
                state = BeforeName;
            } else if (c == '=' && state == AfterName) {
                state = BeforeValue;
            } else if (!isSpace(c)) {
                state = Name;
            }
            break;
        case Name:
            if (isSpace(c)) state = AfterName;
            else if (c == '=') state = BeforeValue;
            else if (c == '/') --p, state = BeforeName;
            break;
        case BeforeValue:
            if (c == '"' || c == '\'') {
                const char* close = static_cast<const char*>(std::memchr(p + 1, c, size_t(end - p - 1)));
                if (!close) return {};
                p = close;
                state = BeforeName;
            } else if (!isSpace(c)) {
                state = Unquoted;
            }
            break;
        case Unquoted:
            if (isSpace(c)) state = BeforeName;
            break;
        }
    }
    return {};
}

// After the end tag of an element of text (`tag`) whose content starts at `p`: "</" and its name,
// followed by a blank, "/" or ">".
const char* rawTextEnd(const char* p, const char* end, string_view tag) {
    const std::string closing = "</" + std::string(tag);
    for (p = findFolded(p, end, closing); p < end; p = findFolded(p + 1, end, closing)) {
        const char* q = p + closing.size();
        if (q < end && (isSpace(*q) || *q == '/' || *q == '>')) {
            const TagEnd closed = tagEnd(q, end);
            return closed.next ? closed.next : end;
        }
    }
    return end;
}

}  // namespace

int nestingDepth(std::string_view utf8) {
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    int depth = 0, deepest = 0;
    // In svg and math (from the depth of their element) a "/>" closes its element, except inside
    // their elements that hold HTML again (from htmlFrom).
    int foreignFrom = -1, htmlFrom = -1;
    Level open[kMaxNesting + 2];  // open[0] stands for the body
    // The levels each name is open at, innermost last.
    std::unordered_map<std::string, std::vector<int>> opened;
    char name[16];
    while (p < end && deepest <= kMaxNesting) {
        p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!p) break;
        ++p;
        if (p < end && *p == '!') {
            p = end - p >= 3 && p[1] == '-' && p[2] == '-' ? commentEnd(p + 3, end) : after(p, end, ">");
            continue;
        }
        const bool closing = p < end && *p == '/';
        if (closing) ++p;
        if (p < end && (*p == '?' || (closing && *p != '>' && !isLetter(*p)))) {
            p = after(p, end, ">");  // a comment to the parser
            continue;
        }
        if (p >= end || !isLetter(*p)) continue;
        size_t n = 0;
        while (p < end && !isSpace(*p) && *p != '/' && *p != '>') {
            if (n < sizeof name) name[n] = lower(*p);
            ++n, ++p;
        }
        const string_view tag(name, std::min(n, sizeof name));
        const TagEnd closed = tagEnd(p, end);
        if (!closed.next) break;
        p = closed.next;
        if (closing) {
            if (!nests(tag)) continue;
            // The level the end tag closes, with every level opened inside it; none when the tag
            // closes nothing, as the parser drops it then (so a page of stray end tags counts as
            // deep as the parser builds it).
            int at = 0;
            if (isRubyPart(tag) || tag == "optgroup") {
                // A ruby annotation or optgroup is closed only where it was counted.
                if (open[depth].is(tag)) at = depth;
            } else if (const auto it = opened.find(key(tag)); it != opened.end() && !it->second.empty()) {
                at = it->second.back();
                const Level& top = open[depth];
                if (at < (closesInScope(tag) ? top.scopeFloor : top.specialFloor)) at = 0;
            }
            if (at == 0) continue;
            for (; depth >= at; --depth) opened[key(open[depth].name)].pop_back();
            if (depth < htmlFrom) htmlFrom = -1;
            if (depth < foreignFrom) foreignFrom = -1;
            continue;
        }
        bool foreign = foreignFrom >= 0 && htmlFrom < 0;
        // An HTML element met in svg or math ends them for the parser.
        if (foreign && breaksOut(tag)) foreignFrom = -1, htmlFrom = -1, foreign = false;
        if (!foreign && holdsText(tag)) {
            // Its content and its end tag are passed over.
            p = rawTextEnd(p, end, tag);
            continue;
        }
        if (!nests(tag) || (closed.selfClosed && foreign) || (isRubyPart(tag) && open[depth].inRuby) ||
            (tag == "optgroup" && open[depth].is("select")))
            continue;
        deepest = std::max(deepest, ++depth);
        Level& level = open[depth];
        level = Level();
        std::copy_n(tag.data(), std::min(tag.size(), sizeof level.name - 1), level.name);
        level.inRuby = tag == "ruby" || (!hidesRuby(tag) && open[depth - 1].inRuby);
        level.specialFloor = isSpecial(tag) ? depth : open[depth - 1].specialFloor;
        level.scopeFloor = endsScope(tag) ? depth : open[depth - 1].scopeFloor;
        opened[key(tag)].push_back(depth);
        if (foreignFrom < 0 && (tag == "svg" || tag == "math")) foreignFrom = depth;
        else if (foreign && holdsHtml(tag)) htmlFrom = depth;
    }
    return deepest;
}

namespace {

// The children of an element, a template or the document; none for any other node.
const GumboVector* childrenOf(const GumboNode* n) {
    switch (n->type) {
    case GUMBO_NODE_DOCUMENT: return &n->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: return &n->v.element.children;
    default: return nullptr;
    }
}

// The most levels the tree may have: the nesting the count allows, and html and body, which it
// leaves out.
constexpr int kMaxTreeDepth = kMaxNesting + 2;

// The nesting of the elements of the tree below `document` (html is the first level), followed
// without recursion; the walk stops once it passes kMaxTreeDepth.
int treeDepth(const GumboNode* document) {
    struct Level {
        const GumboVector* children;
        unsigned next;
    };
    std::vector<Level> path{{childrenOf(document), 0}};
    int deepest = 0;
    while (!path.empty()) {
        Level& top = path.back();
        if (top.next == top.children->length) {
            path.pop_back();
            continue;
        }
        const GumboVector* below = childrenOf(static_cast<const GumboNode*>(top.children->data[top.next++]));
        if (!below) continue;
        deepest = std::max(deepest, int(path.size()));
        if (deepest > kMaxTreeDepth) break;
        path.push_back({below, 0});
    }
    return deepest;
}

// gumbo frees its tree by recursion, one call per level: a tree too deep for the stack is first
// laid flat, every node made a child of the document.
void flatten(GumboNode* document, const GumboOptions& options) {
    std::vector<void*> nodes;
    for (size_t i = 0, n = document->v.document.children.length; i < n; ++i)
        nodes.push_back(document->v.document.children.data[i]);
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* node = static_cast<GumboNode*>(nodes[i]);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        GumboVector& children = node->v.element.children;
        nodes.insert(nodes.end(), children.data, children.data + children.length);
        children.length = 0;  // the array itself is still freed with its node
    }
    GumboVector& top = document->v.document.children;
    void** all = static_cast<void**>(options.allocator(options.userdata, sizeof(void*) * std::max<size_t>(nodes.size(), 1)));
    std::copy(nodes.begin(), nodes.end(), all);
    options.deallocator(options.userdata, top.data);
    top.data = all;
    top.length = top.capacity = unsigned(nodes.size());
}

}  // namespace

ParsedPage::ParsedPage(std::string_view utf8) : options_(kGumboDefaultOptions) {
    if (nestingDepth(utf8) > kMaxNesting) return;
    options_.max_errors = kMaxErrors;
    out_ = gumbo_parse_with_options(&options_, utf8.data(), utf8.size());
    // The count above reads tags, not the parser's rules, and markup can still lead it astray:
    // the tree itself is measured before anyone walks it.
    if (treeDepth(out_->document) > kMaxTreeDepth) {
        flatten(out_->document, options_);
        gumbo_destroy_output(&options_, out_);
        out_ = nullptr;
    }
}

ParsedPage::~ParsedPage() {
    if (out_) gumbo_destroy_output(&options_, out_);
}

}  // namespace html
