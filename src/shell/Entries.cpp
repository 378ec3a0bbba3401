#include "shell/Entries.h"

#include <QWidget>

#include "core/App.h"
#include "core/Registry.h"
#include "shell/SkinEngine.h"
#include "shell/Windows.h"

namespace entries {

namespace {
// The opener of `name` in the table registered last that has it.
Opener find(const QString& name) {
    const std::vector<Table*> tables = registry::all<Table>();
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        if (Opener o = (*t)->opener(name)) return o;
    return {};
}
}  // namespace

bool has(const QString& name) { return bool(find(name)); }

bool open(const QString& name) {
    const Opener f = find(name);  // an opener may register others meanwhile
    if (!f) return false;
    f();
    return true;
}

void createStartupWindows() {
    std::map<StartupSlot, std::function<void()>> inOrder;
    for (const Table* t : registry::all<Table>())
        for (const auto& [slot, create] : t->startupWindows())
            if (create) inOrder[slot] = create;
    const QList<QWidget*> before = windows::all();
    for (const auto& [slot, create] : inOrder) create();
    // Every window created here takes the skin of the run.
    for (QWidget* w : windows::all())
        if (!before.contains(w)) app::skin().addForm(w);
}

}  // namespace entries
