#include "circulation/ReturnEntries.h"

#include "circulation/LostLoan.h"
#include "circulation/windows/addfkDlg.h"
#include "circulation/windows/bookreturnDlg.h"
#include "circulation/windows/bookxulendDlg.h"
#include "circulation/windows/fkdlg.h"
#include "core/Registry.h"
#include "shell/Entries.h"
#include "shell/Windows.h"

namespace circulation {

namespace {
// 丢失处理 of the loan query and the overdue list goes through the fine window.
class FineWindowWriteOff final : public lostloan::WriteOff {
public:
    bool writeOffLoan(QWidget* parent, const lostloan::LostLoan& loan) override { return writeOffLostLoan(loan, parent); }
};
}  // namespace

void registerReturnEntries() {
    auto table = std::make_shared<entries::Table>();
    // The counter windows open modeless at the corner of the main window's picture.
    table->add(QStringLiteral("actBookReturn"), [] {
        windows::open<Tfrmbookreturn>({windows::Show::Modeless, windows::Place::Corner});
    });
    table->add(QStringLiteral("actBookXuLend"), [] {
        windows::open<Tfrmbookxulend>({windows::Show::Modeless, windows::Place::Corner});
    });
    // The fine window opens empty each time.
    table->add(QStringLiteral("actAddFk"), [] {
        windows::open<TfrmAddFk>({windows::Show::Modal, windows::Place::Corner}, [](TfrmAddFk* w) { w->resetEntry(); });
    });
    table->add(QStringLiteral("actFkMan"), [] {
        windows::open<Tfrmfk>({}, [](Tfrmfk* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    });
    registry::add<lostloan::WriteOff>(std::make_shared<FineWindowWriteOff>());
    registry::add<entries::Table>(table);
}

}  // namespace circulation
