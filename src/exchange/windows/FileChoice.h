#pragma once
// The file dialogs of the exchange windows: Qt's own dialog (it speaks the program's language),
// named as the window's component, run through the one modal helper so tests can answer it.

#include <QFileDialog>
#include <QPointer>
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

inline void setUpToOpen(QFileDialog& dlg, const QStringList& filters) {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
}

// An existing file to read.
inline QString toOpen(QWidget* parent, const char* name, const QStringList& filters) {
    QFileDialog dlg(parent);
    setUpToOpen(dlg, filters);
    return run(dlg, name);
}

// The dialog of an existing file to read, made at the first choice and kept by its window
// from one choice to the next. A file dialog's end waits for the thread that reads its folder
// (a tenth of a second and more on a busy machine, seconds in a large folder): a window whose
// step starts once the file is chosen would stand still then, before its progress shows.
class KeptToOpen {
public:
    KeptToOpen(const char* name, const QStringList& filters) : name_(name), filters_(filters) {}
    // The file chosen, or an empty text when the dialog is cancelled.
    QString choose(QWidget* window) {
        if (!dlg_) {
            dlg_ = new QFileDialog(window);
            setUpToOpen(*dlg_, filters_);
        }
        return run(*dlg_, name_);
    }

private:
    const char* name_;
    QStringList filters_;
    QPointer<QFileDialog> dlg_;  // a child of the window
};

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
