#pragma once
// The look-ups of the book entry window without its screen: the ISBN search with its chain of
// sources, the title search, the outside API's book request and the cover search. The window
// implements LookupHost (its row, its boxes, its pickers and progress window, its cover) and
// starts a search; everything else happens here, asynchronously, so the window keeps painting.
//
// The ISBN search (searchIsbn), in order:
//   1. the ISBN box's text, trimmed, shorter than 10 characters: "请输入13位ISBN号，不需要横线！";
//   2. CurrentIsbn := that text;
//   3. books of 书籍资料 with this ISBN (one per title and volume): "检测到系统中已经存在相同的ISBN,
//      是否调出相应信息？"; Yes copies one of them (the book picker for several);
//   4. with 预编库 ticked, the pre-catalogued records of this ISBN: one is copied (the picker, under
//      the ISBN box, for several), 索书号 and 种次号 following its class;
//   5. the chain of the chosen source:
//        主服务器  book-data service -> national library -> English books
//        备服务器                       national library -> English books
//        英文图书                                           English books
//        Z39.50    the Z39.50 server -> the outside book-information API
//      The service hands over on "Not Found" and on any failure, the national library on "notf"
//      (and when its client library is not installed); the English source is the last link
//      and reports "未找到匹配记录！" or "无法连接到服务器，请检查网络，或者选用其他服务器！".
//      After the service's record, with covers on, its price (when the record came alone) and
//      cover picture; after the English source's record, its cover picture.
//      The Z39.50 search shows its status texts (LookupHost::status); one record fills the row,
//      several go to the picker; without a record (nothing found, no connection, a time-out) the
//      outside API is asked for the ISBN box's text. When the search is over the status line
//      shows "等待搜索......", unless it failed (no connection, a time-out): then its failure text
//      stays. After a Z39.50 record, with covers on, the cover search of the record's ISBN
//      follows.
//
// The title search asks the book-data service, or with the source Z39.50 the Z39.50 server
// (which falls back to the outside API for the ISBN box's text like the ISBN search).
//
// Every search ends, on every path, with the progress window closed, one call of
// LookupHost::finished and the signal done().

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "catalogue/BookLookups.h"
#include "exchange/sources/Fetcher.h"

class DataSet;

namespace lookup {

// The sources of the ISBN search: the radio buttons 主服务器, 备服务器, 英文图书 and Z39.50.
using IsbnSource = booklookup::Source;

// What becomes of the window's boxes and focus when a search ends.
using Ending = booklookup::Ending;

enum class ProgressStyle {
    Bar,    // TfrmDaoChu: a text and a bar
    Cover,  // TfrmDaochu1: "系统正在搜索封面图片,请稍后......"
};

class LookupHost {
public:
    virtual ~LookupHost() = default;

    // The edited row: a dataset on 书籍资料 with every column, in insert or edit state.
    virtual DataSet& row() = 0;

    // Messages ("提示"): a Yes/No question with the information icon, a warning, the plain
    // message box, the error dialog. By default through msg::.
    virtual bool ask(const QString& text);
    virtual void warn(const QString& text);
    virtual void plain(const QString& text);
    virtual void error(const QString& text);

    // The book picker (TfrmSelBook) over `candidates`; true when the librarian chose, the
    // dataset then standing on the chosen row. `underIsbnBox`: placed under the ISBN box.
    virtual bool chooseBook(DataSet& candidates, bool underIsbnBox) = 0;
    // The result picker (TfrmSelWebBook, rows by pickerRow): the index chosen, or -1.
    virtual int chooseRecord(const Records& records) = 0;

    // The progress window: a new one shown with `text` (bar at 10), its bar and text, closed.
    virtual void progressOpen(const QString& text, ProgressStyle style) = 0;
    virtual void progressStep(int percent, const QString& text) = 0;
    virtual void progressClose() = 0;

    // Button2: shows bookpic/ + CurrentIsbn + ".jpg" and stores it in the row (clears the
    // picture without such a file).
    virtual void loadCover() = 0;
    // Clears the cover picture shown.
    virtual void clearCover() = 0;
    // A status text of the search (the status line Label43); by default not shown.
    virtual void status(const QString& text);

    // The search has ended; the window shows the row anew and handles its boxes and focus.
    virtual void finished(Ending e) = 0;
};

class BookLookup : public QObject {
    Q_OBJECT
public:
    explicit BookLookup(LookupHost& host, FetchManager& sources = manager(), QObject* parent = nullptr);
    ~BookLookup() override;

    struct IsbnOptions {
        IsbnSource source = IsbnSource::Main;
        bool precatalogue = false;  // 预编库 ticked
        bool covers = true;         // the cover buttons are shown (setting Hh)
        int ss = 1;                 // the cover search after a Z39.50 record (setting Ss)
        QString isbnBox;            // the ISBN box as typed: the outside API's ISBN after a Z39.50 miss
    };
    // SpeedButton8: the ISBN box's text as typed.
    void searchIsbn(const QString& typed, const IsbnOptions& options);
    // SpeedButton16: the title box's text as typed ("请输入书名！", "书名太短！" under 4 bytes);
    // the book-data service, or the Z39.50 server when that is the source.
    void searchTitle(const QString& typed);
    void searchTitle(const QString& typed, const IsbnOptions& options);
    // Button12: the outside API's book request for the ISBN box's text.
    void searchBookInfo(const QString& typed);
    // The cover buttons: CurrentIsbn := the ISBN box's trimmed text when it has one; then, with
    // a CurrentIsbn, the cover search of `ss` (1: the cover site, 0: the API's picture). Both
    // show the cover progress window while they run; the API's time-out is said in a warning.
    void searchCover(const QString& typed, int ss);

    bool isRunning() const { return running_; }
    // Ends the running search (progress closed, done emitted; finished is not called).
    void cancel();

signals:
    void done();

private:
    void begin();
    void end(Ending e);
    void fetch(Source s, const Request& r, std::function<void(const Outcome&)> then);
    void retire();
    void openProgress(const QString& text, ProgressStyle style = ProgressStyle::Bar);
    void closeProgress(bool complete);
    // The chosen one of the records: the only one, or the picker's choice (-1: none).
    int choose();
    bool fill(const Record& r);
    // The chosen record written into the row; without a choice the search ends with `none`, and
    // when the row cannot be written with Kept.
    std::optional<Record> fillChosen(Ending none);
    void download(const QString& address, const QString& file, std::function<void(bool)> then);

    bool copyDuplicate(const QString& isbn);
    bool copyPrecatalogued(const QString& typed, const QString& isbn, bool* stop);
    void mainService(const QString& isbn);
    void priceAndCover(const QString& isbn, bool alone);
    void nationalLibrary(const QString& isbn);
    void englishBooks(const QString& isbn);
    void z3950(Request::Kind kind, const QString& text);
    void bookInfo(const QString& isbn);
    void coverSite(Ending e);
    void apiPicture(Ending e);

    LookupHost& host_;
    FetchManager& sources_;
    QPointer<Fetcher> fetcher_;
    Records records_;
    IsbnOptions options_;
    bool running_ = false;
    bool progressOpen_ = false;
    quint64 run_ = 0;  // the search's number; callbacks of an earlier one are dropped
};

}  // namespace lookup
