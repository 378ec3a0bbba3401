#pragma once
// What a real message box does to the window that showed it: it takes the activation while it
// is open and gives it back when it closes, so the window's focus widget gets the focus again.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "support/FindChild.h"

inline void messageBoxClosed(QWidget* window) {
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window);
}

// A scanner's input into the box that has the focus: the digits, then Return; then the window
// gets the activation back as it does when the message a scan brought up is closed.
inline void scanIntoFocus(QWidget* window, const QString& text) {
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(box, "no box has the focus");
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    messageBoxClosed(window);
}

// What the librarian types into the window's box `box`, then Return: a scanner's ASCII key by
// key over the box's old text (nothing: the old text deleted), anything else (a Chinese title) as the input method puts it.
inline void typeInto(QWidget& window, const char* box, const QString& text) {
    auto* e = child<QLineEdit>(window, box);
    e->setFocus();
    bool ascii = true;
    for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
    if (ascii) {
        e->selectAll();
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    } else {
        e->setText(text);
    }
    QTest::keyClick(e, Qt::Key_Return);
}
