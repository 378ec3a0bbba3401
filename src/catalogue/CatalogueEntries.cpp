/*
 * Registers the book catalogue's main-window entries and its start-up windows with the shell. Each
 * entry pairs a name with a lambda that opens its window through windows::open, with show options
 * and a setup callback run on the window. Start-up slots instead pair a StartupSlot with a lambda
 * that calls windows::instance for the type, with no setup. The statistics entries are added
 * first, then the rest. The lambdas run only when their entry or slot is invoked, so values they
 * read at run time, such as today's date, are current then.
 */
#include "catalogue/CatalogueEntries.h"

#include <functional>

#include "catalogue/windows/AddBookTypeDlg.h"
#include "catalogue/windows/AddCbsDlg.h"
#include "catalogue/windows/AllBookDlg.h"
#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "catalogue/windows/SelShubiaoDlg.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "catalogue/windows/addbookDlg.h"
#include "catalogue/windows/bookDlg.h"
#include "catalogue/windows/bookFindDlg.h"
#include "catalogue/windows/bookHuizongDlg.h"
#include "catalogue/windows/bookSortDlg.h"
#include "catalogue/windows/bookTypeDlg.h"
#include "catalogue/windows/bookYbDlg.h"
#include "catalogue/windows/bookZLDlg.h"
#include "catalogue/windows/bookZxDlg.h"
#include "catalogue/windows/bookZxManDlg.h"
#include "catalogue/windows/bookfenleiDlg.h"
#include "catalogue/windows/booktypeslDlg.h"
#include "catalogue/windows/chubansheDlg.h"
#include "core/Day.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/windows/mainDlg.h"

namespace catalogue {

namespace {

// 【排行统计】: the book statistics and the lending ranking.
void registerStatistics() {
    // Eight entries, actBookFenlei1 to actBookFenlei8. Each looks up its column in the main
    // window's group-statistics map here, at registration, and captures it by value. A later
    // change to that map therefore does not reach an entry already registered.
    for (int i = 1; i <= 8; ++i) {
        const QString entry = QStringLiteral("actBookFenlei%1").arg(i);
        const QString column = Tfrmmain::groupStatistics().value(entry);
        entries::add(entry, [column] {
            // The setup maximizes the window first, then hands the same column to choose() and
            // then to bt().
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
    entries::add(QStringLiteral("actAllBook"),
                 [] { windows::open<TfrmAllBook>({windows::Show::Modal, windows::Place::Corner}); });

    // The book management window opens maximized and with no show options, unlike the modal,
    // corner-placed type and list windows around it.
    entries::add(QStringLiteral("actBookMan"), [] {
        windows::open<Tfrmbook>({}, [](Tfrmbook* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    // 新增书籍 (F7): the entry window on a new book of its own; nothing is read back.
    entries::add(QStringLiteral("actAddBook"), [] { TfrmAddBook::showNew(); });

    // Start-up slots name the window type only; each slot's lambda calls windows::instance with no
    // setup callback or show options.
    entries::addStartupWindow(StartupSlot::Tfrmbook, [] { windows::instance<Tfrmbook>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddBook, [] { windows::instance<TfrmAddBook>(); });

    // Withdrawal and restore; the category statistics.
    entries::add(QStringLiteral("actBookZx"),
                 [] { windows::open<TfrmbookZx>({windows::Show::Modal, windows::Place::Corner}); });
    // openRegister captures nothing and is copied into both entries. management is true for
    // actBookZxMan and false for actBookZxFind, and it is set before the window is maximized.
    auto openRegister = [](bool management) {
        windows::open<TfrmBookZxMan>({}, [management](TfrmBookZxMan* w) {
            w->setManagement(management);
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        });
    };
    entries::add(QStringLiteral("actBookZxMan"), [openRegister] { openRegister(true); });
    entries::add(QStringLiteral("actBookZxFind"), [openRegister] { openRegister(false); });
    // The book query window, also on today's additions.
    auto openFind = [](const std::function<void(Tfrmbookfind*)>& prepare) {
        // Order matters here: the fixed title is set first, then the optional prepare step runs,
        // so a prepare step that sets its own title wins. showReceived does exactly that. The
        // window is maximized last.
        windows::open<Tfrmbookfind>({}, [prepare](Tfrmbookfind* w) {
            w->setWindowTitle(QStringLiteral("书籍资料查询"));
            if (prepare) prepare(w);
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        });
    };
    // An empty std::function as prepare; the check inside openFind skips it, so the plain query
    // window opens.
    entries::add(QStringLiteral("actBookFind"), [openFind] { openFind({}); });
    // Day::today() is read when the entry runs, not when it is registered, so the list always
    // follows the current day.
    entries::add(QStringLiteral("actTodayBooks"),
                 [openFind] { openFind([](Tfrmbookfind* w) { w->showReceived(Day::today()); }); });
    entries::add(QStringLiteral("actBookZL"), [] {
        windows::open<TfrmBookZL>({}, [](TfrmBookZL* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });

    entries::addStartupWindow(StartupSlot::TfrmbookType, [] { windows::instance<TfrmbookType>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddBookType, [] { windows::instance<TfrmAddBookType>(); });
    entries::addStartupWindow(StartupSlot::Tfrmchubanshe, [] { windows::instance<Tfrmchubanshe>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddCbs, [] { windows::instance<TfrmAddCbs>(); });
    entries::addStartupWindow(StartupSlot::Tfrmbooktypesl, [] { windows::instance<Tfrmbooktypesl>(); });
    entries::addStartupWindow(StartupSlot::TfrmSelBookLd, [] { windows::instance<TfrmSelBookLd>(); });
    entries::addStartupWindow(StartupSlot::TfrmSelBook, [] { windows::instance<TfrmSelBook>(); });
    entries::addStartupWindow(StartupSlot::TfrmbookYb, [] { windows::instance<TfrmbookYb>(); });
    // TfrmbookYb has both a start-up slot just above and this entry, which opens it maximized.
    entries::add(QStringLiteral("actBookYb"), [] {
        windows::open<TfrmbookYb>({}, [](TfrmbookYb* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    entries::addStartupWindow(StartupSlot::TfrmShowPic, [] { windows::instance<TfrmShowPic>(); });
    entries::addStartupWindow(StartupSlot::TfrmSelShubiao, [] { windows::instance<TfrmSelShubiao>(); });
}

}  // namespace catalogue
