#pragma once
// Cover pictures of the book look-ups. Every source ends in one file, bookpic/ + ISBN + ".jpg"
// under the program folder, which the entry window then shows and stores in the row; the cover
// site's second picture goes to bookpic/x/ + ISBN + ".jpg".
//
// DownloadUrlToFile fetches one picture: only http and https addresses, at most the setting
// [covers] maxsize, within [covers] timeout; the data are written to a temporary file beside
// the target and renamed over it only when they are a picture, so a failed download never
// leaves a half file or a page posing as a picture. It answers once, later, with success or
// failure.
//
// The cover site: its ISBN page (site + "/isbn/" + ISBN + "/") names the main picture in the
// element "mainpic" (its link's address), which must stand on the page's eleventh line or
// later; a page saying that the site holds no such book, a placeholder picture or no such
// element give no picture.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "exchange/sources/Fetcher.h"
#include "exchange/sources/LookupSettings.h"

class DataSet;

namespace lookup {

// bookpic/ + ISBN + ".jpg" and bookpic/x/ + ISBN + ".jpg" under the program folder; empty when
// the ISBN may not name a file (isFileIsbn).
QString coverFile(const QString& isbn);
QString secondCoverFile(const QString& isbn);

// The load cover (Button2) below the window: when bookpic/ + CurrentIsbn + ".jpg" holds a
// picture, the edited row gets 图片 := CurrentIsbn + ".jpg" and bookimage := the picture (when
// it is in insert or edit state), and the picture is returned for the window to show. JPEG and
// BMP are stored as they are, any other picture as JPEG (the form the book rows hold). Without
// such a file the result is empty (the window clears its picture) and the row keeps 图片 and
// bookimage. Throws DbError when the row cannot be written.
QByteArray loadCover(DataSet& row);

// The alternative pictures of 换一幅图: bookpic/c/ + index + ".jpg", loaded as loadCover does
// (the cover file of CurrentIsbn itself is not replaced).
QString alternativeCoverFile(int index);
QByteArray loadAlternativeCover(DataSet& row, int index);

class Download : public QObject {
    Q_OBJECT
public:
    Download(const QUrl& url, const QString& file, const CoverSettings& settings, QObject* parent = nullptr);
    // Starts; finished follows later, once.
    void start();
    bool ok() const { return ok_; }
    // Why it failed, in Chinese (no address).
    QString error() const { return error_; }

signals:
    void finished(bool ok);

private:
    void end(bool ok, const QString& error);
    void answered(const QByteArray& body, bool ok, const QString& error);

    QUrl url_;
    QString file_;
    CoverSettings settings_;
    QPointer<net::HttpCall> call_;
    QTimer timer_;
    bool running_ = false;
    bool ok_ = false;
    QString error_;
};

// Downloads `address` to `file`; `done(ok)` is called once, later, on the caller's thread. The
// download belongs to `parent` and deletes itself when done.
Download* DownloadUrlToFile(const QString& address, const QString& file, QObject* parent,
                            std::function<void(bool ok)> done);

// True when `data` is a picture the program can show.
bool isPicture(const QByteArray& data);

// The cover site's page: true when it says the site has no such book.
bool coverPageSaysNotFound(const QString& page);
// The main picture's address of the page, or empty (also for a page that could not be
// parsed), taken by the page reader within the bounds of PageReader.h.
QString mainPictureAddress(const QString& page);
// The second picture's address: every "lpic" replaced by "mpic".
QString secondPictureAddress(const QString& address);

// The cover site as a fetcher: a Picture request gives one record whose coverUrl is the main
// picture's address (resolved against the page), or NotFound. The page is fetched and read on a
// worker thread, at most kMaxCoverPage bytes of it, and parsed only within the bounds of
// PageReader.h (a page not read in time fails the look-up); the request's time-out ends the
// look-up whatever the page does.
class CoverSiteFetcher : public ThreadedFetcher {
    Q_OBJECT
public:
    explicit CoverSiteFetcher(QObject* parent = nullptr);
    CoverSiteFetcher(CoverSettings settings, QObject* parent = nullptr);

    Source source() const override { return Source::CoverSite; }
    bool canFetch(Request::Kind kind) const override { return kind == Request::Kind::Picture; }

protected:
    Job job(const Request& r) override;

private:
    CoverSettings settings_;
};

// The most bytes of a book page of the cover site (real pages are a few hundred KB).
constexpr qint64 kMaxCoverPage = 1024 * 1024;

// A page's bytes as text: UTF-8 when they are valid UTF-8, else GBK.
QString pageText(const QByteArray& body);

}  // namespace lookup
