#pragma once
// The check for a newer version of the program at start-up. The address of the update
// information file is the setting [upgrade] url (empty: no check). A newer version is offered
// with a question; its download is installed only when its SHA-256 and its Ed25519 signature
// (public key: [upgrade] publickey, base64 of the 32 raw bytes) verify.
//
// The information file holds lines "key=value": version, file (address of the new
// executable), sha256 (hex of the executable) and signature (base64). The signature is over
// signedText(version, sha256), so it vouches for the version as well as for the bytes: a
// genuine older package cannot be announced as a newer one. Only a version newer than the
// running one is ever installed.
//
// Both are fetched without blocking over the program's HTTP transfers (shell/Http.h), each
// within its cap (kMaxInfo, kMaxPackage) and its time (Limits): failing after 30 s without
// data, and after a limit in all, which a server sending a byte now and then cannot stretch; a
// failed fetch lets the program go on with its own version.

#include <QByteArray>
#include <QObject>
#include <QString>

class AutoUpgrader : public QObject {
    Q_OBJECT
public:
    explicit AutoUpgrader(QObject* parent = nullptr);

    // The version of this program.
    static QString version() { return QStringLiteral("12.9"); }
    // The upgrade message.
    static QString upgradeMessage() { return QStringLiteral("图书馆管理软件已经升级，请升级到新版本在使用"); }
    // The longest information file and package taken.
    static constexpr qint64 kMaxInfo = 64 * 1024;
    static constexpr qint64 kMaxPackage = qint64(256) << 20;
    // How long a fetch may go without data, and how long the information file and the package
    // may take in all (the package's: its cap at about 150 KB a second).
    struct Limits {
        int idleMs = 30000;
        int infoMs = 60000;
        int packageMs = 30 * 60000;
    };
    void setLimits(const Limits& limits) { limits_ = limits; }

    struct Info {
        QString version;
        QString file;
        QString sha256;
        QString signature;
    };
    static Info parseInfo(const QByteArray& text);
    // Compares dotted version numbers part by part as numbers.
    static bool isNewer(const QString& offered, const QString& current);
    // What the publisher signs: "version=<version>\nsha256=<hex, lower case>\n" in UTF-8.
    static QByteArray signedText(const QString& version, const QString& sha256Hex);
    // True when `data` has the SHA-256 given and the signature verifies over its version and
    // hash with the public key.
    static bool verifyPackage(const QByteArray& data, const QString& version, const QString& sha256Hex,
                              const QString& signatureBase64, const QString& publicKeyBase64);

    // Starts the check without blocking; does nothing when no address is set.
    void CheckUpdate();
    // Where an accepted executable is written (the running executable by default).
    void setInstallTarget(const QString& path) { target_ = path; }

    // Handles a fetched information file / package (public for tests without a network).
    void handleInfo(const QByteArray& text);
    bool handlePackage(const QByteArray& data);

signals:
    void done();

private:
    void fetch(const QString& url, qint64 maxBytes, int totalMs, void (AutoUpgrader::*onData)(const QByteArray&));
    void onPackageData(const QByteArray& data) { handlePackage(data); }

    Info offered_;
    QString target_;
    Limits limits_;
};
