#include "shell/dmdal.h"

#include "shell/DlgKit.h"
#include "shell/Messages.h"

Tdm* dm = nullptr;

Tdm::Tdm(QObject* parent) : DataModule(parent) { DataModuleCreate(); }

Tdm::~Tdm() {
    if (dm == this) dm = nullptr;
}

void Tdm::DataModuleCreate() {
    for (const QString& error : open()) msg::error(error);
}

void Tdm::FillComboFromDictionary(QComboBox* combo, const QString& dictionary) {
    dlgkit::fillFromDictionary(combo, ADOConnection1, dictionary);
}
