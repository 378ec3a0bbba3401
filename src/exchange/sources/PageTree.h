#pragma once
// What the program takes from the tree of a parsed outside page, and the page reader that
// parses it: a program of its own (pagereader, built with the program and kept next to its
// executable), so that a parse can be bounded in time and memory and ended (PageReader.h starts
// and ends it).
//
// The page reader holds gumbo and these units alone (no Qt), linked statically: one is started
// for each page, and it starts at once. Its one argument says what to take (takeName()), its
// standard input holds the page (UTF-8); it writes what it took on its standard output (UTF-8)
// and ends with kTaken, or with kNotParsed when the page nests too deeply to be parsed
// (HtmlParse.h). It limits itself before it reads the page: kReaderCpuSeconds of processor
// time, kReaderMemory bytes of address space, no core file; and it ends when the thread that
// started it ends.

#include <string>
#include <vector>

namespace html {

class ParsedPage;

enum class Take {
    Lines,        // the text of the page's body as lines (HtmlText.h), one a line
    MainPicture,  // the cover site's main picture address (Covers.h), or nothing
};

// The argument that asks for `what`; false when `name` asks for nothing known.
const char* takeName(Take what);
bool takeNamed(const char* name, Take* what);

constexpr const char* kReaderProgram = "pagereader";
constexpr int kTaken = 0;
constexpr int kNotParsed = 3;
constexpr int kReaderCpuSeconds = 10;
constexpr long long kReaderMemory = 768LL * 1024 * 1024;

// The text of the body as lines (UTF-8): what a browser shows of it, as HtmlText.h describes.
std::vector<std::string> textLinesOf(const ParsedPage& page);

// The address of the link in the element "mainpic" when that element starts on the page's
// eleventh line or later and no attribute in it names the placeholder picture; empty otherwise.
std::string mainPictureOf(const ParsedPage& page);

// What the page reader writes for `what` taken from `page`: the lines separated by line feeds,
// or the address.
std::string take(const ParsedPage& page, Take what);

}  // namespace html
