#include "shell/Windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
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

// The window frame the desktop draws around a top-level window: read from the window when it
// has been shown, otherwise from another shown window of the program.
QMargins frameOf(QWidget* w) {
    if (w->windowHandle() && w->isVisible()) return w->windowHandle()->frameMargins();
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && other->windowHandle()) return other->windowHandle()->frameMargins();
    return {};
}

}  // namespace

std::shared_ptr<ModalRunner> modalRunner(std::function<void(QDialog*)> run) {
    return std::make_shared<FunctionRunner>(std::move(run));
}

void keepInside(QWidget* w) {
    if (w->isMaximized() || w->isFullScreen() || !w->isWindow()) return;
    const bool placed = w->testAttribute(Qt::WA_Moved);
    QScreen* screen = placed ? QGuiApplication::screenAt(w->pos()) : nullptr;
    if (!screen) screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(w);
    const QSize room = area.size().shrunkBy(frame);
    // A window never given a size takes its layout's size when first shown.
    QSize size = w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint().expandedTo(w->minimumSizeHint());
    if (size.width() > room.width() || size.height() > room.height()) {
        size = size.boundedTo(room).expandedTo(w->minimumSize());
        w->resize(size);
    }
    // A window the caller did not place is centred by Qt inside the screen.
    if (!placed) return;
    const QSize outer = size.grownBy(frame);
    const int x = std::clamp(w->x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(w->y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != w->pos()) w->move(x, y);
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
        w->setResult(QDialog::Rejected);
        w->show();
        runner->run(w);
        const int result = w->result();
        if (w->isVisible()) w->hide();
        return result;
    }
    return w->exec();
}

void showModeless(QWidget* w) {
    keepInside(w);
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
