/*
 * Fills the shared picker window with one item per record and opens it only when there is a choice
 * to make.
 */
#include "exchange/windows/RecordPicker.h"

#include "exchange/windows/selwebbookDlg.h"
#include "shell/Windows.h"

namespace lookupwindows {

int chooseRecord(const lookup::Records& records) {
    auto* picker = windows::instance<TfrmSelWebBook>();
    picker->clear();
    for (const lookup::Record& r : records) {
        const QStringList shown = lookup::pickerRow(r);
        // The first entry of pickerRow's list is the item's text; the rest go along with it.
        picker->addItem(shown.value(0), shown.mid(1));
    }
    // With exactly one record, it is selected and returned without opening the window.
    if (picker->count() == 1) {
        picker->select(0);
        return 0;
    }
    if (picker->count() == 0) return -1;
    windows::open<TfrmSelWebBook>();
    // An unconfirmed picker gives -1.
    return picker->Ok ? picker->selectedIndex() : -1;
}

}  // namespace lookupwindows
