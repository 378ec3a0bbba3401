#pragma once
// Where the outside sources of the look-ups are, read from the settings file (a missing key
// takes its default). Each fetcher reads its own part when it is made.
//
//   [bookservice]  the book-data service
//     address       end-point URL (http or https), or that URL enciphered by EncryptString under
//                   the key text, in hexadecimal; empty: the service is not used
//     namespace     the service's namespace (default http://tempuri.org/)
//     keyvalue      the access key passed with every operation (default empty)
//     cipherkey     the key text of the enciphered address (default the program's own)
//     timeout       seconds a call may take (default 30)
//     scramblefrom, scrambleto, scrambleshift
//                   the descrambling of the decoded replies: each byte from..to (0-255) is moved
//                   by shift (mod 256); default 128, 255, 0, which changes nothing
//   [bookapi]      the book-information API
//     address       base address (https://host[:port]); empty: the API is not used
//     apikey        the access key (default the program's own)
//     timeout       seconds each request may take (default 30)
//   [covers]       cover pictures
//     site          the book site's base address; its pages are site + "/isbn/" + ISBN + "/"
//     timeout       seconds a page or picture may take (default 30)
//     maxsize       largest picture in KB (default 5120)
//   [device] nlc   the national library's client library (default libnlc_down.so)
//
// The API goes through the proxy of 代理服务器上网设置 ([setnet] dl, dlip, dlsort) when it is on.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "exchange/rules/ServiceCodec.h"
#include "shell/Http.h"

namespace lookup {

struct ServiceSettings {
    QUrl address;  // invalid when none is set (or the set one cannot be read)
    QString ns = QStringLiteral("http://tempuri.org/");
    QString key;
    int timeoutMs = 30000;
    // The longest reply taken, as for the book API's answers: a reply of the service is a short
    // text, a search by title a few hundred KB.
    qint64 maxBytes = 4 * 1024 * 1024;
    Descrambling descrambling;
};

struct ApiSettings {
    QUrl address;
    QString key;
    int timeoutMs = 30000;
    net::Proxy proxy;  // none unless the setting is on
};

struct CoverSettings {
    QUrl site;
    int timeoutMs = 30000;
    qint64 maxBytes = 5120 * 1024;
};

ServiceSettings serviceSettings();
ApiSettings apiSettings();
CoverSettings coverSettings();
// The key text of the service's enciphered texts.
QByteArray serviceCipherKey();
// DecryptString under the service's key text (setting [bookservice] cipherkey).
QByteArray DecryptStr(const QString& hex);
QString nationalLibraryName();

// The run's proxy setting ([setnet] dl = 1: HTTP proxy dlip:dlsort), else no proxy.
net::Proxy proxySetting();

// A base address as typed: blanks trimmed, trailing "/" dropped; invalid unless http or https
// with a host and without query.
QUrl baseAddress(const QString& text);
// The service's address setting: a URL, or a URL enciphered by EncryptString under the key text.
QUrl serviceAddress(const QString& text);

}  // namespace lookup
