#pragma once
// Pages of outside sites parsed with gumbo, in the page reader's process (PageTree.h), which
// bounds the parse's time and memory whatever the page; the nesting is bounded here, so that
// the readers' walks of the tree stay within any stack.
//
// gumbo's time grows with the square of the nesting of a page's elements, and it records every
// parse error with a copy of the elements open at that moment: a page of a few hundred
// kilobytes of unclosed elements holds a thread for minutes. So before a page is parsed its
// nesting is counted over the tags (a scan of the bytes that leaves out void elements, the
// elements whose end tags the parser supplies itself, comments and the content of scripts and
// styles); a page nesting deeper than kMaxNesting is not parsed at all. Real pages nest a few
// dozen levels. An end tag closes in the count only what it closes in the parser: the innermost
// open element of its name, and not beyond a special element (div, table, ...) or, for the end
// tags the parser takes by scope (blocks, headings, formatting elements), not beyond the end of
// the scope; one that closes nothing counts for nothing, so stray end tags (<div></span> over
// and over) never make a page look shallower than the parser builds it. Parse errors are
// recorded up to a few only (the readers never look at them).
//
// The count reads tags, not every rule of the parser, so a page can still come out nesting
// deeper than it counted. The tree is therefore measured too, without recursion, and a tree
// deeper than the bound is thrown away (laid flat first: gumbo frees it by recursion) as if the
// page had not been parsed. The readers walk only trees within the bound.

#include <gumbo.h>

#include <string_view>

namespace html {

constexpr int kMaxNesting = 512;

// The deepest nesting of elements the tags of `utf8` open, counted as above; the count stops
// once it passes kMaxNesting.
int nestingDepth(std::string_view utf8);

class ParsedPage {
public:
    // The tree's original text points into `utf8`, which must outlive it.
    explicit ParsedPage(std::string_view utf8);
    ~ParsedPage();
    ParsedPage(const ParsedPage&) = delete;
    ParsedPage& operator=(const ParsedPage&) = delete;

    // False when the page nests too deeply and was not parsed.
    bool ok() const { return out_ != nullptr; }
    // The document and its root element (html); only when ok().
    const GumboNode* document() const { return out_->document; }
    const GumboNode* root() const { return out_->root; }

private:
    GumboOptions options_;
    GumboOutput* out_ = nullptr;
};

}  // namespace html
