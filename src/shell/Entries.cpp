#include "shell/Entries.h"

#include <QWidget>

#include "core/App.h"
#include "shell/SkinEngine.h"
#include "shell/Windows.h"

#include <QHash>
#include <map>

namespace entries {

namespace {
QHash<QString, Opener>& openers() {
    static QHash<QString, Opener> h;
    return h;
}
}  // namespace

void add(const QString& name, Opener open) { openers().insert(name, std::move(open)); }

bool has(const QString& name) { return openers().contains(name); }

bool open(const QString& name) {
    const auto it = openers().constFind(name);
    if (it == openers().constEnd() || !*it) return false;
    const Opener f = *it;  // an opener may register others meanwhile
    f();
    return true;
}

namespace {
std::map<StartupSlot, std::function<void()>>& startup() {
    static std::map<StartupSlot, std::function<void()>> m;
    return m;
}
}  // namespace

void addStartupWindow(StartupSlot slot, std::function<void()> create) { startup()[slot] = std::move(create); }

void createStartupWindows() {
    const QList<QWidget*> before = windows::all();
    for (const auto& [slot, create] : startup())
        if (create) create();
    // Every window created here takes the skin of the run.
    for (QWidget* w : windows::all())
        if (!before.contains(w)) app::skin().addForm(w);
}

}  // namespace entries
