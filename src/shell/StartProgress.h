#pragma once
// The window of the start's work on the database, before the login window: titled for what it
// does, an upgrade of the file to this version (its steps heard by upgrade()) or the upkeep of
// the derived data with nothing upgraded (the substring indexes caught up or made anew, the kept
// figures counted anew: upkeep()). A WaitWindow: shown once the work has run a moment, painted
// until it ends, never closed meanwhile. Handed to the data module as its two progresses:
//
//     StartProgress progress;
//     upgradeProgress = [&](const QString& step) { progress.upgrade(step); };
//     upkeepProgress = [&](const QString& step) { progress.upkeep(step); };

#include <QString>

#include "shell/WaitWindow.h"

class StartProgress {
public:
    StartProgress();

    // A new step's name, or an empty text while the step goes on.
    void upgrade(const QString& step);
    void upkeep(const QString& step);
    bool isShown() const { return window_.isShown(); }

    // How long the work runs before the window shows.
    static constexpr int kDelayMs = WaitWindow::kDelayMs;

private:
    WaitWindow window_;
};
