#include "serials/SerialsEntries.h"

#include <memory>

#include "core/Day.h"
#include "core/Registry.h"
#include "serials/windows/PeriodicalEntryLookups.h"
#include "serials/windows/addqikandlg.h"
#include "serials/windows/addqikanmuluDlg.h"
#include "serials/windows/findlhbQikanDlg.h"
#include "serials/windows/qikandlg.h"
#include "serials/windows/qikanfindDlg.h"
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
#include "core/App.h"
#include "core/Session.h"

namespace serials {

namespace {

void maximise(QWidget* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); }

// The periodical catalogue: the list, 新增期刊, the query window and today's issues.
void registerCatalogue() {
    using entries::StartupSlot;
    entries::add(QStringLiteral("actQikanMan"), [] { windows::open<TfrmqiKan>({}, [](TfrmqiKan* w) { maximise(w); }); });
    entries::add(QStringLiteral("actAddQikan"), [] { TfrmqiKan::addFromMain(); });
    auto openFind = [](const std::function<void(Tfrmqikanfind*)>& prepare) {
        windows::open<Tfrmqikanfind>({}, [prepare](Tfrmqikanfind* w) {
            w->setWindowTitle(QStringLiteral("期刊资料查询"));
            if (prepare) prepare(w);
            maximise(w);
        });
    };
    entries::add(QStringLiteral("actQikanFind"), [openFind] { openFind({}); });
    entries::add(QStringLiteral("actTodayQikan"), [openFind] { openFind([](Tfrmqikanfind* w) { w->showReceived(Day::today()); }); });

    entries::addStartupWindow(StartupSlot::TfrmqiKan, [] { windows::instance<TfrmqiKan>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddqikan, [] { windows::instance<TfrmAddqikan>(); });
    entries::addStartupWindow(StartupSlot::TfrmSelQikanLd, [] { windows::instance<TfrmSelQikanLd>(); });
    entries::addStartupWindow(StartupSlot::TfrmqikanMulu, [] { windows::instance<TfrmqikanMulu>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddQikanMulu, [] { windows::instance<TfrmAddQikanMulu>(); });
    // The reference catalogue is the program's second connection (open only with 澜瀚版).
    findlhbqikan::setReferenceConnection([]() -> const Connection* { return app::session().referenceConnection(); });
}

// Withdrawal (F11) and the register in its two modes.
void registerWithdrawal() {
    entries::add(QStringLiteral("actQikanZx"), [] { windows::open<TfrmQikanZx>({windows::Show::Modal, windows::Place::Corner}); });
    auto openRegister = [](bool management) {
        windows::open<TfrmQikanZxMan>({}, [management](TfrmQikanZxMan* w) {
            w->setManagement(management);
            maximise(w);
        });
    };
    entries::add(QStringLiteral("actQikanZxMan"), [openRegister] { openRegister(true); });
    entries::add(QStringLiteral("actQikanZxFind"), [openRegister] { openRegister(false); });
}

// Audio-visual items: the type tree, the catalogue (managed or browsed).
void registerAudioVisual() {
    entries::add(QStringLiteral("actYinXiangType"), [] { windows::open<TfrmYinXiangType>(); });
    auto openCatalogue = [](bool browse) {
        windows::open<TfrmYinXiang>({}, [browse](TfrmYinXiang* w) {
            w->setBrowseOnly(browse);
            maximise(w);
        });
    };
    entries::add(QStringLiteral("actYinXiangMan"), [openCatalogue] { openCatalogue(false); });
    entries::add(QStringLiteral("actYinXiangFind"), [openCatalogue] { openCatalogue(true); });
    entries::add(QStringLiteral("actYinXiangFenlei"), [] {
        windows::open<TfrmYinXiangFenlei>({}, [](TfrmYinXiangFenlei* w) {
            maximise(w);
            w->choose(QStringLiteral("名称"));
            w->bt(QStringLiteral("名称"));
        });
    });
    // The counter windows open modeless at the corner of the main window's picture.
    entries::add(QStringLiteral("actYinXiangLend"), [] {
        windows::open<TfrmYinXiangLend>({windows::Show::Modeless, windows::Place::Corner});
    });
    entries::add(QStringLiteral("actYinXiangReturn"), [] {
        windows::open<TfrmYinXiangReturn>({windows::Show::Modeless, windows::Place::Corner});
    });
    entries::add(QStringLiteral("actYinXiangLendFind"), [] {
        windows::open<TfrmYinxiangLendFind>({}, [](TfrmYinxiangLendFind* w) { maximise(w); });
    });
    entries::add(QStringLiteral("actYinXiangReturnFind"), [] {
        windows::open<TfrmYinXiangReturnFind>({}, [](TfrmYinXiangReturnFind* w) { maximise(w); });
    });
    using entries::StartupSlot;
    entries::addStartupWindow(StartupSlot::TfrmYinXiang, [] { windows::instance<TfrmYinXiang>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddYx, [] { windows::instance<TfrmAddYx>(); });
    entries::addStartupWindow(StartupSlot::TfrmYinXiangType, [] { windows::instance<TfrmYinXiangType>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddYxType, [] { windows::instance<TfrmAddYxType>(); });
}

// The periodical counter: 期刊借阅 (F4), 期刊续借 (F5) and 期刊归还 (F6), modeless at the corner
// of the main window's picture.
void registerCounter() {
    constexpr windows::OpenOptions counter{windows::Show::Modeless, windows::Place::Corner};
    entries::add(QStringLiteral("actQikanLend"), [counter] { windows::open<Tfrmqikanlend>(counter); });
    entries::add(QStringLiteral("actQikanXuLend"), [counter] { windows::open<Tfrmqikanxulend>(counter); });
    entries::add(QStringLiteral("actQikanReturn"), [counter] { windows::open<Tfrmqikanreturn>(counter); });
}

}  // namespace

void registerEntries() {
    // The entry window's outside look-ups (ISSN and title searches).
    registry::add<periodicallookups::Handlers>(std::make_shared<PeriodicalLookupHandlers>());
    registerCatalogue();
    registerWithdrawal();
    registerAudioVisual();
    registerCounter();
}

}  // namespace serials
