#pragma once
// The periodical entry window's outside look-ups (serials/PeriodicalLookups.h), registered at
// start-up: by ISSN on the book-data service ("主服务器") or the national library's web
// catalogue through the page fetch ("备服务器"), by title on the service. Each window gets its
// own PeriodicalEntryHost, a child of the window that carries its search (PeriodicalLookup.h)
// and its progress window; one search runs at a time, and closing the window ends it.

#include <QObject>
#include <memory>

#include "exchange/sources/PeriodicalLookup.h"
#include "exchange/windows/LookupWindows.h"
#include "serials/PeriodicalLookups.h"

class PeriodicalLookupHandlers : public periodicallookups::Handlers {
public:
    bool handles(periodicallookups::Action a) const override;
    void run(periodicallookups::Action a, TfrmAddqikan& window) override;
    void closing(TfrmAddqikan& window) override;
};

// One entry window's side of the look-ups: the search's host over the window.
class PeriodicalEntryHost : public QObject, public lookup::PeriodicalHost {
    Q_OBJECT
public:
    explicit PeriodicalEntryHost(TfrmAddqikan& window);
    ~PeriodicalEntryHost() override;

    // The window's host, made on first use (of); the one it has, or nullptr (find).
    static PeriodicalEntryHost& of(TfrmAddqikan& window);
    static PeriodicalEntryHost* find(TfrmAddqikan& window);

    lookup::PeriodicalLookup& search() { return *lookup_; }

    DataSet& row() override;
    void setIssnBox(const QString& text) override;
    int chooseRecord(const lookup::Records& records) override;
    void progressOpen(const QString& text) override;
    void progressStep(int percent, const QString& text) override;
    void progressClose() override;
    void finished(lookup::PeriodicalEnding e) override;

private:
    TfrmAddqikan& window_;
    lookupwindows::SearchProgress progress_;
    std::unique_ptr<lookup::PeriodicalLookup> lookup_;
};
