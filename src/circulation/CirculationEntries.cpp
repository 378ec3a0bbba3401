#include "circulation/CirculationEntries.h"

#include <QDate>
#include <QScreen>

#include "catalogue/PictureCamera.h"
#include "circulation/CounterEntries.h"
#include "circulation/ReaderGsdlg.h"
#include "circulation/allreaderdlg.h"
#include "circulation/createJhDlg.h"
#include "circulation/bookFFDlg.h"
#include "circulation/bookFFmanDlg.h"
#include "circulation/duanxinCzDlg.h"
#include "circulation/duanxinEditpass.h"
#include "circulation/duanxinManinDlg.h"
#include "circulation/duanxinServer.h"
#include "circulation/addRdTypeDlg.h"
#include "circulation/addreaderDlg.h"
#include "circulation/readerDlg.h"
#include "circulation/readerTkDlg.h"
#include "circulation/readerTypeDlg.h"
#include "circulation/readerZxdlg.h"
#include "circulation/readerfindDlg.h"
#include "circulation/selreaderDlg.h"
#include "circulation/storage/Readers.h"
#include "circulation/zhaoxiangDlg.h"
#include "shell/DataSet.h"
#include "shell/Entries.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/storage/MainLists.h"

namespace circulation {

namespace {

// A list window filling the screen.
void maximise(QWidget* w) {
    if (const QScreen* s = w->screen()) w->setGeometry(s->availableGeometry());
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

// The reader query opened by a menu entry with its caption and, unless it keeps its last
// result, the readers of a condition.
void openReaderFind(const QString& caption, const std::optional<readers::Condition>& c) {
    auto* w = windows::instance<Tfrmreaderfind>();
    if (c && !w->showCondition(*c)) return;
    windows::open<Tfrmreaderfind>({}, [&caption](Tfrmreaderfind* f) { f->setWindowTitle(caption); });
}

void registerReaders() {
    using entries::StartupSlot;
    entries::addStartupWindow(StartupSlot::Tfrmreader, [] { windows::instance<Tfrmreader>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddreader, [] { windows::instance<TfrmAddreader>(); });
    entries::addStartupWindow(StartupSlot::Tfrmreadertype, [] { windows::instance<Tfrmreadertype>(); });
    entries::addStartupWindow(StartupSlot::TfrmAddRdType, [] { windows::instance<TfrmAddRdType>(); });
    entries::addStartupWindow(StartupSlot::TfrmSelReader, [] { windows::instance<TfrmSelReader>(); });
    entries::addStartupWindow(StartupSlot::TfrmZhaoxiang, [] { windows::instance<TfrmZhaoxiang>(); });

    entries::add(QStringLiteral("actReaderType"), [] {
        windows::open<Tfrmreadertype>({}, [](Tfrmreadertype* w) { w->setPicking(false); });
    });
    entries::add(QStringLiteral("actReaderMan"), [] {
        windows::open<Tfrmreader>({}, [](Tfrmreader* w) { maximise(w); });
    });
    entries::add(QStringLiteral("actAddReader"), [] {
        try {
            mainlists::prepareNewRow(*windows::instance<Tfrmreader>()->dataSet(), mainlists::NewRow::Reader, QDate::currentDate());
        } catch (const DbError& e) {
            msg::error(e.message());
            return;
        }
        TfrmAddreader::showForNew();
    });
    entries::add(QStringLiteral("actReaderGs"), [] { windows::open<TfrmReaderGs>(); });
    entries::add(QStringLiteral("actReaderZx"), [] { windows::open<TfrmReaderZx>(); });
    entries::add(QStringLiteral("actReaderTk"), [] { windows::open<TfrmReaderTk>(); });
    entries::add(QStringLiteral("actCamera"), [] { TfrmZhaoxiang::openPlain(); });
    entries::add(QStringLiteral("actReaderFind"), [] { openReaderFind(QStringLiteral("读者资料查询"), std::nullopt); });
    entries::add(QStringLiteral("actReaderExpired"), [] {
        openReaderFind(QStringLiteral("读者借阅证到期查询"), readers::expiredOn(QDate::currentDate()));
    });
    entries::add(QStringLiteral("actTodayReaders"), [] {
        const QDate today = QDate::currentDate();
        openReaderFind(QStringLiteral("【") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("】 办证读者"),
                       readers::registeredOn(today));
    });
    camera::setCamera([](PictureTarget* t) { TfrmZhaoxiang::openFor(t); }, [](PictureTarget* t) { TfrmZhaoxiang::closeFor(t); });
}

// 【短信管理】: the SMS windows, each modal.
void registerSms() {
    entries::add(QStringLiteral("actDuanXin"), [] { windows::open<TfrmDuanXinMain>(); });
    entries::add(QStringLiteral("actDuanXinServer"), [] { windows::open<TfrmDuanXinServer>(); });
    entries::add(QStringLiteral("actDuanxinEditpass"), [] { windows::open<TfrmDuanxinEditpass>(); });
    entries::add(QStringLiteral("actDuanxinCz"), [] { windows::open<TfrmDuanxinCz>(); });
}

// Reader cards, the loan generator, and books handed out to readers (the window and its
// register in two modes).
void registerHandOutsAndCards() {
    entries::add(QStringLiteral("actAllReader"), [] { windows::open<TfrmAllreader>(); });
    entries::add(QStringLiteral("actCreateJh"), [] { windows::open<TfrmCreateJh>(); });
    entries::add(QStringLiteral("actBookFF"), [] { windows::open<TfrmBookFF>({windows::Show::Modal, windows::Place::Corner}); });
    auto registerIn = [](bool managing) {
        windows::open<TfrmBookFFman>({}, [managing](TfrmBookFFman* w) {
            w->setManaging(managing);
            maximise(w);
        });
    };
    entries::add(QStringLiteral("actBookFFMan"), [registerIn] { registerIn(true); });
    entries::add(QStringLiteral("actBookFFFind"), [registerIn] { registerIn(false); });
}

}  // namespace

void registerEntries() {
    registerReaders();
    registerSms();
    registerCounterEntries();
    registerHandOutsAndCards();
}

}  // namespace circulation
