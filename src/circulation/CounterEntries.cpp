/*
 * Registers the counter's main-window entries. A table maps each action name to a callback that
 * opens its window, and the filled table goes into the typed registry as an entries::Table. Only
 * the lending window passes explicit options; the others take the defaults.
 */
#include "circulation/CounterEntries.h"

#include "circulation/windows/booklendDlg.h"
#include "circulation/windows/readerCzDlg.h"
#include "circulation/windows/readerczManDlg.h"
#include "circulation/windows/showydDlg.h"
#include "core/Registry.h"
#include "shell/Entries.h"
#include "shell/Windows.h"

namespace circulation {

void registerCounterEntries() {
    auto table = std::make_shared<entries::Table>();
    // The counter windows open modeless at the corner of the main window's picture.
    table->add(QStringLiteral("actBookLend"), [] {
        windows::open<TfrmbookLend>({windows::Show::Modeless, windows::Place::Corner});
    });
    table->add(QStringLiteral("actShowYd"), [] { windows::open<TfrmShowYd>(); });
    table->add(QStringLiteral("actReaderCz"), [] { windows::open<TfrmReaderCz>(); });
    // This entry and actReaderCzFind both open TfrmReaderCzMan. Their setup callbacks differ only
    // in passing true or false to setManagement.
    table->add(QStringLiteral("actReaderCzMan"), [] {
        windows::open<TfrmReaderCzMan>({}, [](TfrmReaderCzMan* w) { w->setManagement(true); });
    });
    table->add(QStringLiteral("actReaderCzFind"), [] {
        windows::open<TfrmReaderCzMan>({}, [](TfrmReaderCzMan* w) { w->setManagement(false); });
    });
    registry::add<entries::Table>(table);
}

}  // namespace circulation
