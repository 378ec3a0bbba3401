#include "support/XDesktop.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace xdesktop {

namespace {

// What the server and the window manager get to come up, and to go: far beyond what they take
// on a loaded machine; only one that hangs reaches it.
constexpr int kStartLimitMs = 60000;
constexpr int kStopLimitMs = 20000;

// Starts `argv` as a child that the kernel sends SIGTERM when this process ends, its output
// gone; `keepFd` stays open in it. -1 when it could not be started.
pid_t spawn(const std::vector<const char*>& argv, int keepFd = -1) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Only calls that are safe between fork and exec from here.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the test ended before the line above
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
}

// Whether child `pid` has ended (reaped then).
bool ended(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Ends child `pid`: SIGTERM, then SIGKILL when it has not ended within the limit.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    QDeadlineTimer limit(kStopLimitMs);
    while (!ended(pid)) {
        if (limit.hasExpired()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        usleep(10000);
    }
}

// Waits up to `deadline` for input on `fd`; false when none came.
bool waitForInput(int fd, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, int(std::max<qint64>(0, std::min<qint64>(deadline.remainingTime(), 1000))));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
        if (deadline.hasExpired()) return false;
    }
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The window named by property `prop` of `w` (XCB_WINDOW_NONE when unset).
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t v = XCB_WINDOW_NONE;
    if (r && xcb_get_property_value_length(r) == 4) v = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
    free(r);
    return v;
}

// True once a window manager has announced itself on the screen as the desktop standard asks:
// the root's _NET_SUPPORTING_WM_CHECK names a window whose own property names itself. The
// manager has taken the root's redirection by then, so windows mapped later are managed.
bool windowManagerAnnounced(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    const xcb_window_t w = windowProperty(c, root, check);
    return w != XCB_WINDOW_NONE && windowProperty(c, w, check) == w;
}

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The child of the root that holds `w` (its frame under a window manager).
xcb_window_t topOf(xcb_connection_t* c, xcb_window_t w) {
    const xcb_window_t root = rootOf(c);
    for (;;) {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!r) return XCB_WINDOW_NONE;
        const xcb_window_t parent = r->parent;
        free(r);
        if (parent == root || parent == XCB_WINDOW_NONE) return w;
        w = parent;
    }
}

}  // namespace

VirtualDesktop::VirtualDesktop(Desktop desktop) {
    startServer();
    if (ok() && desktop == Desktop::Openbox) startWindowManager();
}

VirtualDesktop::~VirtualDesktop() {
    stop(windowManager_);
    stop(server_);
}

void VirtualDesktop::startServer() {
    // The server finds a free display itself and writes its number once it takes connections.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("no pipe");
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    server_ = spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset", nullptr}, fds[1]);
    close(fds[1]);
    QByteArray number;
    const QDeadlineTimer deadline(kStartLimitMs);
    while (server_ > 0 && !number.endsWith('\n') && waitForInput(fds[0], deadline)) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) number.append(buf, n);
    }
    close(fds[0]);
    if (server_ <= 0 || !number.endsWith('\n')) {
        error_ = server_ <= 0 ? QStringLiteral("Xvfb could not be started") : QStringLiteral("Xvfb did not come up (is it installed? bash scripts/install-deps.sh)");
        stop(server_);
        server_ = -1;
        return;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

void VirtualDesktop::startWindowManager() {
    // The window manager connects to the display of the environment.
    qputenv("DISPLAY", display_.toLatin1());
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        error_ = QStringLiteral("no connection to %1").arg(display_);
        return;
    }
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    // Told of every change of the root's properties from before the manager starts.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    // Its own configuration as installed, whatever the user running the tests has set up.
    windowManager_ = spawn({"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml", nullptr});
    const QDeadlineTimer deadline(kStartLimitMs);
    bool up = false;
    while (windowManager_ > 0 && !(up = windowManagerAnnounced(c, root, check))) {
        if (ended(windowManager_)) {
            windowManager_ = -1;
            break;
        }
        if (!waitForInput(xcb_get_file_descriptor(c), deadline) && deadline.hasExpired()) break;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) free(e);
    }
    xcb_disconnect(c);
    if (!up) error_ = QStringLiteral("openbox did not come up on %1 (is it installed? bash scripts/install-deps.sh)").arg(display_);
}

Desktop desktopOfRun() {
    return qgetenv("LIBRARY_TEST_DESKTOP") == "openbox" ? Desktop::Openbox : Desktop::Bare;
}

bool typeKeys(const QString& text) {
    // Runs of characters are typed, names in braces pressed as keys.
    static const QRegularExpression part(QStringLiteral("\\{(\\w+)\\}|[^{]+"));
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringList args = m.captured(1).isEmpty() ? QStringList{QStringLiteral("type"), QStringLiteral("--"), m.captured(0)}
                                                         : QStringList{QStringLiteral("key"), m.captured(1)};
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(kStartLimitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    }
    return true;
}

