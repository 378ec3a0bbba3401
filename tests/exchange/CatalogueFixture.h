#pragma once
// The national library's web catalogue as a local server, and its pages: the session page, the
// search pages (no match, a list of hits, one record) of the page fetch and of the frame, and
// record pages in the MARC display, one table row per field (tag cell, content cell).

#include <QHash>
#include <QMetaObject>
#include <QThread>
#include <QUrlQuery>
#include <functional>
#include <memory>

#include "core/rules/TextRoutines.h"
#include "exchange/sources/CataloguePages.h"
#include "support/LocalHttpServer.h"

namespace catalogue_test {

struct Row {
    QString tag;      // the first cell: tag, or tag with indicators ("2001")
    QString content;  // the second cell, as HTML
};

// A periodical's record in the MARC display: 16 fields, over 400 bytes. `title` is HTML.
inline QList<Row> periodicalRows(const QString& title, const QString& price = QStringLiteral("CNY25")) {
    return {
        {"LDR", "-----nam0-2200------450-"},
        {"001", "012345678"},
        {"005", "20230101120000.0"},
        {"011", "|a1002-8439|d" + price},
        {"100", "|a20230101d1980    km y0chiy0110    ea"},
        {"1010", "|achi"},
        {"102", "|aCN|b110000"},
        {"110", "|aaeazz   0yy0"},
        {"2001", "|a" + title + "|b专著|f中华医学会编"},
        {"207", "|a1980,no.1-"},
        {"210", "|a北京|c人民卫生出版社|d1980-"},
        {"215", "|a册|d26cm"},
        {"326", "|a月刊"},
        {"330", "|a本刊报道医学研究的新成果、新技术和新经验，设有论著、临床经验、综述等栏目，"
                "面向各级医务人员和医学院校师生。"},
        {"6060", "|a医学|x期刊"},
        {"690", "|aR-55|v5"},
        {"701", "|a王某|4主编"},
        {"801", "|aCN|bNLC|c20230101"},
        {"CAT", "|aBATCH|b00|c20230101"},
    };
}

inline QByteArray tableRows(const QList<Row>& rows) {
    QString out;
    for (const Row& r : rows)
        out += QStringLiteral("<tr>\n  <td class=\"td1\" id=\"bold\" valign=\"top\" nowrap>%1</td>\n"
                              "  <td class=\"td1\">%2</td>\n</tr>\n")
                   .arg(r.tag, r.content);
    return out.toUtf8();
}

// A whole record page (the frame loads whole pages).
inline QByteArray recordPage(const QList<Row>& rows) {
    return "<html><head><title>MARC</title><script>var a = '<tr><td>999</td></tr>';</script></head>\n<body>\n"
           "<table>\n" + tableRows(rows) + "</table>\n</body></html>";
}

// A record page in GBK (so not valid UTF-8) of nearly `bytes`: the record, then paragraphs of
// Chinese text up to that size, each paragraph a line of the page's text.
inline QByteArray gbkRecordPage(const QString& title, qsizetype bytes, const QStringList& paragraphs) {
    const QByteArray page = toGbk(QString::fromUtf8(recordPage(periodicalRows(title))));
    const qsizetype end = page.lastIndexOf("</body>");
    QByteArray text;
    text.reserve(bytes);
    for (qsizetype k = 0; end + text.size() + 300 < bytes;)
        text += toGbk(QStringLiteral("<p>%1</p>\n").arg(paragraphs.at(k++ % paragraphs.size())));
    return page.left(end) + text + page.mid(end);
}

// Search pages of the page fetch.
inline QByteArray noRecordPage() {
    return "<html><body><p>数据库里没有这条请求记录，请修改检索条件。</p></body></html>";
}
inline QByteArray hitListPage(const QString& base, const QString& session, int hits) {
    return QStringLiteral(
               "<html><body>\n<div class=\"hitcount\">记录 1 - %3 of %3 (最大显示记录 1000 条)</div>\n"
               "<div class=\"itemtitle\"><a href=\"%1/F/%2?func=full-set-set&amp;set_number=000123&amp;"
               "set_entry=000001&amp;format=999\">中华医学杂志</a></div>\n</body></html>")
        .arg(base, session)
        .arg(hits)
        .toUtf8();
}
inline QByteArray singleHitPage() {
    return "<html><body><form><input type=\"hidden\" id=\"set_number\" value=\"000456\" >"
           "<table><tr><td>中华医学杂志</td></tr></table></form></body></html>";
}

// Pages of the frame, written as the server writes them (lower case, quoted values); the
// markers searched were taken from a browser's upper-case, unquoted copy. The counts stand on
// line 10 or later of the body.
inline QByteArray padding() { return QByteArray("<p>\n</p>\n").repeated(6); }
inline QByteArray sessionPage(const QString& base, const QString& session) {
    QUrl b(base);
    return QStringLiteral("<html><body>\n<a href=\"http://%1:%2/F/%3?func=file&file_name=find-b\">检索</a>\n"
                          "</body></html>")
        .arg(b.host())
        .arg(b.port(80))
        .arg(session)
        .toUtf8();
}
inline QByteArray frameHitList(const QString& base, const QString& session, int hits, const QString& set) {
    return "<html><body>\n" + padding() +
           QStringLiteral("<td class=\"nlctd1\">记录 1 - %1 / %1 </td>\n"
                          "<td class=\"td1\" valign=\"top\" width=\"38%\"><a href=\"%2/F/%3?func=full-set-set&amp;"
                          "set_number=%4&amp;set_entry=000001&amp;format=999\">中华医学杂志</a></td>\n"
                          "<img src=\"f-next-page.gif\">\n</body></html>")
               .arg(hits)
               .arg(base, session, set)
               .toUtf8();
}
inline QByteArray frameNoMatch() { return "<html><body><p>没有找到任何匹配记录</p></body></html>"; }
inline QByteArray frameSingleRecord(const QString& base, const QString& session, const QString& set) {
    return QStringLiteral("<html><body>\n<p>选择显示格式：<a href=\"%1/F/%2?func=full-set-set&amp;set_number=%3&amp;"
                          "set_entry=000001&amp;format=999\">标准格式</a></p>\n</body></html>")
        .arg(base, session, set)
        .toUtf8();
}

// The catalogue: the session page at /F/, search pages by request, record pages by set number
// and entry (only in the MARC display).
class CatalogueServer : public LocalHttpServer {
public:
    QString session = QStringLiteral("SESS42");
    QHash<QString, QByteArray> searches;  // by request, upper case
    QHash<QString, QByteArray> records;   // by "set/entry"
    QHash<QString, int> failing;          // "set/entry" (or a request) answered with this status
    QHash<QString, QByteArray> redirects; // a request answered by a redirect to this address

