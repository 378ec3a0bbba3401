/*
 * Lets the librarian choose among lookup records through the shared TfrmSelWebBook picker.
 * SearchProgress keeps at most one progress window, deleting the previous one whenever another is
 * opened.
 */
#include "exchange/windows/LookupWindows.h"

#include "catalogue/windows/DaoChuDlg.h"
#include "exchange/windows/selwebbookDlg.h"
#include "shell/Windows.h"

namespace lookupwindows {

int chooseRecord(const lookup::Records& records) {
    auto* picker = windows::instance<TfrmSelWebBook>();
    picker->clear();
    for (const lookup::Record& r : records) {
        const QStringList shown = lookup::pickerRow(r);
        picker->addItem(shown.value(0), shown.mid(1));
    }
    // A single record is selected without showing the picker, and no records give -1; otherwise
    // the picker's Ok decides.
    if (picker->count() == 1) {
        picker->select(0);
        return 0;
    }
    if (picker->count() == 0) return -1;
    windows::open<TfrmSelWebBook>();
    return picker->Ok ? picker->selectedIndex() : -1;
}

void SearchProgress::open(TfrmDaoChu* window) {
    close();
    window_ = window;
}

void SearchProgress::open(const QString& text) {
    auto* w = new TfrmDaoChu;
    w->start(text, 100);
    open(w);
}

void SearchProgress::step(int percent, const QString& text) {
    if (!window_) return;
    if (!text.isEmpty()) window_->setText(text);
    window_->setPosition(percent);
}

void SearchProgress::close() {
    // The QPointer is null once the window is gone, so a second close deletes nothing.
    delete window_;
    window_.clear();
}

}  // namespace lookupwindows
