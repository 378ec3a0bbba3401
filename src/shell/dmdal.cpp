#include "shell/dmdal.h"

#include "shell/Messages.h"
#include "shell/StartProgress.h"

Tdm* dm = nullptr;

Tdm::Tdm(QObject* parent) : DataModule(parent) { DataModuleCreate(); }

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

void Tdm::DataModuleCreate() {
    QStringList errors;
    {
        // An upgrade of the database file, or the upkeep of its derived data, shows its window
        // while it runs.
        StartProgress progress;
        upgradeProgress = [&progress](const QString& step) { progress.upgrade(step); };
        upkeepProgress = [&progress](const QString& step) { progress.upkeep(step); };
        errors = open();
        upgradeProgress = {};
        upkeepProgress = {};
    }
    for (const QString& error : errors) msg::error(error);
}