QProcess* startXdotool(const QStringList& commands, QObject* parent) {
    auto* p = new QProcess(parent);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral("xdotool"), commands);
    return p;
}

QStringList clickCommands(QWidget* widget) {
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    return {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(widget->window()->winId()),
            QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")};
}

KeysGot::KeysGot() { qApp->installEventFilter(this); }

KeysGot::~KeysGot() { qApp->removeEventFilter(this); }

int KeysGot::presses(int key) const {
    const QMutexLocker lock(&mutex_);
    return presses_.value(key);
}

int KeysGot::releases(int key) const {
    const QMutexLocker lock(&mutex_);
    return releases_.value(key);
}

QWindow* KeysGot::firstWindow(int key) const {
    const QMutexLocker lock(&mutex_);
    return first_.value(key);
}

bool KeysGot::eventFilter(QObject* o, QEvent* e) {
    if (!o->isWindowType() || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    const QMutexLocker lock(&mutex_);
    if (e->type() == QEvent::KeyRelease) {
        ++releases_[key];
    } else {
        ++presses_[key];
        if (!first_.contains(key)) first_.insert(key, static_cast<QWindow*>(o));
    }
    return false;
}

bool stackedAbove(QWidget* upper, QWidget* lower) {
    xcb_connection_t* c = qtConnection();
    if (!c || !upper->windowHandle() || !lower->windowHandle()) return false;
    xcb_flush(c);
    const xcb_window_t a = topOf(c, xcb_window_t(upper->winId()));
    const xcb_window_t b = topOf(c, xcb_window_t(lower->winId()));
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
    if (!r) return false;
    // The root's children from the bottom of the stack to its top.
    const xcb_window_t* children = xcb_query_tree_children(r);
    int ia = -1, ib = -1;
    for (int i = 0; i < xcb_query_tree_children_length(r); ++i) {
        if (children[i] == a) ia = i;
        if (children[i] == b) ib = i;
    }
    free(r);
    return ia >= 0 && ib >= 0 && ia > ib;
}

bool uncovered(QWidget* w) {
    xcb_connection_t* c = qtConnection();
    if (!c || !w->windowHandle()) return false;
    xcb_flush(c);
    // The rectangle of a child of the root on the screen, its border included; empty unless shown.
    const auto shownRect = [c](xcb_window_t x) {
        QRect rect;
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, x), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, x), nullptr);
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            rect = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        free(a);
        free(g);
        return rect;
    };
    const xcb_window_t top = topOf(c, xcb_window_t(w->winId()));
    const QRect own = shownRect(top);
    if (own.isEmpty()) return false;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
    if (!r) return false;
    // The root's children from the bottom of the stack to its top: those after `w` lie above it.
    const xcb_window_t* children = xcb_query_tree_children(r);
    const int count = xcb_query_tree_children_length(r);
    int i = 0;
    while (i < count && children[i] != top) ++i;
    bool clear = i < count;
    for (++i; clear && i < count; ++i) clear = !shownRect(children[i]).intersects(own);
    free(r);
    return clear;
}

QWidget* windowWithServerFocus() {
    xcb_connection_t* c = qtConnection();
    if (!c) return nullptr;
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = r ? r->focus : xcb_window_t(XCB_WINDOW_NONE);
    free(r);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && xcb_window_t(w->winId()) == focus) return w;
    return nullptr;
}

int runOnDesktop(int argc, char** argv, const std::function<int(int, char**)>& run) {
    // Asked only for the list of its cases (by the build): no desktop is needed.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-functions") == 0 || qstrcmp(argv[i], "-datatags") == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return run(argc, argv);
        }
    }
    // Run without a desktop named (by hand, or by a CTest that has not seen the program end
    // with X_TEST_MAIN yet): the program runs itself once on each.
    if (!qEnvironmentVariableIsSet("LIBRARY_TEST_DESKTOP")) {
        int failed = 0;
        for (const char* desktop : {"bare", "openbox"}) {
            qputenv("LIBRARY_TEST_DESKTOP", desktop);
            const pid_t parent = getpid();
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (getppid() != parent) _exit(127);
                execv("/proc/self/exe", argv);
                _exit(127);
            }
            int status = 0;
            if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
        qunsetenv("LIBRARY_TEST_DESKTOP");
        return failed;
    }
    const Desktop desktop = desktopOfRun();
    VirtualDesktop screen(desktop);
    if (!screen.ok()) {
        fprintf(stderr, "FAIL: no virtual desktop: %s\n", qPrintable(screen.error()));
        return 1;
    }
    fprintf(stderr, "Windows on Xvfb %s, 1024x768, %s\n", qPrintable(screen.display()), desktop == Desktop::Openbox ? "openbox" : "no window manager");
    qputenv("DISPLAY", screen.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The application, with its connection to the server, ends before the server.
    return run(argc, argv);
}

}  // namespace xdesktop
