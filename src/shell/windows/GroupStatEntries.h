#pragma once
// The main window's entries of a group statistics window, added to a subsystem's table:
// `prefix`1 .. `prefix`N each open the window W, check the button of the entry's column (Tfrmmain::groupStatistics) and count by it.

#include <QString>

#include "shell/Entries.h"
#include "shell/Windows.h"
#include "shell/windows/mainDlg.h"

namespace groupstatentries {

template <typename W>
void add(entries::Table& table, const QString& prefix, int count, bool maximised) {
    for (int i = 1; i <= count; ++i) {
        const QString entry = prefix + QString::number(i);
        const QString column = Tfrmmain::groupStatistics().value(entry);
        table.add(entry, [column, maximised] {
            windows::open<W>({}, [column, maximised](W* w) {
                if (maximised) w->setWindowState(w->windowState() | Qt::WindowMaximized);
                w->choose(column);
                w->bt(column);
            });
        });
    }
}

}  // namespace groupstatentries
