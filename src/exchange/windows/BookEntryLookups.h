#pragma once
// The book entry window's look-ups (catalogue/BookLookups.h), registered by the exchange
// subsystem at start-up: the ISBN and title searches with their sources (Z39.50 among them
// when a server is set), the outside API, the cover buttons, the reference catalogue, the
// national library's sessions. Each window gets its own BookEntryHost, a child of the window
// that carries its searches (BookLookup.h) and its progress window; one search runs at a time
// (a click meanwhile is ignored), and closing the window ends the search it runs.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "catalogue/BookLookups.h"
#include "exchange/sources/BookLookup.h"
#include "exchange/windows/LookupWindows.h"

namespace nlc {
class Client;
}

namespace lookup {
class TFrame_GT;
}

class ExchangeLookups : public booklookup::Handlers {
public:
    using ClientSource = std::function<std::shared_ptr<nlc::Client>()>;
    // `nationalLibrary`: the national library's client library, opened at each showing (the
    // run's library of the settings by default).
    explicit ExchangeLookups(ClientSource nationalLibrary = {});

    void shown(TfrmAddBook& window) override;
    void closing(TfrmAddBook& window) override;
    bool handles(booklookup::Action a) const override;
    void run(booklookup::Action a, TfrmAddBook& window) override;

private:
    ClientSource nationalLibrary_;
};

// One entry window's side of the look-ups: the searches' host over the window.
class BookEntryHost : public QObject, public lookup::LookupHost {
    Q_OBJECT
public:
    explicit BookEntryHost(TfrmAddBook& window);
    ~BookEntryHost() override;

    // The window's host, made on first use.
    static BookEntryHost& of(TfrmAddBook& window);

    lookup::BookLookup& search() { return lookup_; }
    // The options of a search from the window's look-up group and the settings.
    lookup::BookLookup::IsbnOptions options() const;
    // 换一幅图: the next alternative picture, up to the last.
    void nextCover();
    // 备服务器 chosen: a session of the national library's web catalogue, when it is set.
    void openWebSession();

    DataSet& row() override;
    bool ask(const QString& text) override;
    void warn(const QString& text) override;
    void plain(const QString& text) override;
    void error(const QString& text) override;
    bool chooseBook(DataSet& candidates, bool underIsbnBox) override;
    int chooseRecord(const lookup::Records& records) override;
    void progressOpen(const QString& text, lookup::ProgressStyle style) override;
    void progressStep(int percent, const QString& text) override;
    void progressClose() override;
    void loadCover() override;
    void clearCover() override;
    void status(const QString& text) override;
    void finished(lookup::Ending e) override;

private:
    TfrmAddBook& window_;
    lookupwindows::SearchProgress progress_;
    lookup::TFrame_GT* frame_ = nullptr;
    lookup::BookLookup lookup_;  // last: it is ended before the rest goes
};
