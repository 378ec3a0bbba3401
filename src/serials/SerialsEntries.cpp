/*
 * Registers the serials module's menu actions and start-up windows with the program's registry.
 * Each register helper fills its own entries::Table, which maps action names to lambdas that open
 * and prepare a window, and then adds the table to the registry. registerEntries first registers
 * the periodical look-up handlers, then the five tables. Actions given no options open with
 * windows::open's defaults. Windows shown maximised are maximised inside their prepare callback.
 */
#include "serials/SerialsEntries.h"

#include <memory>

#include "core/Day.h"
#include "core/Registry.h"
#include "serials/windows/PeriodicalEntryLookups.h"
#include "serials/windows/addqikandlg.h"
#include "serials/windows/addqikanmuluDlg.h"
#include "serials/windows/qikandlg.h"
#include "serials/windows/qikanFenleiDlg.h"
#include "serials/windows/qikanfindDlg.h"
#include "serials/windows/qikanlendFindDlg.h"
#include "serials/windows/qikansortDlg.h"
#include "serials/windows/allQikanDlg.h"
#include "serials/windows/qikanlendDlg.h"
#include "serials/windows/qikanreturnDlg.h"
#include "serials/windows/qikanxulenddlg.h"
#include "serials/windows/qikanmuluDlg.h"
#include "serials/windows/qikanzxDlg.h"
#include "serials/windows/qikanzxManDlg.h"
#include "serials/windows/selqikanldDlg.h"
#include "serials/windows/addyxDlg.h"
#include "serials/windows/addyxtypeDlg.h"
#include "serials/windows/yinxiangDlg.h"
#include "serials/windows/yinxiangLendDlg.h"
#include "serials/windows/yinxiangReturnDlg.h"
#include "serials/windows/yinxiangreturnFindDlg.h"
#include "serials/windows/yinxiangfenleiDlg.h"
#include "serials/windows/yinxiangtypedlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/windows/GroupStatEntries.h"

