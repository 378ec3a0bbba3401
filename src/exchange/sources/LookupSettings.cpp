/*
 * Reads the look-up sources' settings into the ServiceSettings, ApiSettings and CoverSettings
 * values, reading the settings file again on each call. Every address goes through baseAddress,
 * which accepts only an http or https address with a host and without query or fragment, and drops
 * trailing slashes. The service address may also be stored enciphered; serviceAddress then
 * deciphers it under serviceCipherKey before that same check. Numeric entries are clamped, so an
 * out-of-range value takes the nearest bound.
 */
#include "exchange/sources/LookupSettings.h"

#include "core/App.h"
#include "core/Settings.h"

namespace lookup {

namespace {

const QString kService = QStringLiteral("bookservice");
const QString kApi = QStringLiteral("bookapi");
const QString kCovers = QStringLiteral("covers");

// The section's time-out in milliseconds. The seconds are clamped to 1..3600 before scaling, so 0
// gives 1000, 7200 gives 3600000, and a missing key gives 30000.
int seconds(const QString& section) {
    return qBound(1, app::settings().iniInt(section, QStringLiteral("timeout"), 30), 3600) * 1000;
}

}  // namespace

QUrl serviceAddress(const QString& text) {
    const QString t = text.trimmed();
    // An empty text, or one containing "://", is read as a plain address; any other text is taken
    // as the hexadecimal enciphered form.
    if (t.isEmpty() || t.contains(QStringLiteral("://"))) return baseAddress(t);
    try {
        QByteArray plain = DecryptStr(t);
        while (plain.endsWith('\0')) plain.chop(1);
        return baseAddress(QString::fromUtf8(plain));
    } catch (const std::exception&) {
        // A text DecryptStr cannot read gives an invalid address, and an invalid address leaves
        // the service unused.
        return {};
    }
}

QUrl baseAddress(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QUrl url(t, QUrl::StrictMode);
    if (!net::isWebAddress(url) || url.hasQuery() || url.hasFragment()) return {};
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path);
    return url;
}

ServiceSettings serviceSettings() {
    const Settings& s = app::settings();
    ServiceSettings v;
    v.address = serviceAddress(s.iniText(kService, QStringLiteral("address")));
    const QString ns = s.iniText(kService, QStringLiteral("namespace")).trimmed();
    // A blank namespace keeps the struct's default instead of sending an empty one.
    if (!ns.isEmpty()) v.ns = ns;
    v.key = s.iniText(kService, QStringLiteral("keyvalue"));
    v.timeoutMs = seconds(kService);
    // Both ends of the byte range are clamped to 0..255; the shift is taken as it stands.
    v.descrambling.from = qBound(0, s.iniInt(kService, QStringLiteral("scramblefrom"), 128), 255);
    v.descrambling.to = qBound(0, s.iniInt(kService, QStringLiteral("scrambleto"), 255), 255);
    v.descrambling.shift = s.iniInt(kService, QStringLiteral("scrambleshift"), 0);
    return v;
}

QByteArray serviceCipherKey() {
    return app::settings()
        .iniText(kService, QStringLiteral("cipherkey"), QStringLiteral("wqe968517mnprtuvvgkhegxyqbtcmxpslea"))
        .toUtf8();
}

QByteArray DecryptStr(const QString& hex) { return DecryptString(hex, serviceCipherKey()); }

ApiSettings apiSettings() {
    const Settings& s = app::settings();
    ApiSettings v;
    v.address = baseAddress(s.iniText(kApi, QStringLiteral("address")));
    v.key = s.iniText(kApi, QStringLiteral("apikey"), QStringLiteral("e79a48d1d7f4d8e12942aa3248f0ce3f"));
    v.timeoutMs = seconds(kApi);
    v.proxy = proxySetting();
    return v;
}

CoverSettings coverSettings() {
    const Settings& s = app::settings();
    CoverSettings v;
    v.site = baseAddress(s.iniText(kCovers, QStringLiteral("site")));
    v.timeoutMs = seconds(kCovers);
    // Kilobytes are clamped to 1..1048576 and widened to qint64 before multiplying. The default
    // 5120 gives 5242880 bytes, and the bound gives 1 GB without overflow.
    v.maxBytes = qint64(qBound(1, s.iniInt(kCovers, QStringLiteral("maxsize"), 5120), 1024 * 1024)) * 1024;
    return v;
}

QString nationalLibraryName() {
    return app::settings().iniText(QStringLiteral("device"), QStringLiteral("nlc"), QStringLiteral("libnlc_down.so"));
}

net::Proxy proxySetting() {
    const SettingValues& v = app::settings().values();
    bool ok = false;
    const int port = v.DlSort.trimmed().toInt(&ok);
    // No proxy unless dl is exactly 1, dlip is not blank and dlsort parses to 1..65535. For
    // example, " 8080 " is taken as 8080, while "0" or "80x" gives no proxy.
    if (v.Dl != 1 || v.DlIp.trimmed().isEmpty() || !ok || port < 1 || port > 65535) return {};
    return {v.DlIp.trimmed(), quint16(port)};
}

}  // namespace lookup
