/*
 * A wait window that appears only once work has lasted kDelayMs. step() is called by the work
 * itself; past the delay it builds the window, updates its text and runs the event loop without
 * user input, at most every 40 ms for plain ticks. paintByEventLoop instead lets a single-shot
 * timer show the window when the loop next runs. The window owns its label and bar; the WaitWindow
 * deletes the window.
 */
#include "shell/WaitWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Closes neither by its title bar nor by Esc.
class UnclosableWindow : public QDialog {
public:
    explicit UnclosableWindow(QWidget* over) : QDialog(over, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

}  // namespace

WaitWindow::WaitWindow(const QString& title, const QString& text, QWidget* over, const QString& objectName)
    : title_(title), text_(text), objectName_(objectName), over_(over) {
    clock_.start();
    due_.setSingleShot(true);
    QObject::connect(&due_, &QTimer::timeout, [this] { show(); });
}

// A window never shown leaves window_ null, and deleting null does nothing.
WaitWindow::~WaitWindow() { delete window_.data(); }

QString WaitWindow::label() const { return step_.isEmpty() ? text_ : text_ + QLatin1Char('\n') + step_; }

void WaitWindow::setWork(const QString& title, const QString& text) {
    title_ = title;
    text_ = text;
    if (!window_) return;
    window_->setWindowTitle(title_);
    label_->setText(label());
}

void WaitWindow::show() {
    // Without a QApplication no widgets can be made, so nothing is shown.
    if (window_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    window_ = new UnclosableWindow(over_);
    window_->setObjectName(objectName_);
    window_->setWindowTitle(title_);
    auto* layout = new QVBoxLayout(window_);
    label_ = new QLabel(label(), window_);
    label_->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label_);
    auto* bar = new QProgressBar(window_);
    bar->setRange(0, 0);  // running: the steps' lengths are not known
    layout->addWidget(bar);
    window_->setMinimumWidth(420);
    window_->show();
}

// The timer counts from construction: with 120 ms gone of a 300 ms delay it waits 180 ms; past the
// delay it fires on the loop's next turn.
void WaitWindow::paintByEventLoop() { due_.start(std::max<qint64>(0, kDelayMs - clock_.elapsed())); }

void WaitWindow::step(const QString& name) {
    if (!name.isEmpty()) step_ = name;
    const qint64 now = clock_.elapsed();
    if (now < kDelayMs) return;
    if (!window_) {
        show();
        // show() leaves no window outside a QApplication; then nothing is painted.
        if (!window_) return;
    } else if (!name.isEmpty()) {
        label_->setText(label());
    } else if (now - lastPaint_ < 40) {
        return;
    }
    lastPaint_ = now;
    // Paints the window and moves its bar; clicks and keys wait until the work has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
