/*
 * Registers the exchange look-ups for the book entry window and four main-window actions by name.
 * The three import actions open their windows maximised, adding the maximised flag to whatever
 * state the window already has; the export action opens its window without changing its state.
 */
#include "exchange/ExchangeEntries.h"

#include <memory>

#include "core/Registry.h"
#include "exchange/windows/BookEntryLookups.h"
#include "exchange/windows/DrMarcdlg.h"
#include "exchange/windows/daochuMarcDlg.h"
#include "exchange/windows/drDlg.h"
#include "exchange/windows/drmarcQkDlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"

namespace exchange {

void registerEntries() {
    registry::add<booklookup::Handlers>(std::make_shared<ExchangeLookups>());
    // 导入Excel数据, 导入Marc_图书数据, 导入Marc_期刊数据: maximised, modal; 导出数据到Marc: a
    // fixed dialog.
    entries::add(QStringLiteral("actDr"), [] {
        // OR-ing keeps any other state flag the window already carries.
        windows::open<TfrmDr>({}, [](TfrmDr* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    entries::add(QStringLiteral("actDrMarc"), [] {
        windows::open<TfrmDrMarc>({}, [](TfrmDrMarc* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    entries::add(QStringLiteral("actDrMarcQk"), [] {
        windows::open<TfrmDrMarcQk>({}, [](TfrmDrMarcQk* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    entries::add(QStringLiteral("actDaochuMarc"), [] { windows::open<TfrmDaochuMarc>(); });
}

}  // namespace exchange
