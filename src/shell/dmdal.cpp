#include "shell/dmdal.h"

#include <QComboBox>

#include "core/storage/DictionaryStore.h"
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
    combo->clear();
    combo->addItems(dictionarystore::values(ADOConnection1, dictionary));
}
