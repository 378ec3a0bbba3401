/*
 * Registers the circulation part's menu actions and services. Each register function builds its
 * own entries::Table, mapping action names to callbacks that open a window, usually modal and
 * sometimes filling the screen or in a corner. It adds the table to the typed registry along with
 * any services other parts look up: the camera window, and the loan and return queries for one
 * reader or one book. registerEntries runs all of them, including registerCounterEntries and
 * registerReturnEntries.
 */
#include "circulation/CirculationEntries.h"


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
#include "core/Registry.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/windows/GroupStatEntries.h"
#include "shell/windows/mainDlg.h"

namespace circulation {

namespace {

// A list window filling the screen.
const windows::OpenOptions kFillScreen{windows::Show::Modal, windows::Place::FillScreen};

// The reader query opened by a menu entry with its caption and, unless it keeps its last
// result, the readers of a condition.
void openReaderFind(const QString& caption, const std::optional<readerstore::Condition>& c) {
    // The query window is one shared instance. A condition is loaded into it before showing, and
    // when showCondition returns false the window is not opened.
    auto* w = windows::instance<Tfrmreaderfind>();
    if (c && !w->showCondition(*c)) return;
    // The title is set through the setup callback on every opening, because the same window serves
    // three menu entries with different captions.
    windows::open<Tfrmreaderfind>({}, [&caption](Tfrmreaderfind* f) { f->setWindowTitle(caption); });
}

// The camera window, for the entry windows of books, periodicals and readers.
class CameraWindow final : public camera::Window {
public:
    // Both calls forward to TfrmZhaoxiang's static functions, so book, periodical and reader entry
    // windows reach the camera through camera::Window.
    void openFor(PictureTarget* t) override { TfrmZhaoxiang::openFor(t); }
    void closeFor(PictureTarget* t) override { TfrmZhaoxiang::closeFor(t); }
};

// The loan and return queries of one reader, of one book.
class ReaderQueries final : public readerlinks::Queries {
public:
    // Each query opens filtered to the given reader; the book variant below does the same for one
    // book.
    void openLoans(const QString& reader) override { TfrmbooklendFind::openForReader(reader); }
    void openReturns(const QString& reader) override { Tfrmbookreturnfind::openForReader(reader); }
};
class BookQueries final : public booklinks::Queries {
public:
    void openLoans(const QString& book) override { TfrmbooklendFind::openForBook(book); }
    void openReturns(const QString& book) override { Tfrmbookreturnfind::openForBook(book); }
};

void registerReaders() {
    // This table also carries startup windows, whose creators only call windows::instance,
    // creating the window without showing it.
    auto table = std::make_shared<entries::Table>();
    using entries::StartupSlot;
    table->addStartupWindow(StartupSlot::Tfrmreader, [] { windows::instance<Tfrmreader>(); });
    table->addStartupWindow(StartupSlot::TfrmAddreader, [] { windows::instance<TfrmAddreader>(); });
    table->addStartupWindow(StartupSlot::Tfrmreadertype, [] { windows::instance<Tfrmreadertype>(); });
    table->addStartupWindow(StartupSlot::TfrmAddRdType, [] { windows::instance<TfrmAddRdType>(); });
    table->addStartupWindow(StartupSlot::TfrmSelReader, [] { windows::instance<TfrmSelReader>(); });
    table->addStartupWindow(StartupSlot::TfrmZhaoxiang, [] { windows::instance<TfrmZhaoxiang>(); });

    table->add(QStringLiteral("actReaderType"), [] {
        // The reader types window is opened with picking turned off for the menu entry.
        windows::open<Tfrmreadertype>({}, [](Tfrmreadertype* w) { w->setPicking(false); });
    });
    table->add(QStringLiteral("actReaderMan"), [] {
        windows::open<Tfrmreader>(kFillScreen);
    });
    table->add(QStringLiteral("actAddReader"), [] { TfrmAddreader::showForNew(); });
    table->add(QStringLiteral("actReaderGs"), [] { windows::open<TfrmReaderGs>(); });
    table->add(QStringLiteral("actReaderZx"), [] { windows::open<TfrmReaderZx>(); });
    table->add(QStringLiteral("actReaderTk"), [] { windows::open<TfrmReaderTk>(); });
    table->add(QStringLiteral("actCamera"), [] { TfrmZhaoxiang::openPlain(); });
    table->add(QStringLiteral("actReaderFind"), [] { openReaderFind(QStringLiteral("读者资料查询"), std::nullopt); });
    table->add(QStringLiteral("actReaderExpired"), [] {
        // Day::today() is read when the action fires, so the condition always uses the day of the
        // click.
        openReaderFind(QStringLiteral("读者借阅证到期查询"), readerstore::expiredOn(Day::today()));
    });
    table->add(QStringLiteral("actTodayReaders"), [] {
        // today is read once, so the caption and the condition name the same day.
        const Day today = Day::today();
        openReaderFind(QStringLiteral("【") + today.toString() + QStringLiteral("】 办证读者"),
                       readerstore::registeredOn(today));
    });
    // The camera service goes into the registry beside the table; a lookup of camera::Window gets
    // this forwarder.
    registry::add<camera::Window>(std::make_shared<CameraWindow>());
    registry::add<entries::Table>(table);
}

// 【短信管理】: the SMS windows, each modal.
void registerSms() {
    auto table = std::make_shared<entries::Table>();
    table->add(QStringLiteral("actDuanXin"), [] { windows::open<TfrmDuanXinMain>(); });
    table->add(QStringLiteral("actDuanXinServer"), [] { windows::open<TfrmDuanXinServer>(); });
    table->add(QStringLiteral("actDuanxinEditpass"), [] { windows::open<TfrmDuanxinEditpass>(); });
    table->add(QStringLiteral("actDuanxinCz"), [] { windows::open<TfrmDuanxinCz>(); });
    registry::add<entries::Table>(table);
}

// The loan and return queries and the overdue list, from the menus and from the book and
// reader lists.
void registerLoanQueries() {
    auto table = std::make_shared<entries::Table>();
    table->add(QStringLiteral("actBookLendFind"), [] { TfrmbooklendFind::openFromMenu(); });
    table->add(QStringLiteral("actTodayBookLend"), [] { TfrmbooklendFind::openToday(); });
    table->add(QStringLiteral("actBookReturnFind"), [] { Tfrmbookreturnfind::openFromMenu(); });
    table->add(QStringLiteral("actTodayBookReturn"), [] { Tfrmbookreturnfind::openToday(); });
    table->add(QStringLiteral("actShowCq"), [] { TfrmShowCq::openOverdue(); });
    // These two forwarders let the book and reader lists open loan and return queries through the
    // registry.
    registry::add<readerlinks::Queries>(std::make_shared<ReaderQueries>());
    registry::add<booklinks::Queries>(std::make_shared<BookQueries>());
    registry::add<entries::Table>(table);
}

// Reader cards, the loan generator, and books handed out to readers (the window and its
// register in two modes).
void registerHandOutsAndCards() {
    auto table = std::make_shared<entries::Table>();
    table->add(QStringLiteral("actAllReader"), [] { windows::open<TfrmAllreader>(); });
    table->add(QStringLiteral("actCreateJh"), [] { windows::open<TfrmCreateJh>(); });
    // The hand-out window opens modal in the corner instead of with the default options.
    table->add(QStringLiteral("actBookFF"), [] { windows::open<TfrmBookFF>({windows::Show::Modal, windows::Place::Corner}); });
    // One helper opens the same register window in two modes: managing for actBookFFMan and not
    // managing for actBookFFFind, set through the setup callback.
    auto registerIn = [](bool managing) {
        windows::open<TfrmBookFFman>(kFillScreen, [managing](TfrmBookFFman* w) { w->setManaging(managing); });
    };
    table->add(QStringLiteral("actBookFFMan"), [registerIn] { registerIn(true); });
    table->add(QStringLiteral("actBookFFFind"), [registerIn] { registerIn(false); });
    registry::add<entries::Table>(table);
}

// 【排行统计】: the reader rankings and groups, the circulation rates, rent and fines.
void registerStatistics() {
    auto table = std::make_shared<entries::Table>();
    // One set of options, modal in the corner, shared by the three ranking windows.
    const windows::OpenOptions corner{windows::Show::Modal, windows::Place::Corner};
    table->add(QStringLiteral("actReaderSort"), [corner] { windows::open<TfrmReaderSort>(corner); });
    table->add(QStringLiteral("actReaderSortType"), [corner] { windows::open<TfrmReaderSortType>(corner); });
    table->add(QStringLiteral("actReaderSortDep"), [corner] { windows::open<TfrmReaderSortDep>(corner); });
    // actReaderFenlei is added by groupstatentries::add for TfrmReaderFenlei rather than by a
    // plain open call.
    groupstatentries::add<TfrmReaderFenlei>(*table, QStringLiteral("actReaderFenlei"), 3, false);
    table->add(QStringLiteral("actLiutong"), [] { windows::open<TfrmbookLiutong>(); });
    table->add(QStringLiteral("actFaKuan"), [] { windows::open<TfrmFaKuan>(); });
    registry::add<entries::Table>(table);
}

}  // namespace

void registerEntries() {
    registerReaders();
    registerSms();
    registerLoanQueries();
    // The counter and return entries register through their own functions, called in sequence with
    // the rest.
    registerCounterEntries();
    registerReturnEntries();
    registerHandOutsAndCards();
    registerStatistics();
}

}  // namespace circulation
