#include "shell/dmdal.h"

#include "shell/Messages.h"

Tdm* dm = nullptr;

Tdm::Tdm(QObject* parent) : DataModule(parent) { DataModuleCreate(); }

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

void Tdm::DataModuleCreate() {
    for (const QString& error : open()) msg::error(error);
}
