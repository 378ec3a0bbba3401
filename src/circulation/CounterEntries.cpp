#include "circulation/CounterEntries.h"

#include "circulation/windows/booklendDlg.h"
#include "circulation/windows/readerCzDlg.h"
#include "circulation/windows/readerczManDlg.h"
#include "circulation/windows/showydDlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"

namespace circulation {

void registerCounterEntries() {
    // The counter windows open modeless at the corner of the main window's picture.
    entries::add(QStringLiteral("actBookLend"), [] {
        windows::open<TfrmbookLend>({windows::Show::Modeless, windows::Place::Corner});
    });
    entries::add(QStringLiteral("actShowYd"), [] { windows::open<TfrmShowYd>(); });
    entries::add(QStringLiteral("actReaderCz"), [] { windows::open<TfrmReaderCz>(); });
    entries::add(QStringLiteral("actReaderCzMan"), [] {
        windows::open<TfrmReaderCzMan>({}, [](TfrmReaderCzMan* w) { w->setManagement(true); });
    });
    entries::add(QStringLiteral("actReaderCzFind"), [] {
        windows::open<TfrmReaderCzMan>({}, [](TfrmReaderCzMan* w) { w->setManagement(false); });
    });
}

}  // namespace circulation
