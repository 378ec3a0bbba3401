#include "shell/ProgramMain.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "shell/dmdal.h"
#include "shell/frmselectitem.h"

QDialog* Form1 = nullptr;

void setupApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("图书馆管理系统"));
    QApplication::setApplicationDisplayName(QStringLiteral("图书馆管理系统"));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(10);
    QApplication::setFont(f);
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

void createStartupObjects() {
    // The data module first: every window reads its settings and connection.
    dm = new Tdm(qApp);

    // Then the windows that live for the whole run, in their fixed order.
    fmselectitem = new Tfmselectitem();
    Form1 = new QDialog();
    Form1->setObjectName(QStringLiteral("Form1"));
    Form1->setWindowTitle(QStringLiteral("Form1"));
}

int ProgramMain(int argc, char** argv) {
    QApplication app(argc, argv);
    setupApplication(app);
    createStartupObjects();
    return app.exec();
}
