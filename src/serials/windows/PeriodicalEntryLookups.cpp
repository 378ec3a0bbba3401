/*
 * Connects the periodical entry window to its outside search. The handlers answer only the Search
 * action: on a click they find or make the window's host and hand its search the two search texts
 * and the two radio choices. The host is a QObject child of the window, and of() reuses the one
 * already there. It passes the search's callbacks on to the window's boxes, the record picker and
 * its own progress window. When the window closes, the host is deleted, and its destructor stops
 * the search first.
 */
#include "serials/windows/PeriodicalEntryLookups.h"

#include "exchange/windows/LookupWindows.h"
#include "serials/windows/addqikandlg.h"

using periodicallookups::Action;
using lookup::PeriodicalEnding;

// ---- The handlers ------------------------------------------------------------------------

bool PeriodicalLookupHandlers::handles(Action a) const { return a == Action::Search; }

void PeriodicalLookupHandlers::run(Action a, TfrmAddqikan& window) {
    // A search needs an open record because the host's row() dereferences window.record() without
    // a check; a window with no record ignores the click.
    if (a != Action::Search || !window.record()) return;
    // A click while a search runs is ignored.
    PeriodicalEntryHost::of(window).search().search(window.issnText(), window.titleSearchText(),
                                                    {window.searchByIssn(), window.mainServer()});
}

void PeriodicalLookupHandlers::closing(TfrmAddqikan& window) {
    // The search ends with its host: no reply reaches a closed window.
    delete PeriodicalEntryHost::find(window);
}

// ---- One window's host -------------------------------------------------------------------

PeriodicalEntryHost::PeriodicalEntryHost(TfrmAddqikan& window)
    : QObject(&window), window_(window), lookup_(std::make_unique<lookup::PeriodicalLookup>(*this)) {
    setObjectName(QStringLiteral("periodicalEntryLookups"));
}

PeriodicalEntryHost::~PeriodicalEntryHost() {
    lookup_.reset();  // stops a running search and closes its progress window
}

// Only direct children are searched, so a host is found only when the window itself is its parent,
// as the constructor makes it; before the first of() this returns nullptr.
PeriodicalEntryHost* PeriodicalEntryHost::find(TfrmAddqikan& window) {
    return window.findChild<PeriodicalEntryHost*>(QString(), Qt::FindDirectChildrenOnly);
}

PeriodicalEntryHost& PeriodicalEntryHost::of(TfrmAddqikan& window) {
    if (PeriodicalEntryHost* host = find(window)) return *host;
    return *new PeriodicalEntryHost(window);
}

// There is no null check here; run() refuses to start a search when record() is empty, so every
// search begins with a row.
DataSet& PeriodicalEntryHost::row() { return *window_.record(); }

void PeriodicalEntryHost::setIssnBox(const QString& text) { window_.setIssnText(text); }

int PeriodicalEntryHost::chooseRecord(const lookup::Records& records) { return lookupwindows::chooseRecord(records); }

void PeriodicalEntryHost::progressOpen(const QString& text) { progress_.open(text); }
void PeriodicalEntryHost::progressStep(int percent, const QString& text) { progress_.step(percent, text); }
void PeriodicalEntryHost::progressClose() { progress_.close(); }

// A refused search puts the focus back in the box that was searched so its text can be corrected.
// A filled one clears that box and moves on to 期刊编号. Untouched leaves the window as it is.
void PeriodicalEntryHost::finished(PeriodicalEnding e) {
    switch (e) {
    case PeriodicalEnding::Untouched: break;
    case PeriodicalEnding::IssnRefused: window_.focusIssn(); break;
    case PeriodicalEnding::TitleRefused: window_.focusTitleSearch(); break;
    case PeriodicalEnding::IssnFilled:
        window_.setIssnText(QString());
        window_.focusNumber();
        break;
    case PeriodicalEnding::TitleFilled:
        window_.setTitleSearchText(QString());
        window_.focusNumber();
        break;
    }
}
