#include "shell/dmdal.h"

#include "shell/Messages.h"
#include "shell/UpgradeProgress.h"

Tdm* dm = nullptr;

Tdm::Tdm(QObject* parent) : DataModule(parent) { DataModuleCreate(); }

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

void Tdm::DataModuleCreate() {
    QStringList errors;
    {
        // An upgrade of the database file shows its window while it runs.
        UpgradeProgress progress;
        upgradeProgress = std::ref(progress);
        errors = open();
        upgradeProgress = {};
    }
    for (const QString& error : errors) msg::error(error);
}
