#pragma once
// What the application holds for the whole run besides its windows: the settings and the
// operator's session (with the connection the windows use). The program creates them before
// the data module; every window reaches them through these accessors, never through another
// window. Objects of the higher libraries that belong to one run (the skin engine) are kept
// here too, by type, and end with the run.

#include <memory>
#include <typeindex>

class Settings;
struct Session;

namespace app {

Settings& settings();
Session& session();

// Starts a fresh run's state (the program once; tests for each temporary program folder).
void reset();

namespace detail {
std::shared_ptr<void>& runObject(std::type_index type);
}  // namespace detail

// The run's object of type T, made on first use and dropped by reset().
template <typename T>
T& runObject() {
    std::shared_ptr<void>& o = detail::runObject(typeid(T));
    if (!o) o = std::make_shared<T>();
    return *static_cast<T*>(o.get());
}

}  // namespace app
