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
#include "core/Registry.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/windows/GroupStatEntries.h"
#include "shell/windows/mainDlg.h"

namespace catalogue {

namespace {

// 【排行统计】: the book statistics and the lending ranking.
void registerStatistics() {
    auto table = std::make_shared<entries::Table>();
    groupstatentries::add<Tfrmbookfenlei>(*table, QStringLiteral("actBookFenlei"), 8, true);
    table->add(QStringLiteral("actBookHuizong"), [] { windows::open<TfrmbookHuizong>(); });
    table->add(QStringLiteral("actBookSort"),
                 [] { windows::open<TfrmBookSort>({windows::Show::Modal, windows::Place::Corner}); });
    registry::add<entries::Table>(table);
}

}  // namespace

void registerEntries() {
    registerStatistics();
    auto table = std::make_shared<entries::Table>();
    using entries::StartupSlot;
    table->add(QStringLiteral("actBookType"),
                 [] { windows::open<TfrmbookType>({windows::Show::Modal, windows::Place::Corner}); });
    // From the main window the publisher list maintains; it picks nothing.
    table->add(QStringLiteral("actChubanshe"),
                 [] { windows::open<Tfrmchubanshe>({}, [](Tfrmchubanshe* w) { w->setPicking(false); }); });
    table->add(QStringLiteral("actAllBook"),
                 [] { windows::open<TfrmAllBook>({windows::Show::Modal, windows::Place::Corner}); });

    table->add(QStringLiteral("actBookMan"), [] {
        windows::open<Tfrmbook>({}, [](Tfrmbook* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    // 新增书籍 (F7): the entry window on a new book of its own; nothing is read back.
    table->add(QStringLiteral("actAddBook"), [] { TfrmAddBook::showNew(); });

    table->addStartupWindow(StartupSlot::Tfrmbook, [] { windows::instance<Tfrmbook>(); });
    table->addStartupWindow(StartupSlot::TfrmAddBook, [] { windows::instance<TfrmAddBook>(); });

    // Withdrawal and restore; the category statistics.
    table->add(QStringLiteral("actBookZx"),
                 [] { windows::open<TfrmbookZx>({windows::Show::Modal, windows::Place::Corner}); });
    auto openRegister = [](bool management) {
        windows::open<TfrmBookZxMan>({}, [management](TfrmBookZxMan* w) {
            w->setManagement(management);
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        });
    };
    table->add(QStringLiteral("actBookZxMan"), [openRegister] { openRegister(true); });
    table->add(QStringLiteral("actBookZxFind"), [openRegister] { openRegister(false); });
    // The book query window, also on today's additions.
    auto openFind = [](const std::function<void(Tfrmbookfind*)>& prepare) {
        windows::open<Tfrmbookfind>({}, [prepare](Tfrmbookfind* w) {
            w->setWindowTitle(QStringLiteral("书籍资料查询"));
            if (prepare) prepare(w);
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        });
    };
    table->add(QStringLiteral("actBookFind"), [openFind] { openFind({}); });
    table->add(QStringLiteral("actTodayBooks"),
                 [openFind] { openFind([](Tfrmbookfind* w) { w->showReceived(Day::today()); }); });
    table->add(QStringLiteral("actBookZL"), [] {
        windows::open<TfrmBookZL>({}, [](TfrmBookZL* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });

    table->addStartupWindow(StartupSlot::TfrmbookType, [] { windows::instance<TfrmbookType>(); });
    table->addStartupWindow(StartupSlot::TfrmAddBookType, [] { windows::instance<TfrmAddBookType>(); });
    table->addStartupWindow(StartupSlot::Tfrmchubanshe, [] { windows::instance<Tfrmchubanshe>(); });
    table->addStartupWindow(StartupSlot::TfrmAddCbs, [] { windows::instance<TfrmAddCbs>(); });
    table->addStartupWindow(StartupSlot::Tfrmbooktypesl, [] { windows::instance<Tfrmbooktypesl>(); });
    table->addStartupWindow(StartupSlot::TfrmSelBookLd, [] { windows::instance<TfrmSelBookLd>(); });
    table->addStartupWindow(StartupSlot::TfrmSelBook, [] { windows::instance<TfrmSelBook>(); });
    table->addStartupWindow(StartupSlot::TfrmbookYb, [] { windows::instance<TfrmbookYb>(); });
    table->add(QStringLiteral("actBookYb"), [] {
        windows::open<TfrmbookYb>({}, [](TfrmbookYb* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    table->addStartupWindow(StartupSlot::TfrmShowPic, [] { windows::instance<TfrmShowPic>(); });
    table->addStartupWindow(StartupSlot::TfrmSelShubiao, [] { windows::instance<TfrmSelShubiao>(); });
    registry::add<entries::Table>(table);
}

}  // namespace catalogue
