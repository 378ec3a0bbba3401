#include "circulation/ReturnEntries.h"

#include "circulation/LostLoan.h"
#include "circulation/windows/addfkDlg.h"
#include "circulation/windows/bookreturnDlg.h"
#include "circulation/windows/bookxulendDlg.h"
#include "circulation/windows/fkdlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"

namespace circulation {

void registerReturnEntries() {
    // The counter windows open modeless at the corner of the main window's picture.
    entries::add(QStringLiteral("actBookReturn"), [] {
        windows::open<Tfrmbookreturn>({windows::Show::Modeless, windows::Place::Corner});
    });
    entries::add(QStringLiteral("actBookXuLend"), [] {
        windows::open<Tfrmbookxulend>({windows::Show::Modeless, windows::Place::Corner});
    });
    // The fine window opens empty each time.
    entries::add(QStringLiteral("actAddFk"), [] {
        windows::open<TfrmAddFk>({windows::Show::Modal, windows::Place::Corner}, [](TfrmAddFk* w) { w->resetEntry(); });
    });
    entries::add(QStringLiteral("actFkMan"), [] {
        windows::open<Tfrmfk>({}, [](Tfrmfk* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    // 丢失处理 of the loan query and the overdue list goes through the fine window.
    lostloan::setWriteOff([](QWidget* parent, const lostloan::LostLoan& loan) { return writeOffLostLoan(loan, parent); });
}

}  // namespace circulation
