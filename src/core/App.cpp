#include "core/App.h"

#include <map>
#include <memory>

#include "core/Session.h"
#include "core/Settings.h"

namespace app {

namespace {

struct State {
    Settings settings;
    Session session;
    std::map<std::type_index, std::shared_ptr<void>> objects;
};

std::unique_ptr<State>& state() {
    static std::unique_ptr<State> s;
    if (!s) s = std::make_unique<State>();
    return s;
}

}  // namespace

Settings& settings() { return state()->settings; }
Session& session() { return state()->session; }

void reset() {
    // The run's objects go first, the newest first: they may still read the settings.
    if (auto& s = state()) s->objects.clear();
    state() = std::make_unique<State>();
}

std::shared_ptr<void>& detail::runObject(std::type_index type) { return state()->objects[type]; }

}  // namespace app
