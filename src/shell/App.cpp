/*
 * Keeps the run-wide settings, session and skin engine together in one State, created at the first
 * access; reset() replaces the whole State at once.
 */
#include "shell/App.h"

#include <memory>

#include "shell/Session.h"
#include "shell/Settings.h"
#include "shell/SkinEngine.h"

namespace app {

namespace {

struct State {
    Settings settings;
    Session session;
    SkinEngine skin;
};

std::unique_ptr<State>& state() {
    static std::unique_ptr<State> s;
    if (!s) s = std::make_unique<State>();
    return s;
}

}  // namespace

Settings& settings() { return state()->settings; }
Session& session() { return state()->session; }
SkinEngine& skin() { return state()->skin; }

// References returned before a reset refer to the State that was destroyed.
void reset() { state() = std::make_unique<State>(); }

}  // namespace app
