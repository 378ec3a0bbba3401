#include "shell/Windows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindowStateChangeEvent>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>
#include <QVector>
#include <QWidget>

#include "core/App.h"
#include "core/Registry.h"
#include "shell/SkinEngine.h"

namespace windows {

namespace {

class FunctionRunner final : public ModalRunner {
public:
    explicit FunctionRunner(std::function<void(QDialog*)> f) : f_(std::move(f)) {}
    void run(QDialog* w) override {
        if (f_) f_(w);
    }

private:
    std::function<void(QDialog*)> f_;
};

struct Kept {
    std::type_index type;
    QPointer<QWidget> window;
};

QVector<Kept>& kept() {
    static QVector<Kept> v;
    return v;
}

std::function<QPoint()>& corner() {
    static std::function<QPoint()> f;
    return f;
}

// A top-level window the desktop draws with the frame of a normal window: framed, of the
// kinds the program opens (no tool window or pop-up), and neither maximised nor full screen.
// A window manager may draw a maximised window with another frame (without its borders), and
// a window has no frame yet while it is hidden.
bool normallyFramed(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && w->windowHandle() && w->isVisible() && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
           !(w->windowFlags() & Qt::FramelessWindowHint) && (type == Qt::Window || type == Qt::Dialog);
}

// The screen a window is on: the one at its position when it was placed.
QRect availableArea(const QWidget* w, bool placed, QPoint at) {
    QScreen* screen = placed ? QGuiApplication::screenAt(at) : nullptr;
    if (!screen) screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A window of `size` (inside its frame) made to fit `area` with its frame: no larger than the
// area allows (not below `minimum`), and its frame moved just inside when it was placed at
// `at`, or centred when it was not. The size, and the frame's position when it has one.
std::pair<QSize, std::optional<QPoint>> fitted(const QRect& area, const QMargins& frame, QSize size, QSize minimum,
                                                std::optional<QPoint> at, bool centre) {
    const QSize room = area.size().shrunkBy(frame);
    if (size.width() > room.width() || size.height() > room.height()) size = size.boundedTo(room).expandedTo(minimum);
    const QSize outer = size.grownBy(frame);
    if (at)
        at = QPoint(std::clamp(at->x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                    std::clamp(at->y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    else if (centre)
        at = QPoint(area.left() + std::max(0, (area.width() - outer.width()) / 2), area.top() + std::max(0, (area.height() - outer.height()) / 2));
    return {size, at};
}

// The frame of a normal window as seen so far (the widest on each side): read when such a
// window is painted (the desktop has framed it by then), for the windows not shown yet and for
// the normal geometry of a maximised one. A window manager may draw a fixed-size dialog with
// less (without a handle to resize it) than a window that can be resized.
std::optional<QMargins>& seenFrame() {
    static std::optional<QMargins> frame;
    return frame;
}

const char* const kRestored = "windows_restored";

// Follows the frames the desktop draws. A window the librarian restores from maximised is fitted
// into the available area once its frame as a normal window is known (at its first painting):
// should the frame counted before have been narrower, it is not left past the screen's edge.
class FrameWatch final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType() || (e->type() != QEvent::Paint && e->type() != QEvent::WindowStateChange)) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow()) return false;
        if (e->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
            if (before & Qt::WindowMaximized && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
                w->setProperty(kRestored, true);
            return false;
        }
        if (!normallyFramed(w)) return false;
        const QMargins frame = w->windowHandle()->frameMargins();
        const QMargins seen = seenFrame().value_or(frame);
        seenFrame() = QMargins(std::max(seen.left(), frame.left()), std::max(seen.top(), frame.top()),
                               std::max(seen.right(), frame.right()), std::max(seen.bottom(), frame.bottom()));
        if (w->property(kRestored).toBool()) {
            w->setProperty(kRestored, QVariant());
            QTimer::singleShot(0, w, [w, frame] { fitRestored(w, frame); });  // not while it paints
        }
        return false;
    }

private:
    static void fitRestored(QWidget* w, const QMargins& frame) {
        if (!w->isVisible() || w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
        const QPoint framePos = w->geometry().topLeft() - QPoint(frame.left(), frame.top());
        const QRect area = availableArea(w, true, framePos);
        if (area.isEmpty() || area.contains(w->geometry().marginsAdded(frame))) return;
        const auto [size, at] = fitted(area, frame, w->size(), w->minimumSize(), framePos, false);
        w->setGeometry(QRect(*at + QPoint(frame.left(), frame.top()), size));
    }
};

const char* const kLowered = "windows_lowered";
const char* const kBeside = "windows_beside";
const char* const kLifted = "windows_lifted";

// The windows that stay on top (a counter, the overdue list), and the windows used beside them.
//
// A window that stays on top goes among the others while a modal window or a message box
// blocks it, and back on top once nothing blocks it: a window manager keeps a stay-on-top
// window above every other one, so a modal window opened after it would lie underneath, out of
// sight, while the window on top takes no input. Only the desktop's window changes; the widget
// keeps its flags, geometry and state, and is not shown again.
//
// Such windows keep their order meanwhile, the one the librarian used last on top (a window
// goes on top of the others when it is shown or activated): once the modal window is shown,
// or gone, they are raised in that order (under the modal window), not in the order their
// events came. The window that had the keyboard when the first modal window came gets it back
// once nothing blocks them, unless a window that was not blocked took it meanwhile (one opened
// after the modal window): without a window manager nothing would give it back, and a window
// manager may give it to another window.
//
// A modeless window that does not stay on top (the audio-visual counter, a hand-out register)
// comes above the stay-on-top windows shown while it has the keyboard: opened at the same
// corner as a counter, it would otherwise lie under the counter with the keyboard, and the
// next scan would go into a window out of sight. It stays on top as they do, the last of them,
// until another window of the program that is not modal takes the keyboard (a counter the
// librarian turns to, the main window) or it is hidden; then it goes among the others again
// ("lifted" below while it is on top).
// A box it raises comes above it as above the counters, and it is back on top after the box.
class OnTopWindows final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWindowType()) return false;
        auto* w = static_cast<QWindow*>(o);
        switch (e->type()) {
        case QEvent::FocusIn:
            if (usual(w) || w->type() == Qt::Tool) {
                keyboard_.removeAll(w);
                keyboard_ << w;
            }
            if (!QGuiApplication::modalWindow() && usual(w)) keyboardTo(w);
            [[fallthrough]];
        case QEvent::Show:
            if (staysOnTop(w)) {
                order_.removeAll(w);
                order_ << w;
            }
            break;
        case QEvent::Hide:
            if (w->property(kLifted).toBool()) drop(w);
            if ((!keyboard_.isEmpty() && keyboard_.last() == w) || w == givenBack_) QTimer::singleShot(0, this, &OnTopWindows::keyboardBack);
            break;
        case QEvent::WindowBlocked:
            blocked_ << w;
            if (!staysOnTop(w) || w->property(kLowered).toBool()) break;
            if (lowered_.isEmpty()) asker_ = QGuiApplication::focusWindow();
            w->setProperty(kLowered, true);
            w->setFlags(w->flags() & ~Qt::WindowStaysOnTopHint);
            lowered_ << w;
            QTimer::singleShot(0, this, &OnTopWindows::raiseUnderModal);
            break;
        case QEvent::WindowUnblocked:
            if (!w->property(kLowered).toBool()) {
                if (lowered_.isEmpty()) blocked_.removeAll(w);
                break;
            }
            w->setProperty(kLowered, QVariant());
            // A window used beside them that lost the keyboard meanwhile stays among the others.
            if (!w->property(kBeside).toBool() || w->property(kLifted).toBool()) w->setFlags(w->flags() | Qt::WindowStaysOnTopHint);
            lowered_.removeAll(w);
            if (lowered_.isEmpty()) QTimer::singleShot(0, this, &OnTopWindows::backOnTop);
            break;
        default: break;
        }
        return false;
    }

private:
    static bool usual(const QWindow* w) { return w->type() == Qt::Window || w->type() == Qt::Dialog; }

