#pragma once
// The file dialogs of the exchange windows: Qt's own dialog (it speaks the program's language),
// named as the window's component, run through the one modal helper so tests can answer it.

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "shell/Windows.h"

namespace filechoice {

// Runs `dlg` under the name `name`: the file chosen, or an empty text when it is cancelled.
inline QString run(QFileDialog& dlg, const char* name) {
    dlg.setObjectName(QLatin1String(name));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (windows::execModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

// An existing file to read.
inline QString toOpen(QWidget* parent, const char* name, const QStringList& filters) {
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    return run(dlg, name);
}

// A file to write: replaced without a question; `suffix` is added to a name without one.
inline QString toSave(QWidget* parent, const char* name, const QString& filter, const QString& suffix) {
    QFileDialog dlg(parent);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(filter);
    dlg.setDefaultSuffix(suffix);
    return run(dlg, name);
}

}  // namespace filechoice
