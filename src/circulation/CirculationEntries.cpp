#include "circulation/CirculationEntries.h"

#include "circulation/CounterEntries.h"
#include "circulation/duanxinCzDlg.h"
#include "circulation/duanxinEditpass.h"
#include "circulation/duanxinManinDlg.h"
#include "circulation/duanxinServer.h"
#include "shell/Entries.h"
#include "shell/Windows.h"

namespace circulation {

namespace {

// 【短信管理】: the SMS windows, each modal.
void registerSms() {
    entries::add(QStringLiteral("actDuanXin"), [] { windows::open<TfrmDuanXinMain>(); });
    entries::add(QStringLiteral("actDuanXinServer"), [] { windows::open<TfrmDuanXinServer>(); });
    entries::add(QStringLiteral("actDuanxinEditpass"), [] { windows::open<TfrmDuanxinEditpass>(); });
    entries::add(QStringLiteral("actDuanxinCz"), [] { windows::open<TfrmDuanxinCz>(); });
}

}  // namespace

void registerEntries() {
    registerSms();
    registerCounterEntries();
}

}  // namespace circulation
