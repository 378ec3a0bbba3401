#pragma once
// The pictures the program installs under photo/: the login banners and buttons, the main
// window's banner, side picture, button pictures and its default background. A background the
// librarian chooses is copied beside them and must never take one of their names.

#include <QString>

namespace pictures {

// photo/ + file, under the program folder.
QString path(const QString& file);

QString loginBanner(int tc);  // "tsgtopoem.jpg" for Tc 1, else "tsgtop.jpg"
QString loginButton();        // "login.png"
QString cancelButton();       // "cancel.png"
QString mainBanner();         // "mainbanner.jpg"
QString sidePicture();        // "side.jpg"
QString defaultBackground();  // "back.jpg"
QString topButton(int n);     // "top01.png" .. "top16.png"
QString pictureButton(int n); // "f01.png" .. "f12.png"

// True when `file` is the name of an installed picture (compared ignoring case).
bool isInstalled(const QString& file);
// The name a chosen background is kept under in photo/: its own name, or "背景-" + it when
// that is the name of an installed picture.
QString backgroundName(const QString& chosen);

}  // namespace pictures
