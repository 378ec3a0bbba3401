#include "serials/SerialsEntries.h"

#include "core/Day.h"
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
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"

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
    findlhbqikan::setReferenceConnection([]() -> const Connection* { return dm ? &dm->ADOConnection2 : nullptr; });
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
    registerCatalogue();
    registerWithdrawal();
    registerCounter();
}

}  // namespace serials