namespace serials {

namespace {

// ORs the maximised flag into the current state rather than replacing it, so other state bits
// survive.
void maximise(QWidget* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); }

// The periodical catalogue: the list, 新增期刊, the query window and today's issues.
void registerCatalogue() {
    auto table = std::make_shared<entries::Table>();
    using entries::StartupSlot;
    // The catalogue list opens maximised.
    table->add(QStringLiteral("actQikanMan"), [] { windows::open<TfrmqiKan>({}, [](TfrmqiKan* w) { maximise(w); }); });
    // 新增期刊 goes through TfrmqiKan's own static entry rather than opening a window here.
    table->add(QStringLiteral("actAddQikan"), [] { TfrmqiKan::addFromMain(); });
    // One helper serves both the plain query and today's issues. It sets the title, runs the
    // optional prepare step, then maximises, so prepare runs before maximising.
    auto openFind = [](const std::function<void(Tfrmqikanfind*)>& prepare) {
        windows::open<Tfrmqikanfind>({}, [prepare](Tfrmqikanfind* w) {
            w->setWindowTitle(QStringLiteral("期刊资料查询"));
            if (prepare) prepare(w);
            maximise(w);
        });
    };
    table->add(QStringLiteral("actQikanFind"), [openFind] { openFind({}); });
    // Today's date is read each time the action fires, not at registration.
    table->add(QStringLiteral("actTodayQikan"), [openFind] { openFind([](Tfrmqikanfind* w) { w->showReceived(Day::today()); }); });

    // Each start-up slot's function only creates the window instance through windows::instance,
    // without opening it.
    table->addStartupWindow(StartupSlot::TfrmqiKan, [] { windows::instance<TfrmqiKan>(); });
    table->addStartupWindow(StartupSlot::TfrmAddqikan, [] { windows::instance<TfrmAddqikan>(); });
    table->addStartupWindow(StartupSlot::TfrmSelQikanLd, [] { windows::instance<TfrmSelQikanLd>(); });
    table->addStartupWindow(StartupSlot::TfrmqikanMulu, [] { windows::instance<TfrmqikanMulu>(); });
    table->addStartupWindow(StartupSlot::TfrmAddQikanMulu, [] { windows::instance<TfrmAddQikanMulu>(); });
    registry::add<entries::Table>(table);
}

// The loan and return queries, the overdue list, the statistics, the ranking and the labels.
void registerQueries() {
    auto table = std::make_shared<entries::Table>();
    // The loan and return queries open through static functions of their windows, for the menu and
    // for today's records.
    table->add(QStringLiteral("actQikanLendFind"), [] { Tfrmqikanlendfind::openFromMenu(); });
    table->add(QStringLiteral("actTodayQikanLend"), [] { Tfrmqikanlendfind::openToday(); });
    table->add(QStringLiteral("actQikanReturnFind"), [] { Tfrmqikanreturnfind::openFromMenu(); });
    table->add(QStringLiteral("actTodayQikanReturn"), [] { Tfrmqikanreturnfind::openToday(); });
    table->add(QStringLiteral("actShowQkCq"), [] { TfrmshowqkCq::openOverdue(); });
    groupstatentries::add<TfrmQikanFenLei>(*table, QStringLiteral("actQikanFenlei"), 8, true);
    // The ranking and the all-periodicals list open modal at the corner position.
    table->add(QStringLiteral("actQikanSort"), [] { windows::open<Tfrmqikansort>({windows::Show::Modal, windows::Place::Corner}); });
    table->add(QStringLiteral("actAllQikan"), [] { windows::open<TfrmAllqikan>({windows::Show::Modal, windows::Place::Corner}); });
    registry::add<entries::Table>(table);
}

// Withdrawal (F11) and the register in its two modes.
void registerWithdrawal() {
    auto table = std::make_shared<entries::Table>();
    table->add(QStringLiteral("actQikanZx"), [] { windows::open<TfrmQikanZx>({windows::Show::Modal, windows::Place::Corner}); });
    // One register window serves both actions: actQikanZxMan passes management true,
    // actQikanZxFind false. Either way the window is maximised after setManagement.
    auto openRegister = [](bool management) {
        windows::open<TfrmQikanZxMan>({}, [management](TfrmQikanZxMan* w) {
            w->setManagement(management);
            maximise(w);
        });
    };
    table->add(QStringLiteral("actQikanZxMan"), [openRegister] { openRegister(true); });
    table->add(QStringLiteral("actQikanZxFind"), [openRegister] { openRegister(false); });
    registry::add<entries::Table>(table);
}

// Audio-visual items: the type tree, the catalogue (managed or browsed).
void registerAudioVisual() {
    auto table = std::make_shared<entries::Table>();
    table->add(QStringLiteral("actYinXiangType"), [] { windows::open<TfrmYinXiangType>(); });
    // The flag is the reverse of the action name: actYinXiangMan opens with browse false and
    // actYinXiangFind with browse true.
    auto openCatalogue = [](bool browse) {
        windows::open<TfrmYinXiang>({}, [browse](TfrmYinXiang* w) {
            w->setBrowseOnly(browse);
            maximise(w);
        });
    };
    table->add(QStringLiteral("actYinXiangMan"), [openCatalogue] { openCatalogue(false); });
    table->add(QStringLiteral("actYinXiangFind"), [openCatalogue] { openCatalogue(true); });
    table->add(QStringLiteral("actYinXiangFenlei"), [] {
        // The window is maximised, then choose and bt are called with 名称, in that order.
        windows::open<TfrmYinXiangFenlei>({}, [](TfrmYinXiangFenlei* w) {
            maximise(w);
            w->choose(QStringLiteral("名称"));
            w->bt(QStringLiteral("名称"));
        });
    });
    // The counter windows open modeless at the corner of the main window's picture.
    table->add(QStringLiteral("actYinXiangLend"), [] {
        windows::open<TfrmYinXiangLend>({windows::Show::Modeless, windows::Place::Corner});
    });
    table->add(QStringLiteral("actYinXiangReturn"), [] {
        windows::open<TfrmYinXiangReturn>({windows::Show::Modeless, windows::Place::Corner});
    });
    table->add(QStringLiteral("actYinXiangLendFind"), [] {
        windows::open<TfrmYinxiangLendFind>({}, [](TfrmYinxiangLendFind* w) { maximise(w); });
    });
    table->add(QStringLiteral("actYinXiangReturnFind"), [] {
        windows::open<TfrmYinXiangReturnFind>({}, [](TfrmYinXiangReturnFind* w) { maximise(w); });
    });
    using entries::StartupSlot;
    table->addStartupWindow(StartupSlot::TfrmYinXiang, [] { windows::instance<TfrmYinXiang>(); });
    table->addStartupWindow(StartupSlot::TfrmAddYx, [] { windows::instance<TfrmAddYx>(); });
    table->addStartupWindow(StartupSlot::TfrmYinXiangType, [] { windows::instance<TfrmYinXiangType>(); });
    table->addStartupWindow(StartupSlot::TfrmAddYxType, [] { windows::instance<TfrmAddYxType>(); });
    registry::add<entries::Table>(table);
}

// The periodical counter: 期刊借阅 (F4), 期刊续借 (F5) and 期刊归还 (F6), modeless at the corner
// of the main window's picture.
void registerCounter() {
    auto table = std::make_shared<entries::Table>();
    // One options value is shared by the three counter actions and captured by each lambda.
    constexpr windows::OpenOptions counter{windows::Show::Modeless, windows::Place::Corner};
    table->add(QStringLiteral("actQikanLend"), [counter] { windows::open<Tfrmqikanlend>(counter); });
    table->add(QStringLiteral("actQikanXuLend"), [counter] { windows::open<Tfrmqikanxulend>(counter); });
    table->add(QStringLiteral("actQikanReturn"), [counter] { windows::open<Tfrmqikanreturn>(counter); });
    registry::add<entries::Table>(table);
}

}  // namespace

// The look-up handlers go in before any table, so the entry window finds them in the registry from
// the start.
void registerEntries() {
    // The entry window's outside look-ups (ISSN and title searches).
    registry::add<periodicallookups::Handlers>(std::make_shared<PeriodicalLookupHandlers>());
    registerCatalogue();
    registerWithdrawal();
    registerAudioVisual();
    registerQueries();
    registerCounter();
}

}  // namespace serials
