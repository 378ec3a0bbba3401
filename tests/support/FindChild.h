#pragma once
// Finding a window's widgets by objectName in tests; a missing one ends the test run at once.

#include <QString>
#include <QWidget>

template <typename T = QWidget>
T* child(QWidget& w, const QString& name) {
    auto* c = w.findChild<T*>(name);
    if (!c) qFatal("no widget %s in %s", qPrintable(name), qPrintable(w.objectName()));
    return c;
}