    static bool staysOnTop(const QWindow* w) {
        const Qt::WindowType type = w->type();
        return (w->flags() & Qt::WindowStaysOnTopHint || w->property(kLowered).toBool()) &&
               (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
    }

    // `w`, a usual window of the program, took the keyboard while nothing modal is open.
    void keyboardTo(QWindow* w) {
        for (const QPointer<QWindow>& other : QList(order_))
            if (other && other != w && other->property(kLifted).toBool()) drop(other);
        if (!w->property(kBeside).toBool()) return;
        if (!w->property(kLifted).toBool()) {
            // Above the shown windows that stay on top of their own; with none, nothing covers it.
            const bool onTopShown = std::any_of(order_.cbegin(), order_.cend(), [w](const QPointer<QWindow>& on) {
                return on && on != w && on->isVisible() && !on->property(kBeside).toBool();
            });
            if (!onTopShown) return;
            w->setProperty(kLifted, true);
            w->setFlags(w->flags() | Qt::WindowStaysOnTopHint);
        }
        // Without a window manager taking the keyboard raises nothing.
        w->raise();
    }

    // `w` goes among the other windows again.
    void drop(QWindow* w) {
        w->setProperty(kLifted, QVariant());
        // A blocked one has it already, and does not get it back.
        if (!w->property(kLowered).toBool()) w->setFlags(w->flags() & ~Qt::WindowStaysOnTopHint);
        order_.removeAll(w);
    }

    // Raises the shown stay-on-top windows from the lowest to the top.
    void raiseInOrder() {
        order_.removeAll(nullptr);
        for (QWindow* w : std::as_const(order_))
            if (w->isVisible()) w->raise();
    }

    // Kept in sight above the other windows of the program, in their order, under the modal
    // window that blocks them (without a window manager, raising one window puts it above a
    // window made before, so the modal window is raised after them).
    void raiseUnderModal() {
        QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || lowered_.isEmpty()) return;
        raiseInOrder();
        modal->raise();
    }

