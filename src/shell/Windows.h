#pragma once
// Opening windows. Modal windows run through one helper, so that tests can drive a modal
// window without blocking. A window that lives for the whole run is created once, on first
// use or at start-up, kept by type here and freed at the end of the run; its state (what the
// librarian typed, a picker's result) stays between openings.

#include <QDialog>
#include <QEvent>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <typeindex>

class QWidget;

namespace windows {

// Runs `w` modally and returns its result (QDialog::Accepted / Rejected).
int execModal(QDialog* w);
// Shows `w` without blocking and raises it.
void showModeless(QWidget* w);
// Shows a window that takes clicks and keys while a modal window is open (a progress window
// that a click stops): a window without a parent would be blocked by the modal window, so it
// is shown as a transient window of the modal window on top, above that one on the desktop.
void showOverModal(QWidget* w);
// True for the events of the librarian's input a busy window holds back: mouse buttons, keys,
// shortcuts, the wheel, context menus and a close.
bool isInputEvent(QEvent::Type type);
// Keeps a top-level window usable on its screen: a window larger than the screen's available
// area is made as small as the area allows (not below its minimum size); a window that was
// placed keeps its position when it fits and is otherwise moved just inside the area. A window
// maximised before it is shown gets such a normal geometry (centred unless placed), the one it
// takes when the librarian restores it. The frame counted is the one the desktop draws around
// a normal window, as seen on painted ones (a maximised window may be drawn with less).
// execModal and showModeless do this before they show a window. Besides, any window of the
// program restored from maximised is fitted into the area once the desktop has framed it.
void keepInside(QWidget* w);
// The geometry (inside the frame) of a window whose frame `frame` fills `area`.
QRect fillingGeometry(const QRect& area, const QMargins& frame);
// Makes a top-level window fill its screen: maximised, and, should the window manager not
// maximise it, sized so that its frame, title bar included, fills the available area.
void fillScreen(QWidget* w);

// In tests: runs in place of the event loop of a modal window. It gets the window, already
// shown, may act on it (and accept or reject it) and returns; execModal then returns the
// window's result. A test registers one for its own time (registry::Scoped<ModalRunner>, or
// registry::set to change it half-way); with none registered modal windows run their loops.
//
//   registry::Scoped<windows::ModalRunner> modal(windows::modalRunner([](QDialog* d) { d->accept(); }));
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual void run(QDialog* w) = 0;
};
// A runner made of a function.
std::shared_ptr<ModalRunner> modalRunner(std::function<void(QDialog*)> run);

namespace detail {
QWidget* find(std::type_index type);
void keep(std::type_index type, QWidget* w);
}  // namespace detail

// The run's window of type W, created on first use.
template <typename W>
W* instance() {
    if (QWidget* w = detail::find(typeid(W))) return static_cast<W*>(w);
    W* w = new W();
    detail::keep(typeid(W), w);
    return w;
}
// The run's window of type W, or nullptr when it was not created yet.
template <typename W>
W* existing() {
    return static_cast<W*>(detail::find(typeid(W)));
}
// Frees the run's windows, the last created first (end of the run; tests).
void destroyAll();
// The run's windows in the order they were created.
QList<QWidget*> all();

enum class Show { Modal, Modeless };
enum class Place {
    Default,
    Corner,        // the top-left corner of the main window's background picture
    ScreenOrigin,  // the top-left corner of the screen
    FillScreen,    // the whole available area of the screen (fillScreen)
};
struct OpenOptions {
    Show show = Show::Modal;
    Place place = Place::Default;
    bool skin = true;  // hand a window to the skin engine when it is created
};

// Shows a window: a new one is handed to the skin engine, `prepare` sets it up, then it is
// placed and shown modal or modeless.
void present(QWidget* w, bool created, OpenOptions o, const std::function<void()>& prepare = {});

// Opens the run's window of type W (created on first use) through present().
template <typename W>
W* open(OpenOptions o = {}, const std::function<void(W*)>& prepare = {}) {
    const bool created = !existing<W>();
    W* w = instance<W>();
    present(w, created, o, prepare ? std::function<void()>([&] { prepare(w); }) : std::function<void()>());
    return w;
}

// Where Place::Corner puts a window; the main window provides it.
void setCornerProvider(std::function<QPoint()> corner);

}  // namespace windows
