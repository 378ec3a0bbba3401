/*
 * Checks for and installs a newer executable. CheckUpdate fetches the information file; handleInfo
 * parses it and, when the version is newer and the operator agrees, fetches the package.
 * handlePackage checks the version, hash and signature, then writes the executable. offered_
 * carries the parsed information from the first fetch to the second. Once a fetch has started,
 * every path ends by emitting done().
 */
#include "core/App.h"
#include "core/Settings.h"
#include "shell/AutoUpgrade.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <openssl/evp.h>

#include "shell/Http.h"
#include "shell/Messages.h"

AutoUpgrader::AutoUpgrader(QObject* parent) : QObject(parent) {}

// Lines without "=", or starting with it, are skipped; keys ignore case and spaces, and a later
// duplicate key wins. E.g. "Version = 13.0" gives version "13.0".
AutoUpgrader::Info AutoUpgrader::parseInfo(const QByteArray& text) {
    Info info;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QStringLiteral("version")) info.version = value;
        else if (key == QStringLiteral("file")) info.file = value;
        else if (key == QStringLiteral("sha256")) info.sha256 = value.toLower();
        else if (key == QStringLiteral("signature")) info.signature = value;
    }
    return info;
}

// Parts are compared as numbers and missing parts count as 0: "12.10" vs "12.9" is true (10 > 9),
// "12.9.0" vs "12.9" is false (equal). Any part that is not a number, an empty version included,
// gives false.
bool AutoUpgrader::isNewer(const QString& offered, const QString& current) {
    const QStringList a = offered.split(QLatin1Char('.'));
    const QStringList b = current.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        bool okA = true, okB = true;
        const int x = i < a.size() ? a[i].toInt(&okA) : 0;
        const int y = i < b.size() ? b[i].toInt(&okB) : 0;
        if (!okA || !okB) return false;
        if (x != y) return x > y;
    }
    return false;
}

QByteArray AutoUpgrader::signedText(const QString& version, const QString& sha256Hex) {
    // The hex is lowercased, so the signed text is the same whatever case the information file
    // used.
    return (QStringLiteral("version=") + version + QStringLiteral("\nsha256=") + sha256Hex.toLower() + QLatin1Char('\n')).toUtf8();
}

bool AutoUpgrader::verifyPackage(const QByteArray& data, const QString& version, const QString& sha256Hex,
                                 const QString& signatureBase64, const QString& publicKeyBase64) {
    if (data.isEmpty() || version.isEmpty() || sha256Hex.isEmpty() || signatureBase64.isEmpty() || publicKeyBase64.isEmpty())
        return false;
    // The cheap hash check runs first; the signature then vouches for that hash together with the
    // version.
    if (QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() != sha256Hex.toLower().toLatin1())
        return false;
    const QByteArray key = QByteArray::fromBase64(publicKeyBase64.toLatin1());
    const QByteArray sig = QByteArray::fromBase64(signatureBase64.toLatin1());
    // An Ed25519 public key is 32 bytes and a signature 64; other sizes are refused before OpenSSL
    // sees them.
    if (key.size() != 32 || sig.size() != 64) return false;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char*>(key.constData()), 32);
    if (!pkey) return false;
    const QByteArray text = signedText(version, sha256Hex);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null digest and the one-shot EVP_DigestVerify
    // over the whole text.
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()), sig.size(),
                               reinterpret_cast<const unsigned char*>(text.constData()), text.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

void AutoUpgrader::CheckUpdate() {
    const QString url = app::settings().iniText(QStringLiteral("upgrade"), QStringLiteral("url")).trimmed();
    // With no address nothing is fetched and done() is not emitted.
    if (url.isEmpty()) return;
    fetch(url, kMaxInfo, limits_.infoMs, &AutoUpgrader::handleInfo);
}

void AutoUpgrader::fetch(const QString& url, qint64 maxBytes, int totalMs, void (AutoUpgrader::*onData)(const QByteArray&)) {
    net::HttpRequest request = net::HttpRequest::get(QUrl(url), maxBytes);
    request.idleTimeoutMs = limits_.idleMs;
    request.totalTimeoutMs = totalMs;
    net::HttpCall* call = net::HttpCall::start(request, this);
    // Each answer deletes its call later; a failed fetch ends the check with done().
    connect(call, &net::HttpCall::answered, this, [this, call, onData](const net::HttpAnswer& a) {
        call->deleteLater();
        if (!a.ok) {
            emit done();  // no answer: the program simply goes on with this version
            return;
        }
        (this->*onData)(a.body);
    });
}

void AutoUpgrader::handleInfo(const QByteArray& text) {
    offered_ = parseInfo(text);
    // An offer that is not newer, or has no file address, ends without asking the operator.
    if (!isNewer(offered_.version, version()) || offered_.file.isEmpty()) {
        emit done();
        return;
    }
    if (!msg::ask(upgradeMessage())) {
        emit done();
        return;
    }
    fetch(offered_.file, kMaxPackage, limits_.packageMs, &AutoUpgrader::onPackageData);
}

bool AutoUpgrader::handlePackage(const QByteArray& data) {
    const QString key = app::settings().iniText(QStringLiteral("upgrade"), QStringLiteral("publickey"));
    // The version is checked again here: nothing older than or equal to this program is
    // installed, whatever path led to the download.
    if (!isNewer(offered_.version, version()) || !verifyPackage(data, offered_.version, offered_.sha256, offered_.signature, key)) {
        msg::warn(QStringLiteral("升级文件校验失败，没有安装新版本！"));
        emit done();
        return false;
    }
    // With no target set, the running executable itself is replaced.
    const QString target = target_.isEmpty() ? QCoreApplication::applicationFilePath() : target_;
    QSaveFile f(target);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old executable in place.
    bool ok = f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
    if (ok)
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther |
                                          QFile::ReadOwner | QFile::WriteOwner);
    if (ok) msg::info(QStringLiteral("新版本已经安装，请重新启动软件！"));
    else msg::warn(QStringLiteral("新版本安装失败，请检查程序文件夹的写入权限！"));
    emit done();
    return ok;
}