    void backOnTop() {
        if (!lowered_.isEmpty() || QGuiApplication::modalWindow()) return;
        raiseInOrder();
        // The keyboard goes back where it was.
        QWindow* now = QGuiApplication::focusWindow();
        const bool lost = !now || !now->isVisible() || (now != asker_ && blocked_.contains(now));
        if (asker_ && asker_->isVisible() && lost) asker_->requestActivate();
        asker_ = nullptr;
        blocked_.clear();
    }

    // The window with the keyboard went (a box answered, a progress at the end of its run):
    // without a window manager the keyboard would go to no window, and a window manager may
    // give it to another window than the one the librarian used. Unless a window of the
    // program holds it meanwhile (one opened since, or one the window manager gave it to), it
    // goes back to the window that had it before: the last one still shown that takes input.
    void keyboardBack() {
        keyboard_.removeAll(nullptr);
        QWindow* now = QGuiApplication::focusWindow();
        if (now && now->isVisible()) return;
        QWindow* modal = QGuiApplication::modalWindow();
        for (auto it = keyboard_.crbegin(); it != keyboard_.crend(); ++it) {
            QWindow* w = *it;
            if (!w->isVisible() || (modal && w != modal)) continue;
            givenBack_ = w;
            w->requestActivate();
            return;
        }
    }

    QList<QPointer<QWindow>> order_;    // the stay-on-top windows (a lifted one too), the top one last
    QList<QPointer<QWindow>> lowered_;  // those among the others for a modal window
    QList<QPointer<QWindow>> blocked_;  // every window blocked meanwhile
    QPointer<QWindow> asker_;           // the window with the keyboard when they were lowered
    QList<QPointer<QWindow>> keyboard_; // the windows in the order they took the keyboard, the last one last
    QPointer<QWindow> givenBack_;       // the one the keyboard was last given back to
};

void watchFrames() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(new FrameWatch(app));
        app->installEventFilter(new OnTopWindows(app));
    }
}
Q_COREAPP_STARTUP_FUNCTION(watchFrames)

// The frame the desktop draws around `w` as a normal window: its own when it is shown so,
// otherwise the one seen on normal windows (or, before any was painted, that of another shown
// window of the program).
QMargins frameOf(QWidget* w) {
    if (normallyFramed(w)) return w->windowHandle()->frameMargins();
    if (seenFrame()) return *seenFrame();
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != w && normallyFramed(other)) return other->windowHandle()->frameMargins();
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && other->windowHandle()) return other->windowHandle()->frameMargins();
    return {};
}

}  // namespace

std::shared_ptr<ModalRunner> modalRunner(std::function<void(QDialog*)> run) {
    return std::make_shared<FunctionRunner>(std::move(run));
}

bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close: return true;
    default: return false;
    }
}

