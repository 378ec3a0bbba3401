#pragma once
// What the application holds for the whole run besides its windows: the settings, the
// operator's session and the skin engine. The program creates them before the data module;
// every window reaches them through these accessors, never through another window.

class Settings;
class SkinEngine;
struct Session;

namespace app {

Settings& settings();
Session& session();
// The skin engine every window is handed to when it is first opened.
SkinEngine& skin();

// Starts a fresh run's state (the program once; tests for each temporary program folder).
void reset();

}  // namespace app
