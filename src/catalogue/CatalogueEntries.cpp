#include "catalogue/CatalogueEntries.h"

#include "catalogue/AddBookTypeDlg.h"
#include "catalogue/AddCbsDlg.h"
#include "catalogue/SelBookDlg.h"
#include "catalogue/SelBookLdDlg.h"
#include "catalogue/ShowPicDlg.h"
#include "catalogue/bookHuizongDlg.h"
#include "catalogue/bookSortDlg.h"
#include "catalogue/bookTypeDlg.h"
#include "catalogue/bookfenleiDlg.h"
#include "catalogue/booktypeslDlg.h"
#include "catalogue/chubansheDlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/mainDlg.h"

namespace catalogue {

namespace {

// 【排行统计】: the book statistics and the lending ranking.
void registerStatistics() {
    for (int i = 1; i <= 8; ++i) {
        const QString entry = QStringLiteral("actBookFenlei%1").arg(i);
        const QString column = Tfrmmain::groupStatistics().value(entry);
        entries::add(entry, [column] {
            windows::open<Tfrmbookfenlei>({}, [column](Tfrmbookfenlei* w) {
                w->setWindowState(w->windowState() | Qt::WindowMaximized);
                w->choose(column);
                w->bt(column);
            });
        });
    }
    entries::add(QStringLiteral("actBookHuizong"), [] { windows::open<TfrmbookHuizong>(); });
    entries::add(QStringLiteral("actBookSort"),
                 [] { windows::open<TfrmBookSort>({windows::Show::Modal, windows::Place::Corner}); });
}

}  // namespace

void registerEntries() {
    registerStatistics();
    using entries::StartupSlot;
    entries::add(QStringLiteral("actBookType"),
                 [] { windows::open<TfrmbookType>({windows::Show::Modal, windows::Place::Corner}); });
    // From the main window the publisher list maintains; it picks nothing.
    entries::add(QStringLiteral("actChubanshe"),
                 [] { windows::open<Tfrmchubanshe>({}, [](Tfrmchubanshe* w) { w->setPicking(false); }); });

    entries::addStartupWindow(StartupSlot::TfrmbookType, [] { windows::instance<TfrmbookType>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddBookType, [] { windows::instance<TfrmAddBookType>(); });
    entries::addStartupWindow(StartupSlot::Tfrmchubanshe, [] { windows::instance<Tfrmchubanshe>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddCbs, [] { windows::instance<TfrmAddCbs>(); });
    entries::addStartupWindow(StartupSlot::Tfrmbooktypesl, [] { windows::instance<Tfrmbooktypesl>(); });
    entries::addStartupWindow(StartupSlot::TfrmSelBookLd, [] { windows::instance<TfrmSelBookLd>(); });
    entries::addStartupWindow(StartupSlot::TfrmSelBook, [] { windows::instance<TfrmSelBook>(); });
    entries::addStartupWindow(StartupSlot::TfrmShowPic, [] { windows::instance<TfrmShowPic>(); });
}

}  // namespace catalogue
