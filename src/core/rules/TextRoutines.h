#pragma once
// Small text routines that windows of every subsystem call.

#include <QByteArray>
#include <QString>
#include <QStringList>

// A hyphenated ISBN to the 13-digit EAN barcode number. A hyphenated ISBN-10 of 13
// characters ("7-5600-1234-X") gets "978", its digits and a new check digit; a hyphenated
// ISBN-13 of 17 characters loses its hyphens; a 13-digit ISBN-13 comes back as it is. Any
// other text comes back unchanged. Throws std::invalid_argument when a hyphenated ISBN-10
// holds something other than digits and hyphens before its check character.
QString IsbnToEan13(const QString& isbn);

// The pinyin initials of a text, worked out on its GBK bytes: each level-1 hanzi becomes the
// upper-case initial of its reading, ASCII is copied, other double-byte characters are dropped.
QString PinyinInitials(const QString& text);
// The same on GBK bytes, giving GBK bytes.
QByteArray PinyinInitialsGbk(const QByteArray& gbk);

// GBK (code page 936) conversions of the program's texts.
QByteArray toGbk(const QString& s);
QString fromGbk(const QByteArray& b);
// The length of a text in GBK bytes (a Chinese character counts two).
int gbkLength(const QString& s);
