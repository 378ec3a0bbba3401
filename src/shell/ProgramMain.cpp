#include "shell/ProgramMain.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <initializer_list>

#include "shell/SkinEngine.h"
#include "shell/dmdal.h"
#include "shell/findtySelDlg.h"
#include "shell/frmselectitem.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"

QDialog* Form1 = nullptr;

namespace {

// With LIBRARY_STARTUP_PROBE set (the start-up benchmark), the program writes one line when
// the login window has been painted for the first time, and ends.
class StartupProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, [] {
                std::fputs("login window shown\n", stdout);
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool done_ = false;
};

}  // namespace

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
    if (!dm) dm = new Tdm(qApp);

    // Then the windows that live for the whole run, in their fixed order: the login window
    // (the application's main window), the main window (hidden until the login), the rest.
    frmlogin = new Tfrmlogin();
    frmmain = new Tfrmmain();
    frmmain->hide();

    fmselectitem = new Tfmselectitem();
    frmFindTySel = new TfrmFindTySel();
    Form1 = new QDialog();
    Form1->setObjectName(QStringLiteral("Form1"));
    Form1->setWindowTitle(QStringLiteral("Form1"));

    // Every window created here takes the skin of the run.
    for (QWidget* w : std::initializer_list<QWidget*>{frmmain, fmselectitem, frmFindTySel, Form1}) frmlogin->se->addForm(w);
}

void destroyStartupObjects() {
    // In the reverse order of creation; the data module stays.
    delete Form1;
    Form1 = nullptr;
    delete frmFindTySel;
    frmFindTySel = nullptr;
    delete fmselectitem;
    fmselectitem = nullptr;
    delete frmmain;
    frmmain = nullptr;
    delete frmlogin;
    frmlogin = nullptr;
}

int ProgramMain(int argc, char** argv) {
    QApplication app(argc, argv);
    setupApplication(app);
    createStartupObjects();
    QApplication::setQuitOnLastWindowClosed(false);  // the login window ends the run
    if (qEnvironmentVariableIsSet("LIBRARY_STARTUP_PROBE")) frmlogin->installEventFilter(new StartupProbe(&app));
    frmlogin->show();
    return app.exec();
}
