#include "shell/Windows.h"

#include <QHash>
#include <QPointer>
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

}  // namespace

std::shared_ptr<ModalRunner> modalRunner(std::function<void(QDialog*)> run) {
    return std::make_shared<FunctionRunner>(std::move(run));
}

int execModal(QDialog* w) {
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
    auto* d = qobject_cast<QDialog*>(w);
    if (o.show == Show::Modal && d) execModal(d);
    else showModeless(w);
}

void setCornerProvider(std::function<QPoint()> f) { corner() = std::move(f); }

}  // namespace windows
