#pragma once
// The national library's web catalogue: where it is, its addresses, and how its pages are read.
// Two readers share these rules: the catalogue frame (CatalogueFrame.h), which walks the
// catalogue number by number as a browser would, and the page fetch (PageFetch.h), which
// fetches the pages of one number on a worker thread. Markers are found as HtmlText.h says.
//
// Settings, section [nlcweb]:
//   address   the catalogue's base address (http or https, scheme and host); empty: not used
//   timeout   seconds one page may take (default 15)
//
// Only addresses on the catalogue's own site (scheme, host and port of the base address) are
// ever fetched: a link or a redirect to another site is not followed.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace catalogue {

struct WebSettings {
    QUrl base;                 // invalid when none is set
    int pageTimeoutMs = 15000;
};
WebSettings webSettings();

// The most record addresses taken from one page.
constexpr int kMaxRecordPages = 1000;

// ---- Addresses ------------------------------------------------------------------------------

// A link of a page as an address on the site: absolute, or relative to the base; an address of
// another site is refused (invalid).
QUrl siteAddress(const QString& link, const QUrl& base);

// The session page: base + "/F/".
QUrl sessionAddress(const QUrl& base);
// The session marker: the base's scheme and host, its port (80 when it has none), "/F/".
QString sessionMarker(const QUrl& base);
// The session token of a session page's body: the text after the marker up to the first "?"
// (the whole rest without one); empty without marker.
QString ExtractSession(const QString& bodyHtml, const QUrl& base);

// The frame's search: base + "/F/<session>?func=find-m&request=<number>&find_code=<code>
// &FIND_BASE=NLC01", the number trimmed and in upper case.
QUrl frameSearchAddress(const QUrl& base, const QString& session, const QString& number, const QString& findCode);
// The page fetch's search: base + "/F/<session>?func=find-b&find_code=<code>&request=<request>
// &local_base=NLC01", the request in upper case.
QUrl fetchSearchAddress(const QUrl& base, const QString& session, const QString& findCode, const QString& request);

// The addresses of n records of a set, from the link of one of them: the link without its last
// 17 characters (the entry number and the display code) + k in six digits + "&format=001",
// k = 1..n (at most kMaxRecordPages). None when n < 2, the link is too short or off the site.
QStringList setRecordAddresses(const QString& link, int n, const QUrl& base);

// ---- The frame's pages (the body's HTML as lines) ---------------------------------------------

// The hit count of a result page: on lines 10 to 100, the first holding one of the count
// markers; the whole number after its first "/" and before the next "<"; 0 without.
int HitTotal(const QStringList& bodyLines);
// The record addresses of a list of hits: the link of the first line from line 10 on that
// begins with the list's link marker (<TD class=td1 vAlign=top width="38%"><A href=").
QStringList CollectHitList(const QStringList& bodyLines, const QUrl& base);
// The link of a single record's page (the one before ">标准格式" after "选择显示格式："), empty when
// the page has none.
QString displayLink(const QString& bodyHtml, const QUrl& base);
// The record addresses of a record of a set shown in full, from its display link.
QStringList CollectFromRecordPage(const QString& bodyHtml, const QUrl& base);
// The link of a single record in the default display turned into its MARC display: its last
// three characters replaced by "001".
QUrl marcDisplayAddress(const QString& bodyHtml, const QUrl& base);

// A record page's text lines as the frame keeps them: from the first line whose tag (first three
// characters) is a number above 5, up to the first line whose tag is "CAT", "OWN" or a number
// above 800.
QStringList marcPageLines(const QStringList& textLines);
// The kept lines as an ISO 2709 record (GBK); empty ("no marc") without lines.
QByteArray LinesToMarc(const QStringList& lines);
// A record page's text lines as a record, or empty when the page is no record.
QByteArray IsMarcPage(const QStringList& textLines);

// The message of a catalogue page that could not be read (`why`: PageReader.h).
QString pageRefusedText(const QString& why);

// ---- The page fetch's pages (raw HTML) ----------------------------------------------------------

// The record addresses of a search page: none for "数据库里没有这条请求记录"; a list of hits for
// the item-title marker; else a single record (its set number).
QStringList ParsePage(const QString& page, const QUrl& base, const QString& session);
// The hit count of a list of hits: in its text, after "记录 1", after "of", before "(".
int HitCount(const QString& page);
// A record page as an ISO 2709 record (GBK); empty ("no marc") when it has five text lines or
// fewer, no leader line, a record under 400 bytes or fewer than 13 fields.
QByteArray PageToMarc(const QString& page);
// The kept lines of a record page: from the leader line ("LDR") up to the first line whose tag
// is "CAT", "OWN" or a number above 800; none with five lines or fewer.
QStringList FilterLines(const QStringList& lines);
QByteArray PageLinesToMarc(const QStringList& lines);

}  // namespace catalogue
