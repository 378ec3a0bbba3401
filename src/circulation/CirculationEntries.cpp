#include "circulation/CirculationEntries.h"

#include "circulation/bookliutongDlg.h"
#include "circulation/duanxinCzDlg.h"
#include "circulation/duanxinEditpass.h"
#include "circulation/duanxinManinDlg.h"
#include "circulation/duanxinServer.h"
#include "circulation/fakuanDlg.h"
#include "circulation/readerFenleiDlg.h"
#include "circulation/readerSortDlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/mainDlg.h"

namespace circulation {

namespace {

// 【短信管理】: the SMS windows, each modal.
void registerSms() {
    entries::add(QStringLiteral("actDuanXin"), [] { windows::open<TfrmDuanXinMain>(); });
    entries::add(QStringLiteral("actDuanXinServer"), [] { windows::open<TfrmDuanXinServer>(); });
    entries::add(QStringLiteral("actDuanxinEditpass"), [] { windows::open<TfrmDuanxinEditpass>(); });
    entries::add(QStringLiteral("actDuanxinCz"), [] { windows::open<TfrmDuanxinCz>(); });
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
    registerSms();
    registerStatistics();
}

}  // namespace circulation
