#include "shell/dmdal.h"

#include <QComboBox>
#include <QSignalBlocker>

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
    // The box keeps the text it shows (a bound field's stored value): filling the list
    // neither picks its first entry nor tells the box's followers of a change.
    const QStringList values = dictionarystore::values(ADOConnection1, dictionary);
    const QString shown = combo->currentText();
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(values);
    if (combo->isEditable()) combo->setEditText(shown);
    else combo->setCurrentIndex(combo->findText(shown));
}
