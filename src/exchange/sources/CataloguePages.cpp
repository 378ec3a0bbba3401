/*
 * Reads the national library catalogue's web pages and builds the addresses used to fetch them.
 * The address builders join the base address, the session token and the query parts. Each address
 * built from a page's link passes through siteAddress, which turns one that is off the base's site
 * into an invalid URL. The frame's readers find the hit total and the link on a result or record
 * page, and expand the link into one address per record of the set; the page fetch's readers do
 * the same for its own result pages. Both turn the tagged lines of a record display into MARC
 * bytes through TMarc, skipping fields 090 and 096.
 */
#include "exchange/sources/CataloguePages.h"

#include <QRegularExpression>

#include "exchange/sources/HtmlText.h"
#include "exchange/sources/LookupSettings.h"
#include "exchange/rules/Marc.h"
#include "core/App.h"
#include "core/Settings.h"
#include "shell/Http.h"

namespace catalogue {

namespace {

const QString kSection = QStringLiteral("nlcweb");

// A whole number, 0 when the text is none.
int number(const QString& text) {
    bool ok = false;
    // Surrounding whitespace is trimmed first: " 57 " gives 57, and "57a" gives 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The tag of a page line read as a number, -1 when it is none.
int tagNumber(const QString& line) {
    bool ok = false;
    const int n = line.left(3).toInt(&ok);
    // "200 |a" gives 200, and "LDR" gives -1. A line shorter than three characters gives -1 even
    // when its digits parse.
    return ok && line.size() >= 3 ? n : -1;
}

bool endsKeptLines(const QString& line) {
    const QString tag = line.left(3);
    // Tag 801 ends the kept lines, but tag 800 does not.
    return tag == QLatin1String("CAT") || tag == QLatin1String("OWN") || tagNumber(line) > 800;
}

// The lines of a record page's fields: from the first line `starts` accepts, up to the first
// line after it whose tag ends the fields.
template <typename Starts>
QStringList keptLines(const QStringList& lines, Starts starts) {
    QStringList kept;
    for (const QString& line : lines) {
        if (kept.isEmpty()) {
            if (!starts(line)) continue;
        } else if (endsKeptLines(line)) {
            break;
        }
        kept << line;
    }
    return kept;
}

// Every "amp;" is removed, so "&amp;" becomes "&". A literal "amp;" elsewhere in the link goes
// too.
QString withoutAmp(QString link) { return link.remove(QStringLiteral("amp;")); }

// The link in a piece of a page: from the base address on, or the value of its last href.
QString linkIn(const QString& piece, const QUrl& base) {
    // The base is sought without its trailing slash and regardless of case. When it is found, the
    // rest of the piece from there on is the link.
    const int at = int(piece.indexOf(base.toString(QUrl::StripTrailingSlash), 0, Qt::CaseInsensitive));
    if (at >= 0) return piece.mid(at);
    const html::Folded f(piece);
    html::Folded::Match last;
    for (html::Folded::Match m = f.find(QStringLiteral("href=")); m.found(); m = f.find(QStringLiteral("href="), m.end))
        last = m;
    return last.found() ? html::attributeValue(piece, last.end) : QString();
}

char indicator(QChar c) {
    // A character that toLatin1 cannot map gives 0 and becomes a blank indicator.
    const char b = c.toLatin1();
    return b ? b : ' ';
}

}  // namespace

WebSettings webSettings() {
    const Settings& s = app::settings();
    WebSettings v;
    v.base = lookup::baseAddress(s.iniText(kSection, QStringLiteral("address")));
    // The timeout is read in seconds and clamped to 1..600. The default 15 gives 15000 ms, 0 gives
    // 1000 and 1000 gives 600000.
    v.pageTimeoutMs = qBound(1, s.iniInt(kSection, QStringLiteral("timeout"), 15), 600) * 1000;
    return v;
}

// ---- Addresses ------------------------------------------------------------------------------

QUrl siteAddress(const QString& link, const QUrl& base) {
    const QString t = link.trimmed();
    if (t.isEmpty()) return {};
    QUrl url(t, QUrl::TolerantMode);
    if (url.isRelative()) url = base.resolved(url);
    // A relative link is resolved against the base first. A blank link, or one on another site,
    // gives an invalid URL.
    return net::sameSite(url, base) ? url : QUrl();
}

QUrl sessionAddress(const QUrl& base) { return QUrl(base.toString(QUrl::StripTrailingSlash) + QStringLiteral("/F/")); }

QString sessionMarker(const QUrl& base) {
    // When the base has no explicit port, 80 is written.
    return QStringLiteral("%1://%2:%3/F/").arg(base.scheme(), base.host()).arg(base.port(80));
}

QString ExtractSession(const QString& bodyHtml, const QUrl& base) {
    const int at = int(bodyHtml.indexOf(sessionMarker(base), 0, Qt::CaseInsensitive));
    if (at < 0) return {};
    const int start = at + int(sessionMarker(base).size());
    const int q = int(bodyHtml.indexOf(QLatin1Char('?'), start));
    // The token runs from the end of the marker to the next '?', or to the end of the body when no
    // '?' follows. For example, "…/F/ABC123?func=…" gives ABC123. A body without the marker gives
    // an empty token.
    return bodyHtml.mid(start, q < 0 ? -1 : q - start);
}

QUrl frameSearchAddress(const QUrl& base, const QString& session, const QString& number, const QString& findCode) {
    // The number is trimmed, upper-cased and percent-encoded. The address carries find_code=,
    // which readSearch looks for when it recognises a no-match page.
    return QUrl(base.toString(QUrl::StripTrailingSlash) + QStringLiteral("/F/") + session +
                    QStringLiteral("?func=find-m&request=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(number.trimmed().toUpper())) +
                    QStringLiteral("&find_code=") + findCode + QStringLiteral("&FIND_BASE=NLC01"),
                QUrl::TolerantMode);
}

QUrl fetchSearchAddress(const QUrl& base, const QString& session, const QString& findCode, const QString& request) {
    // Unlike frameSearchAddress, the request is upper-cased but not trimmed.
    return QUrl(base.toString(QUrl::StripTrailingSlash) + QStringLiteral("/F/") + session +
                    QStringLiteral("?func=find-b&find_code=") + findCode + QStringLiteral("&request=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(request.toUpper())) +
                    QStringLiteral("&local_base=NLC01"),
                QUrl::TolerantMode);
}

QStringList setRecordAddresses(const QString& link, int n, const QUrl& base) {
    constexpr int kEnding = 17;  // "000001&format=999"
    // The last 17 characters of the link are dropped, whatever they are. Entries 1..min(n,
    // kMaxRecordPages) are then appended with format=001, so n = 3 gives stem+"000001&format=001"
    // through stem+"000003&format=001". An n below 2 gives no addresses.
    if (n < 2 || link.size() <= kEnding || !siteAddress(link, base).isValid()) return {};
    const QString stem = link.left(link.size() - kEnding);
    QStringList out;
    for (int k = 1; k <= qMin(n, kMaxRecordPages); ++k) {
        const QUrl url = siteAddress(stem + QStringLiteral("%1&format=001").arg(k, 6, 10, QLatin1Char('0')), base);
        // Each address is checked again against the site, and invalid ones are left out.
        if (url.isValid()) out << url.toString();
    }
    return out;
}

// ---- The frame's pages ------------------------------------------------------------------------

int HitTotal(const QStringList& bodyLines) {
    static const QStringList markers = {
        QStringLiteral("<DIV style=\"Z-INDEX: 1; POSITION: absolute; TOP: 336px\" id=Layer1>记录"),
        QStringLiteral("<TD class=nlctd1>记录"),
        QStringLiteral("<DIV id=Layer1 style=\"Z-INDEX: 1; POSITION: absolute; TOP: 336px\">记录"),
    };
    for (int i = 10; i <= 100 && i < bodyLines.size(); ++i) {
        const html::Folded line(bodyLines[i]);
        if (std::none_of(markers.begin(), markers.end(), [&](const QString& m) { return line.contains(m); })) continue;
        const QString& text = bodyLines[i];
        const int slash = int(text.indexOf(QLatin1Char('/')));
        if (slash < 0) return 0;
        const QString rest = text.mid(slash + 1).trimmed();
        // The number is read after the first '/' and up to the next '<', so "记录 1 - 10 / 57 <…"
        // gives 57. Without a '<', left(-1) keeps the whole rest. A marker line without a slash
        // gives 0.
        return number(rest.left(int(rest.indexOf(QLatin1Char('<')))));
    }
    return 0;
}

QStringList CollectHitList(const QStringList& bodyLines, const QUrl& base) {
    static const QString marker = QStringLiteral("<TD class=td1 vAlign=top width=\"38%\"><A href=\"");
    const int n = HitTotal(bodyLines);
    // Only a total above one yields addresses.
    if (n <= 1) return {};
    for (int i = 10; i < bodyLines.size(); ++i) {
        const html::Folded line(bodyLines[i]);
        if (!line.beginsWith(marker)) continue;
        const html::Folded::Match m = line.find(QStringLiteral("<a href="));
        // The href of the first line that starts with the marker becomes the link that
        // setRecordAddresses expands.
        return setRecordAddresses(withoutAmp(html::attributeValue(bodyLines[i], m.end)), n, base);
    }
    return {};
}

QString displayLink(const QString& bodyHtml, const QUrl& base) {
    const html::Folded f(bodyHtml);
    const html::Folded::Match from = f.find(QStringLiteral("选择显示格式："));
    if (!from.found()) return {};
    const html::Folded::Match to = f.find(QStringLiteral(">标准格式"), from.end);
    if (!to.found()) return {};
    // The piece runs from "选择显示格式：" up to the next ">标准格式".
    QString piece = bodyHtml.mid(from.start, to.start - from.start);
    while (piece.endsWith(QLatin1Char('"')) || piece.endsWith(QLatin1Char('\''))) piece.chop(1);
    return withoutAmp(linkIn(piece, base));
}

QStringList CollectFromRecordPage(const QString& bodyHtml, const QUrl& base) {
    const int n = HitTotal(bodyHtml.split(QLatin1Char('\n')));
    if (n <= 1) return {};
    return setRecordAddresses(displayLink(bodyHtml, base), n, base);
}

QUrl marcDisplayAddress(const QString& bodyHtml, const QUrl& base) {
    const QString link = displayLink(bodyHtml, base);
    if (link.size() < 3) return {};
    // The last three characters are replaced, so "…format=999" becomes "…format=001". A link
    // shorter than 3 characters gives an invalid URL.
    return siteAddress(link.left(link.size() - 3) + QStringLiteral("001"), base);
}

QStringList marcPageLines(const QStringList& textLines) {
    // The kept lines start at the first line whose numeric tag is above 5, skipping the lines
    // tagged 001 to 005.
    return keptLines(textLines, [](const QString& line) { return tagNumber(line) > 5; });
}

QByteArray LinesToMarc(const QStringList& lines) {
    if (lines.isEmpty()) return {};
    TMarc m;
    m.NewRecord(mcCNMarc);
    for (const QString& line : lines) {
        const QString tag = line.left(3);
        if (tag == QLatin1String("090") || tag == QLatin1String("096")) continue;
        // p is one past the first '|', and 0 when the line has none.
        const int p = int(line.indexOf(QLatin1Char('|'))) + 1;
        if (p == 0) {
            // A line without '|' becomes a field whose whole content is the trimmed text after the
            // tag, with blank indicators.
            m.AddFieldWithContent(tag, line.mid(3).trimmed(), ' ', ' ');
            continue;
        }
        char i1 = ' ', i2 = ' ';
        if (p == 5) i1 = indicator(line.at(3));
        // With "20010|aTitle|fAuthor", the '|' is at index 5, so p is 6, i1 is '1' and i2 is '0'.
        // The pieces then give subfields a=Title and f=Author.
        if (p == 6) i1 = indicator(line.at(3)), i2 = indicator(line.at(4));
        // With p equal to 8, the indicators are read at 4 and 5, and '_' stands for a blank.
        if (p == 8) {
            i1 = line.at(4) == QLatin1Char('_') ? ' ' : indicator(line.at(4));
            i2 = line.at(5) == QLatin1Char('_') ? ' ' : indicator(line.at(5));
        }
        m.AddField(tag, i1, i2);
        const QString after = line.mid(p);
        if (!after.contains(QLatin1Char('|'))) {
            // When no second '|' follows, the first character is the code and the trimmed rest is
            // the value.
            if (!after.isEmpty()) m.AddSubField(after.left(1), after.mid(1).trimmed());
            continue;
        }
        // A '|' is appended so the last piece ends like the others, and blank pieces are skipped.
        for (const QString& piece : (after.trimmed() + QLatin1Char('|')).split(QLatin1Char('|'))) {
            if (piece.trimmed().isEmpty()) continue;
            const QString code = piece.left(1);
            const QString value = piece.mid(1).trimmed();
            // Only the 200$b whose value is "专著" is dropped.
            if (tag == QLatin1String("200") && code == QLatin1String("b") && value == QStringLiteral("专著")) continue;
            m.AddSubField(code, value);
        }
    }
    m.Rebuild(false, false);
    return m.MarcBytes();
}

QByteArray IsMarcPage(const QStringList& textLines) { return LinesToMarc(marcPageLines(textLines)); }

// ---- The page fetch's pages -------------------------------------------------------------------

QString pageRefusedText(const QString& why) { return QStringLiteral("国家图书馆网上书目：") + why; }

QStringList ParsePage(const QString& page, const QUrl& base, const QString& session) {
    const html::Folded f(page);
    // A page saying the database has no such record gives no addresses.
    if (f.contains(QStringLiteral("数据库里没有这条请求记录"))) return {};
    if (const html::Folded::Match m = f.find(QStringLiteral("<div class=itemtitle><a href=")); m.found()) {
        // The negative lookahead leaves "full-set-set_body" untouched and turns "full-set-set&"
        // into "full-set-set_body&".
        static const QRegularExpression fullSet(QStringLiteral("func=full-set-set(?!_body)"));
        const int n = HitCount(page);
        // As on the frame's pages, one hit or none gives no addresses.
        if (n <= 1) return {};
        QString link = withoutAmp(html::attributeValue(page, m.end));
        link.replace(fullSet, QStringLiteral("func=full-set-set_body"));
        return setRecordAddresses(link, n, base);
    }
    const html::Folded::Match m = f.find(QStringLiteral("<input type=hidden id=set_number value="));
    if (!m.found()) return {};
    const QString set = html::attributeValue(page, m.end);
    // A set_number with an empty value gives no address.
    if (set.isEmpty()) return {};
    const QUrl url = siteAddress(base.toString(QUrl::StripTrailingSlash) + QStringLiteral("/F/") + session +
                                     QStringLiteral("?func=full-set-set_body&set_number=") +
                                     QString::fromLatin1(QUrl::toPercentEncoding(set)) +
                                     QStringLiteral("&set_entry=000001&format=001"),
                                 base);
    // Only the set's first entry is addressed, in format 001.
    return url.isValid() ? QStringList{url.toString()} : QStringList{};
}

int HitCount(const QString& page) {
    const QString text = html::HtmlToText(page);
    const int at = int(text.indexOf(QStringLiteral("记录 1")));
    if (at < 0) return 0;
    // The offset 4 skips "记录 1".
    QString rest = text.mid(at + 4);
    const int of = int(rest.indexOf(QStringLiteral("of")));
    if (of < 0) return 0;
    rest = rest.mid(of + 2);
    // "记录 1 - 10 of 57 (…" gives 57. With no '(' left, left(-1) keeps the whole rest.
    return number(rest.left(int(rest.indexOf(QLatin1Char('(')))));
}

QByteArray PageToMarc(const QString& page) {
    // The page is wrapped in table tags so that a fragment of table rows is read inside a table.
    return PageLinesToMarc(FilterLines(html::textLines(QStringLiteral("<TABLE><TBODY>") + page +
                                                       QStringLiteral("</TBODY></TABLE>"))));
}

QStringList FilterLines(const QStringList& lines) {
    if (lines.size() <= 5) return {};
    // Five lines or fewer give nothing. Otherwise the lines run from the LDR line, in any case, to
    // the first CAT, OWN or tag above 800.
    return keptLines(lines, [](const QString& line) { return line.left(3).toUpper() == QLatin1String("LDR"); });
}

QByteArray PageLinesToMarc(const QStringList& lines) {
    if (lines.size() <= 5) return {};
    TMarc m;
    for (const QString& line : lines) {
        const QString tag = line.left(3);
        if (tag == QLatin1String("090") || tag == QLatin1String("096")) continue;
        // The leader line gives the leader, not a field.
        if (tag.toUpper() == QLatin1String("LDR")) {
            // Dashes in the leader become spaces.
            m.setLDR(line.mid(3).replace(QLatin1Char('-'), QLatin1Char(' ')));
            continue;
        }
        // Unlike LinesToMarc, indicators are read only when p is 5 or 6.
        const int p = int(line.indexOf(QLatin1Char('|'))) + 1;
        char i1 = ' ', i2 = ' ';
        if (p == 5) i1 = indicator(line.at(3));
        if (p == 6) i1 = indicator(line.at(3)), i2 = indicator(line.at(4));
        if (p == 0) {
            m.AddFieldWithContent(tag, line.mid(3), i1, i2);
            continue;
        }
        // The content starts at the '|' itself, and every '|' becomes 0x1F. So "2001 |aT|bx" gives
        // i1 '1' and the content "\x1FaT\x1Fbx".
        QString content = line.mid(p - 1);
        content.replace(QLatin1Char('|'), QChar(0x1F));
        m.AddFieldWithContent(tag, content, i1, i2);
    }
    // Every 200$b is removed here, whatever its value.
    m.DeleteSubFields(QStringLiteral("200"), QStringLiteral("b"));
    m.Rebuild(false, true);
    // A record that comes out empty, shorter than 400 bytes or with fewer than 13 fields gives
    // nothing.
    if (m.MarcBytes().isEmpty() || m.RecordLength() < 400 || m.FieldCount() < 13) return {};
    return m.MarcBytes();
}

}  // namespace catalogue
