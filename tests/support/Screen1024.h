#pragma once
// A test program whose offscreen screen is 1024×768, the smallest screen the program runs on,
// set up as the program is (its font, so that windows take the sizes they take on the screen).
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTest>

#include "shell/ProgramMain.h"

inline void useScreen1024() {
    const QString path = QDir::temp().filePath(QStringLiteral("screen1024-%1.json").arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"screens": [{"name": "screen1024", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

#define SCREEN1024_TEST_MAIN(TestObject)       \
    int main(int argc, char** argv) {          \
        useScreen1024();                       \
        QApplication app(argc, argv);          \
        setupApplication(app);                 \
        TestObject tc;                         \
        QTEST_SET_MAIN_SOURCE_PATH             \
        return QTest::qExec(&tc, argc, argv);  \
    }
