/*
 * Names the pictures installed under photo/ and tells a chosen background apart from them.
 * isInstalled compares the lowered name with each fixed name and with a pattern for the numbered
 * buttons, and backgroundName prefixes a name that clashes.
 */
#include "core/Pictures.h"

#include <QRegularExpression>

#include "core/AppPaths.h"

namespace pictures {

QString path(const QString& file) { return paths::file(QStringLiteral("photo/") + file); }

QString loginBanner(int tc) { return tc == 1 ? QStringLiteral("tsgtopoem.jpg") : QStringLiteral("tsgtop.jpg"); }
QString loginButton() { return QStringLiteral("login.png"); }
QString cancelButton() { return QStringLiteral("cancel.png"); }
QString mainBanner() { return QStringLiteral("mainbanner.jpg"); }
QString sidePicture() { return QStringLiteral("side.jpg"); }
QString defaultBackground() { return QStringLiteral("back.jpg"); }
// The number is padded to two digits, so 3 gives "top03.png".
QString topButton(int n) { return QStringLiteral("top%1.png").arg(n, 2, 10, QLatin1Char('0')); }
QString pictureButton(int n) { return QStringLiteral("f%1.png").arg(n, 2, 10, QLatin1Char('0')); }

bool isInstalled(const QString& file) {
    // Lowering is what makes the match ignore case, since every fixed name and the pattern are
    // lower case.
    const QString f = file.toLower();
    for (const QString& p : {loginBanner(1), loginBanner(0), loginButton(), cancelButton(), mainBanner(), sidePicture(),
                             defaultBackground()})
        if (f == p) return true;
    // Accepts exactly top01 to top16 and f01 to f12.
    static const QRegularExpression numbered(QStringLiteral("^(top(0[1-9]|1[0-6])|f(0[1-9]|1[0-2]))\\.png$"));
    return numbered.match(f).hasMatch();
}

QString backgroundName(const QString& chosen) {
    return isInstalled(chosen) ? QStringLiteral("背景-") + chosen : chosen;
}

}  // namespace pictures
