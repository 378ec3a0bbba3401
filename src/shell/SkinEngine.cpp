/*
 * Keeps held windows in the current skin. Activating reads the skin file into a sheet. Every held
 * window is then marked and given that sheet, or is cleared when the engine is inactive. Windows
 * are held through QPointer, so destroyed ones are skipped.
 */
#include "shell/SkinEngine.h"

#include "core/App.h"
#include "core/AppPaths.h"

#include <QFile>
#include <QStyle>
#include <QWidget>

SkinEngine::SkinEngine(QObject* parent) : QObject(parent) {}

void SkinEngine::setSkinFile(const QString& path) {
    file_ = path;
    // A new file takes effect at once only while active. Otherwise it is read at the next
    // activation.
    if (active_) setActive(true);
}

bool SkinEngine::keepsOwnLook(const QWidget* w) { return w->property("Tag").toInt() == 9999; }

void SkinEngine::setActive(bool on) {
    active_ = on;
    sheet_.clear();
    if (on) {
        QFile f(file_);
        // If the file cannot be opened, the sheet stays empty and windows show no skin, with no
        // error given.
        if (f.open(QIODevice::ReadOnly)) sheet_ = QString::fromUtf8(f.readAll());
    }
    for (const auto& w : forms_)
        if (w) apply(w);
}

void SkinEngine::addForm(QWidget* w) {
    if (!w || holds(w)) return;
    forms_.append(w);
    apply(w);
}

bool SkinEngine::holds(const QWidget* w) const {
    for (const auto& f : forms_)
        if (f == w) return true;
    return false;
}

namespace {
void mark(QWidget* w, bool on) {
    if (SkinEngine::keepsOwnLook(w)) return;  // it and everything on it keep their look
    w->setProperty(SkinEngine::property(), on ? QStringLiteral("on") : QString());
    for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) mark(c, on);
}
}  // namespace

void SkinEngine::apply(QWidget* w) const {
    if (keepsOwnLook(w)) return;
    mark(w, active_);
    w->setStyleSheet(active_ ? sheet_ : QString());
    // Unpolish and polish make the style look again at the changed skin property, which the
    // sheet's selectors test.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

QString SkinEngine::skinPath(const QString& name) {
    // "无", an empty name and a name that fails the file name check all give an empty path, meaning
    // no skin.
    if (name.isEmpty() || name == QStringLiteral("无") || !paths::isSafeFileName(name)) return {};
    return paths::file(QStringLiteral("skin/") + name);
}

SkinEngine& app::skin() { return app::runObject<SkinEngine>(); }
