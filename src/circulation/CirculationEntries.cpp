#include "circulation/CirculationEntries.h"

#include <QScreen>

#include "catalogue/PictureCamera.h"
#include "catalogue/windows/bookDlg.h"
#include "circulation/CounterEntries.h"
#include "circulation/ReturnEntries.h"
#include "circulation/storage/ReaderStore.h"
#include "circulation/windows/ReaderGsdlg.h"
#include "circulation/windows/addRdTypeDlg.h"
#include "circulation/windows/addreaderDlg.h"
#include "circulation/windows/allreaderdlg.h"
#include "circulation/windows/bookFFDlg.h"
#include "circulation/windows/bookFFmanDlg.h"
#include "circulation/windows/booklendFindDlg.h"
#include "circulation/windows/bookliutongDlg.h"
#include "circulation/windows/bookreturnfindDlg.h"
#include "circulation/windows/createJhDlg.h"
#include "circulation/windows/duanxinCzDlg.h"
#include "circulation/windows/duanxinEditpass.h"
#include "circulation/windows/duanxinManinDlg.h"
#include "circulation/windows/duanxinServer.h"
#include "circulation/windows/fakuanDlg.h"
#include "circulation/windows/readerDlg.h"
#include "circulation/windows/readerFenleiDlg.h"
#include "circulation/windows/readerSortDlg.h"
#include "circulation/windows/readerTkDlg.h"
#include "circulation/windows/readerTypeDlg.h"
#include "circulation/windows/readerZxdlg.h"
#include "circulation/windows/readerfindDlg.h"
#include "circulation/windows/selreaderDlg.h"
#include "circulation/windows/showcqDlg.h"
#include "circulation/windows/zhaoxiangDlg.h"
#include "core/Day.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/windows/mainDlg.h"

namespace circulation {

namespace {

// A list window filling the screen.
void maximise(QWidget* w) {
    if (const QScreen* s = w->screen()) w->setGeometry(s->availableGeometry());
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

// The reader query opened by a menu entry with its caption and, unless it keeps its last
// result, the readers of a condition.
void openReaderFind(const QString& caption, const std::optional<readerstore::Condition>& c) {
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
    entries::add(QStringLiteral("actAddReader"), [] { TfrmAddreader::showForNew(); });
    entries::add(QStringLiteral("actReaderGs"), [] { windows::open<TfrmReaderGs>(); });
    entries::add(QStringLiteral("actReaderZx"), [] { windows::open<TfrmReaderZx>(); });
    entries::add(QStringLiteral("actReaderTk"), [] { windows::open<TfrmReaderTk>(); });
    entries::add(QStringLiteral("actCamera"), [] { TfrmZhaoxiang::openPlain(); });
    entries::add(QStringLiteral("actReaderFind"), [] { openReaderFind(QStringLiteral("读者资料查询"), std::nullopt); });
    entries::add(QStringLiteral("actReaderExpired"), [] {
        openReaderFind(QStringLiteral("读者借阅证到期查询"), readerstore::expiredOn(Day::today()));
    });
    entries::add(QStringLiteral("actTodayReaders"), [] {
        const Day today = Day::today();
        openReaderFind(QStringLiteral("【") + today.toString() + QStringLiteral("】 办证读者"),
                       readerstore::registeredOn(today));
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

// The loan and return queries and the overdue list, from the menus and from the book and
// reader lists.
void registerLoanQueries() {
    entries::add(QStringLiteral("actBookLendFind"), [] { TfrmbooklendFind::openFromMenu(); });
    entries::add(QStringLiteral("actTodayBookLend"), [] { TfrmbooklendFind::openToday(); });
    entries::add(QStringLiteral("actBookReturnFind"), [] { Tfrmbookreturnfind::openFromMenu(); });
    entries::add(QStringLiteral("actTodayBookReturn"), [] { Tfrmbookreturnfind::openToday(); });
    entries::add(QStringLiteral("actShowCq"), [] { TfrmShowCq::openOverdue(); });
    readerlinks::setLoanQuery([](const QString& reader) { TfrmbooklendFind::openForReader(reader); });
    readerlinks::setReturnQuery([](const QString& reader) { Tfrmbookreturnfind::openForReader(reader); });
    booklinks::setLoanQuery([](const QString& book) { TfrmbooklendFind::openForBook(book); });
    booklinks::setReturnQuery([](const QString& book) { Tfrmbookreturnfind::openForBook(book); });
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

// 【排行统计】: the reader rankings and groups, the circulation rates, rent and fines.
void registerStatistics() {
    const windows::OpenOptions corner{windows::Show::Modal, windows::Place::Corner};
    entries::add(QStringLiteral("actReaderSort"), [corner] { windows::open<TfrmReaderSort>(corner); });
    entries::add(QStringLiteral("actReaderSortType"), [corner] { windows::open<TfrmReaderSortType>(corner); });
    entries::add(QStringLiteral("actReaderSortDep"), [corner] { windows::open<TfrmReaderSortDep>(corner); });
    for (int i = 1; i <= 3; ++i) {
        const QString entry = QStringLiteral("actReaderFenlei%1").arg(i);
        const QString column = Tfrmmain::groupStatistics().value(entry);
        entries::add(entry, [column] {
            windows::open<TfrmReaderFenlei>({}, [column](TfrmReaderFenlei* w) {
                w->choose(column);
                w->bt(column);
            });
        });
    }
    entries::add(QStringLiteral("actLiutong"), [] { windows::open<TfrmbookLiutong>(); });
    entries::add(QStringLiteral("actFaKuan"), [] { windows::open<TfrmFaKuan>(); });
}

}  // namespace

void registerEntries() {
    registerReaders();
    registerSms();
    registerLoanQueries();
    registerCounterEntries();
    registerReturnEntries();
    registerHandOutsAndCards();
    registerStatistics();
}

}  // namespace circulation