void keepInside(QWidget* w) {
    if (w->isFullScreen() || !w->isWindow()) return;
    const bool placed = w->testAttribute(Qt::WA_Moved);
    const QMargins frame = frameOf(w);
    if (!w->isMaximized()) {
        const QRect area = availableArea(w, placed, w->pos());
        if (area.isEmpty()) return;
        // A window never given a size takes its layout's size when first shown; one the caller
        // did not place is centred by Qt inside the screen.
        const QSize size = w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint().expandedTo(w->minimumSizeHint());
        const auto [fit, at] = fitted(area, frame, size, w->minimumSize(), placed ? std::optional(w->pos()) : std::nullopt, false);
        if (fit != size) w->resize(fit);
        if (at && *at != w->pos()) w->move(*at);
        return;
    }
    // A maximised window goes back to its normal geometry when the librarian restores it: that
    // one fits too, frame included (centred unless it was placed). It is taken when the window
    // turns maximised, so it is set before the window is shown.
    if (w->isVisible()) return;
    const QRect normal = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    const QPoint framePos = normal.topLeft() - QPoint(frame.left(), frame.top());
    const QRect area = availableArea(w, placed, framePos);
    if (area.isEmpty()) return;
    const auto [fit, at] = fitted(area, frame, normal.size(), w->minimumSize(), placed ? std::optional(framePos) : std::nullopt, true);
    const QRect geometry(*at + QPoint(frame.left(), frame.top()), fit);
    w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
    w->setGeometry(geometry);
    // A hidden widget keeps its geometry to itself until it is shown; the desktop's window,
    // made when the window first turned maximised, takes it now as its normal geometry.
    if (QWindow* handle = w->windowHandle()) handle->setGeometry(geometry);
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

QRect fillingGeometry(const QRect& area, const QMargins& frame) {
    const QRect inside = area.marginsRemoved(frame);
    return inside.isValid() ? inside : QRect(area.topLeft(), QSize(0, 0));
}

void fillScreen(QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The normal geometry is taken when the window turns maximised: set it first.
    if (w->isMaximized() && !w->isVisible()) w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
    w->setGeometry(fillingGeometry(screen->availableGeometry(), frameOf(w)));
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

int execModal(QDialog* w) {
    keepInside(w);
    // Kept for the whole run: the runner may register another one meanwhile.
    if (const std::shared_ptr<ModalRunner> runner = registry::shared<ModalRunner>()) {
        // Modal as exec() makes it: the other windows are blocked while the runner acts.
        const bool wasModal = w->testAttribute(Qt::WA_ShowModal);
        w->setAttribute(Qt::WA_ShowModal, true);
        w->setResult(QDialog::Rejected);
        w->show();
        runner->run(w);
        const int result = w->result();
        if (w->isVisible()) w->hide();
        w->setAttribute(Qt::WA_ShowModal, wasModal);
        return result;
    }
    return w->exec();
}

void showOverModal(QWidget* w) {
    if (!w->parentWidget()) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == w) modal = nullptr;
        w->winId();  // the desktop's window, which takes the transient parent
        if (QWindow* handle = w->windowHandle()) handle->setTransientParent(modal ? modal->window()->windowHandle() : nullptr);
    }
    w->show();
}

void showModeless(QWidget* w) {
    keepInside(w);
    // The desktop's window, which is told whether the window is used beside those on top.
    w->winId();
    if (QWindow* handle = w->windowHandle()) handle->setProperty(kBeside, !(w->windowFlags() & Qt::WindowStaysOnTopHint));
    w->show();
    w->raise();
    w->activateWindow();
}

namespace detail {

QWidget* find(std::type_index type) {
    for (const Kept& k : kept())
        if (k.type == type && k.window) return k.window;
    return nullptr;
}

void keep(std::type_index type, QWidget* w) { kept().push_back({type, w}); }

}  // namespace detail

void destroyAll() {
    while (!kept().isEmpty()) {
        Kept k = kept().takeLast();
        delete k.window.data();
    }
}

QList<QWidget*> all() {
    QList<QWidget*> out;
    for (const Kept& k : kept())
        if (k.window) out << k.window;
    return out;
}

void present(QWidget* w, bool created, OpenOptions o, const std::function<void()>& prepare) {
    if (created && o.skin) app::skin().addForm(w);
    if (prepare) prepare();
    if (o.place == Place::Corner && corner()) w->move(corner()());
    else if (o.place == Place::ScreenOrigin) w->move(0, 0);
    else if (o.place == Place::FillScreen) fillScreen(w);
    auto* d = qobject_cast<QDialog*>(w);
    if (o.show == Show::Modal && d) execModal(d);
    else showModeless(w);
}

void setCornerProvider(std::function<QPoint()> f) { corner() = std::move(f); }

}  // namespace windows
