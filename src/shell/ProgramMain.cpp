#include "shell/ProgramMain.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "core/App.h"
#include "shell/Entries.h"
#include "shell/SkinEngine.h"
#include "shell/UpgradeCommand.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/ModiPassDlg.h"
#include "shell/windows/NameDlg.h"
#include "shell/windows/SetGongGaoDlg.h"
#include "shell/windows/clearAllDlg.h"
#include "shell/windows/clearDlg.h"
#include "shell/windows/dailiDlg.h"
#include "shell/windows/findtySelDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/loginDlg.h"
#include "shell/windows/mainDlg.h"
#include "shell/windows/pselfDlg.h"
#include "shell/windows/setNumLengthDlg.h"
#include "shell/windows/setmanDlg.h"
#include "shell/windows/setzdDlg.h"
#include "shell/windows/sysSetDlg.h"
#include "shell/windows/todayDlg.h"
#include "shell/windows/yyDayDlg.h"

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

// Texts of Qt's own dialogs that its Chinese translation leaves in English: the type column of
// the file dialogs.
class QtTextsZh : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        if (qstrcmp(source, "Folder") == 0) return QStringLiteral("文件夹");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("驱动器");
        if (qstrcmp(source, "File") == 0) return QStringLiteral("文件");
        if (qstrcmp(source, "%1 File") == 0) return QStringLiteral("%1 文件");
        return {};
    }
};

}  // namespace

void setupApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("图书馆管理系统"));
    QApplication::setApplicationDisplayName(QStringLiteral("图书馆管理系统"));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(10);
    QApplication::setFont(f);
    // The program speaks Chinese whatever the desktop's language: dates, numbers and the
    // texts of Qt's own dialogs.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
    QApplication::installTranslator(new QtTextsZh(&app));
}

void createStartupObjects() {
    // The data module first: every window reads its settings and connection.
    if (!dm) dm = new Tdm(qApp);

    // Then the windows that live for the whole run, in their fixed order: the login window
    // (the application's main window), the main window (hidden until the login), the rest.
    frmlogin = new Tfrmlogin();
    frmmain = new Tfrmmain();
    frmmain->hide();
    QObject::connect(frmlogin, &Tfrmlogin::admitted, frmmain, &Tfrmmain::showForOperator);
    QObject::connect(frmmain, &Tfrmmain::exited, frmlogin, &QWidget::close);
    app::skin().addForm(frmmain);

    registerEntries();
    entries::createStartupWindows();
}

void destroyStartupObjects() {
    // In the reverse order of creation; the data module stays.
    windows::destroyAll();
    delete frmmain;
    frmmain = nullptr;
    delete frmlogin;
    frmlogin = nullptr;
}

void registerEntries() {
    // The shell's own windows: settings, dictionaries, operators, password, proxy.
    entries::add(QStringLiteral("actSysSet"), [] { windows::open<TfrmsysSet>(); });
    entries::add(QStringLiteral("actSetNumLength"), [] { windows::open<TfrmSetNumLength>(); });
    entries::add(QStringLiteral("actSetZd"), [] { windows::open<TfrmSetZd>({windows::Show::Modal, windows::Place::Corner}); });
    entries::add(QStringLiteral("actLibraryName"), [] { windows::open<TfrmName>(); });
    entries::add(QStringLiteral("actYyDay"), [] { windows::open<TfrmyyDay>(); });
    entries::add(QStringLiteral("actSetMan"), [] { windows::open<TfrmSetMan>(); });
    entries::add(QStringLiteral("actGongGao"), [] { windows::open<TfrmSetGongGao>(); });
    entries::add(QStringLiteral("actModiPass"), [] { windows::open<TfrmModiPass>(); });
    entries::add(QStringLiteral("actDaiLi"), [] { windows::open<TfrmDaiLi>(); });

    // Free labels, today's figures, clean-up and the schema upgrade.
    entries::add(QStringLiteral("actPSelf"), [] { windows::open<TfrmpSelf>(); });
    entries::add(QStringLiteral("actToday"), [] { windows::open<TfrmToday>(); });
    entries::add(QStringLiteral("actClear"), [] { windows::open<TfrmClear>(); });
    entries::add(QStringLiteral("actClearAll"), [] { windows::open<TfrmClearAll>(); });
    entries::add(QStringLiteral("N177"), [] { N177Click(); });
    entries::add(QStringLiteral("N178"), [] { N177Click(); });

    // The shell's windows among those created at start-up, at their places in the order.
    entries::addStartupWindow(entries::StartupSlot::Tfmselectitem, [] { windows::instance<Tfmselectitem>(); });
    entries::addStartupWindow(entries::StartupSlot::TfrmFindTySel, [] { windows::instance<TfrmFindTySel>(); });
}

int ProgramMain(int argc, char** argv) {
    // Qt's file dialogs show their dates in the desktop's own language, read once at start;
    // the program's is Chinese.
    qputenv("LC_TIME", "zh_CN.UTF-8");
    if (qEnvironmentVariableIsSet("LC_ALL")) qputenv("LC_ALL", "zh_CN.UTF-8");
    QApplication app(argc, argv);
    setupApplication(app);
    createStartupObjects();
    QApplication::setQuitOnLastWindowClosed(false);  // the login window ends the run
    if (qEnvironmentVariableIsSet("LIBRARY_STARTUP_PROBE")) frmlogin->installEventFilter(new StartupProbe(&app));
    frmlogin->show();
    return app.exec();
}
