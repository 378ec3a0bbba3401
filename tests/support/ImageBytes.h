#pragma once
// A small picture of one colour in a file format ("PNG", "JPG", "BMP"), as a file, a server or
// a picture column would hold it.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

inline QByteArray imageBytes(const char* format, const QColor& colour = Qt::red, QSize size = {8, 12}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return b;
}
