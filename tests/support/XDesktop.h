#pragma once
// A test program whose windows run on a real X server: a virtual screen of 1024×768 (Xvfb, on
// a display it finds free), bare or managed by openbox, through Qt's xcb platform. What a
// window manager does to stacking, activation and focus, and what happens without one, is seen
// only there; the offscreen platform of the other tests has neither.
//
// A test program ends with X_TEST_MAIN(TestObject) in place of SCREEN1024_TEST_MAIN; CTest then
// runs it twice, as <folder>_test_<name>_bare and <folder>_test_<name>_openbox (the desktop is
// named by LIBRARY_TEST_DESKTOP; run without it, the program runs itself on each). The server
// and the window manager are started before the application, waited for until they answer (no
// fixed delay), and stopped when the program ends; should the program die, they get SIGTERM
// from the kernel. The server's address is the display the program runs on; the window
// manager's configuration is the one installed (/etc/xdg/openbox/rc.xml), not the user's.
//
// The helpers below act and look as the librarian and the screen do: keys go through the X
// server to the window that has its focus, and the stacking is the server's.

#include <QApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <sys/types.h>

#include "shell/ProgramMain.h"

class QProcess;
class QWidget;
class QWindow;

namespace xdesktop {

enum class Desktop { Bare, Openbox };

// A virtual X server of 1024×768×24 with, for Desktop::Openbox, the window manager up on it.
// ok() is false (and error() says why) when either did not come up.
class VirtualDesktop {
public:
    explicit VirtualDesktop(Desktop desktop);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString display() const { return display_; }  // ":N"

private:
    void startServer();
    void startWindowManager();
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    QString display_;
    QString error_;
};

// The desktop of this run (LIBRARY_TEST_DESKTOP: "bare" or "openbox").
Desktop desktopOfRun();
inline bool managed() { return desktopOfRun() == Desktop::Openbox; }

// Types `text` on the keyboard (XTest): the keys go to the window that has the X server's focus.
// Names in braces are keys of their own: "R0005{Return}".
bool typeKeys(const QString& text);

// Starts one run of xdotool with `commands`, its chain of commands ("keydown Escape sleep 1.2
// keyup Escape key Shift_L"), without waiting for it: the keys and clicks of one run reach the
// server one after the other as given, whatever the program does meanwhile. The process
// belongs to `parent`; its finished() and exit code tell when and whether all of it went.
QProcess* startXdotool(const QStringList& commands, QObject* parent);

// The xdotool commands that click the middle of `widget` with the left button: the pointer
// moved onto it relative to its window, wherever a window manager has put that window.
QStringList clickCommands(QWidget* widget);

// The keys the program's windows get from the server, each once, as a window gets it before
// handing it to a widget (whatever a widget's event filter then does with it): a key sent that
// never came, or came to another window, is told apart from one a window ignored.
class KeysGot : public QObject {
public:
    KeysGot();
    ~KeysGot() override;
    // Presses and releases of `key` (Qt::Key) got so far; read from any thread.
    int presses(int key) const;
    int releases(int key) const;
    // The window the first press of `key` went to (nullptr: none yet).
    QWindow* firstWindow(int key) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    mutable QMutex mutex_;
    QHash<int, int> presses_;
    QHash<int, int> releases_;
    QHash<int, QPointer<QWindow>> first_;
};

// True when top-level window `upper` lies above `lower` on the screen (the server's stacking,
// the window manager's frames included). Both must be shown.
bool stackedAbove(QWidget* upper, QWidget* lower);

// True when no shown window lies above top-level window `w` over any part of it: what the
// librarian sees of it is all of it (the server's stacking and geometry, the window manager's
// frames included). `w` must be shown.
bool uncovered(QWidget* w);

// The top-level widget whose window has the X server's input focus (nullptr: none of the program's).
QWidget* windowWithServerFocus();

// Runs `run` (which makes the application and runs the tests) on a virtual desktop of the run's
// kind, or runs the program once on each when the run names none.
int runOnDesktop(int argc, char** argv, const std::function<int(int, char**)>& run);

}  // namespace xdesktop

#define X_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char** argv) {                                             \
        return xdesktop::runOnDesktop(argc, argv, [](int ac, char** av) {         \
            QApplication app(ac, av);                                             \
            setupApplication(app);                                                \
            TestObject tc;                                                        \
            QTEST_SET_MAIN_SOURCE_PATH                                            \
            return QTest::qExec(&tc, ac, av);                                     \
        });                                                                       \
    }