    CatalogueServer() {
        handler = [this](const Request& r) -> Reply {
            const int q = r.path.indexOf('?');
            const QByteArray path = q < 0 ? r.path : r.path.left(q);
            const QUrlQuery query(q < 0 ? QString() : QString::fromUtf8(r.path.mid(q + 1)));
            const QString func = query.queryItemValue("func");
            if (path == "/F/" && func.isEmpty()) return {200, sessionPage(address(), session), "text/html; charset=utf-8"};
            if (func == "find-b" || func == "find-m") {
                const QString request = query.queryItemValue("request", QUrl::FullyDecoded);
                if (redirects.contains(request)) return {302, {}, "text/html", false, "Location: " + redirects[request] + "\r\n"};
                if (failing.contains(request)) return {failing[request], "error"};
                return {200, searches.value(request, frameNoMatch()), "text/html; charset=utf-8"};
            }
            if (func.startsWith("full-set-set") && query.queryItemValue("format") == "001") {
                const QString key = query.queryItemValue("set_number") + '/' + query.queryItemValue("set_entry");
                if (failing.contains(key)) return {failing[key], "error"};
                if (records.contains(key)) return {200, records[key], "text/html; charset=utf-8"};
            }
            return {404, "no such page"};
        };
    }

    catalogue::WebSettings settings(int pageTimeoutMs = 3000) const { return {QUrl(address()), pageTimeoutMs}; }
    // The record pages asked for: "func set/entry" in order.
    QStringList recordRequests() const {
        QStringList out;
        for (const Request& r : requests) {
            const QUrlQuery query(QString::fromUtf8(r.path.mid(r.path.indexOf('?') + 1)));
            if (query.queryItemValue("func").startsWith("full-set-set"))
                out << query.queryItemValue("func") + ' ' + query.queryItemValue("set_number") + '/' +
                           query.queryItemValue("set_entry");
        }
        return out;
    }
};

// The catalogue served from a thread of its own, so that the thread of a frame does the frame's
// work alone; `fill` sets its pages, on that thread, before the first request.
class CatalogueOnItsThread {
public:
    explicit CatalogueOnItsThread(const std::function<void(CatalogueServer&)>& fill) {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [&] {
                server_ = std::make_unique<CatalogueServer>();
                fill(*server_);
            },
            Qt::BlockingQueuedConnection);
    }
    ~CatalogueOnItsThread() {
        QMetaObject::invokeMethod(&context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    CatalogueOnItsThread(const CatalogueOnItsThread&) = delete;
    CatalogueOnItsThread& operator=(const CatalogueOnItsThread&) = delete;

    catalogue::WebSettings settings(int pageTimeoutMs = 3000) const { return server_->settings(pageTimeoutMs); }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<CatalogueServer> server_;
};

}  // namespace catalogue_test
