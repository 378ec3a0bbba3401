#pragma once
// Opening windows: modal windows run through one helper, so that tests can drive a modal
// window without blocking; windows that live for the whole run are created once on first use.

#include <QDialog>
#include <functional>

class QWidget;

namespace windows {

// Runs `w` modally and returns its result (QDialog::Accepted / Rejected).
int execModal(QDialog* w);
// Shows `w` without blocking and raises it.
void showModeless(QWidget* w);

// In tests: called in place of the event loop of a modal window. It gets the window, already
// shown, may act on it (and accept or reject it) and returns; execModal then returns the
// window's result. An empty runner restores real modal loops. Returns the previous runner.
using ModalRunner = std::function<void(QDialog*)>;
ModalRunner setModalRunner(ModalRunner r);

// Creates a window of type W into `slot` on first use (owned by the application) and
// returns it; later calls return the same window with its state.
template <typename W, typename... Args>
W* ensure(W*& slot, Args&&... args) {
    if (!slot) slot = new W(std::forward<Args>(args)...);
    return slot;
}

}  // namespace windows
