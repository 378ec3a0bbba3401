/*
 * Finds cover pictures on disk and stores them in a book row, downloads a picture to a file, and
 * reads the cover site's ISBN page for a picture address. Local covers take a path from coverFile,
 * alternativeCoverFile or secondCoverFile; coverOfFile checks the bytes and converts them with
 * storedForm. A Download runs once: start checks the address and file, then runs a timer and an
 * HTTP call side by side, and end lets whichever comes first win. CoverSiteFetcher's job runs on a
 * worker thread, fetching and parsing with cancellation checks between steps.
 */
#include "exchange/sources/Covers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStringDecoder>

#include "exchange/sources/PageReader.h"
#include "exchange/rules/IsbnText.h"
#include "core/AppPaths.h"
#include "core/DataSet.h"
#include "core/rules/TextRoutines.h"
#include "shell/Http.h"

namespace lookup {

namespace {

// A refused ISBN gives an empty path, so coverOfFile returns nothing and a Download with that file
// fails at start.
QString folderFile(const QString& folder, const QString& isbn) {
    if (!isFileIsbn(isbn)) return {};
    return paths::file(folder + isbn + QStringLiteral(".jpg"));
}

}  // namespace

QString coverFile(const QString& isbn) { return folderFile(QStringLiteral("bookpic/"), isbn); }
QString secondCoverFile(const QString& isbn) { return folderFile(QStringLiteral("bookpic/x/"), isbn); }

namespace {

// A cover as the book rows hold it: JPEG and BMP as they are, any other picture as JPEG.
QByteArray storedForm(const QByteArray& picture) {
    // JPEG data begin with FF D8 FF and BMP with "BM"; these are kept byte for byte, while any
    // other format, such as PNG, is decoded and saved again as JPEG at quality 90.
    if (picture.startsWith("\xFF\xD8\xFF") || picture.startsWith("BM")) return picture;
    QImage img;
    img.loadFromData(picture);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    img.save(&out, "JPG", 90);
    return jpeg;
}

// The picture of `file` shown and stored in the row under 图片 = CurrentIsbn + ".jpg".
QByteArray coverOfFile(DataSet& row, const QString& file) {
    QFile f(file);
    // An empty path or an unreadable file returns empty before the row is touched.
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    // The bytes must decode as a picture, so a file that only carries a .jpg name changes nothing.
    if (!isPicture(bytes)) return {};
    const QByteArray stored = storedForm(bytes);
    // The row is written only in insert or edit state; otherwise the picture is still returned for
    // display.
    if (row.isEditing()) {
        row.setValue(QStringLiteral("图片"), currentIsbn() + QStringLiteral(".jpg"));
        row.setValue(QStringLiteral("bookimage"), stored);
    }
    return stored;
}

}  // namespace

QByteArray loadCover(DataSet& row) { return coverOfFile(row, coverFile(currentIsbn())); }

QString alternativeCoverFile(int index) {
    return paths::file(QStringLiteral("bookpic/c/%1.jpg").arg(index));
}

// Index 3, for example, reads bookpic/c/3.jpg, with the same checks as loadCover.
QByteArray loadAlternativeCover(DataSet& row, int index) { return coverOfFile(row, alternativeCoverFile(index)); }

// ---- Downloads -----------------------------------------------------------------------

Download::Download(const QUrl& url, const QString& file, const CoverSettings& settings, QObject* parent)
    : QObject(parent), url_(url), file_(file), settings_(settings) {
    timer_.setSingleShot(true);
    // call_ is a QPointer, so it is null when no call was started; after the abort, end's running_
    // guard drops any answer that still comes.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (call_) call_->abort();
        end(false, QStringLiteral("连接超时"));
    });
}

void Download::start() {
    running_ = true;
    if (!net::isWebAddress(url_)) {
        // Early failures are queued so that finished never fires inside start(), keeping the
        // promise of one later answer.
        QMetaObject::invokeMethod(
            this, [this] { end(false, QStringLiteral("图片地址不是网址")); }, Qt::QueuedConnection);
        return;
    }
    if (file_.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { end(false, QStringLiteral("ISBN不能用作文件名")); }, Qt::QueuedConnection);
        return;
    }
    // The timer starts before the call, so it covers the whole transfer.
    timer_.start(settings_.timeoutMs);
    call_ = net::HttpCall::start(net::HttpRequest::get(url_, settings_.maxBytes), this);
    connect(call_, &net::HttpCall::answered, this,
            [this](const net::HttpAnswer& a) { answered(a.body, a.ok, a.error); });
}

void Download::answered(const QByteArray& body, bool ok, const QString& error) {
    if (!ok) {
        end(false, error);
        return;
    }
    if (!isPicture(body)) {
        end(false, QStringLiteral("下载的文件不是图片"));
        return;
    }
    // Creates the folder of the target, such as bookpic/, which QSaveFile needs.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile out(file_);
    // QSaveFile writes to a temporary file and renames it only on commit, so a short write or
    // failure leaves the old target in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
        end(false, QStringLiteral("图片文件无法写入"));
        return;
    }
    end(true, QString());
}

void Download::end(bool ok, const QString& error) {
    // The first of time-out, answer or early error ends the download; every later call returns
    // here.
    if (!running_) return;
    running_ = false;
    timer_.stop();
    ok_ = ok;
    error_ = error;
    emit finished(ok);
}

Download* DownloadUrlToFile(const QString& address, const QString& file, QObject* parent,
                            std::function<void(bool ok)> done) {
    auto* d = new Download(QUrl(address.trimmed()), file, coverSettings(), parent);
    // Because d is the context object, the connection goes away with d; deleteLater is used
    // because d is still inside its own signal.
    QObject::connect(d, &Download::finished, d, [d, done = std::move(done)](bool ok) {
        d->deleteLater();
        if (done) done(ok);
    });
    // Starting after the connect is enough, since finished always comes later from the event loop.
    d->start();
    return d;
}

bool isPicture(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // canRead accepts a known header, and read must also decode to a non-null image.
    return reader.canRead() && !reader.read().isNull();
}

// ---- The cover site ------------------------------------------------------------------

QString pageText(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The stateless decoder sets hasError when any byte is not valid UTF-8; the whole body is then
    // read as GBK.
    const QString text = utf8(body);
    return utf8.hasError() ? fromGbk(body) : text;
}

bool coverPageSaysNotFound(const QString& page) {
    return page.contains(QStringLiteral("豆瓣评论暂时没有收录此书")) || page.contains(QStringLiteral("您提供的ISBN号码不正确"));
}

QString mainPictureAddress(const QString& page) {
    // A page the reader refuses, or one without the element, gives nullopt and so an empty
    // address.
    return QString::fromUtf8(html::takeFrom(page.toUtf8(), html::Take::MainPicture).value_or(QByteArray()));
}

QString secondPictureAddress(const QString& address) {
    // The copy is needed because QString::replace changes the string in place.
    return QString(address).replace(QStringLiteral("lpic"), QStringLiteral("mpic"));
}

CoverSiteFetcher::CoverSiteFetcher(QObject* parent) : CoverSiteFetcher(coverSettings(), parent) {}

CoverSiteFetcher::CoverSiteFetcher(CoverSettings settings, QObject* parent)
    : ThreadedFetcher(parent), settings_(std::move(settings)) {
    setTimeout(settings_.timeoutMs);
}

ThreadedFetcher::Job CoverSiteFetcher::job(const Request& r) {
    // The job captures copies of the site and the trimmed ISBN, never the fetcher, so it can
    // outlive it.
    return [site = settings_.site, isbn = r.text.trimmed()](WorkerContext& context) -> Outcome {
        if (!site.isValid()) return {Outcome::Status::Unavailable, QStringLiteral("没有设置封面图片网站的地址！")};
        if (!isFileIsbn(isbn)) return {Outcome::Status::NotFound, QString()};
        QUrl page = site;
        // With an empty site path and ISBN 9787111111111, the path becomes "/isbn/9787111111111/".
        page.setPath(page.path() + QStringLiteral("/isbn/") + isbn + QStringLiteral("/"));
        const net::HttpAnswer a =
            net::getWaiting(net::HttpRequest::get(page, kMaxCoverPage), [&context] { return context.cancelled(); });
        // Checked after each blocking step, so a cancelled request does not report a transport
        // failure.
        if (context.cancelled()) return {Outcome::Status::Cancelled, QString()};
        if (!a.ok)
            return {a.status == 404 ? Outcome::Status::NotFound : Outcome::Status::Failed,
                    QStringLiteral("封面图片网站：%1").arg(a.error)};
        const html::Read<QString> address = html::readWithin<QString>(
            [body = a.body] {
                const QString text = pageText(body);
                // A not-found page yields an empty address: no record is given, and Found with
                // nothing delivered becomes NotFound in Fetcher::finish.
                return coverPageSaysNotFound(text) ? QString() : mainPictureAddress(text);
            },
            [&context] { return context.cancelled(); });
        if (context.cancelled()) return {Outcome::Status::Cancelled, QString()};
        if (!address) return {Outcome::Status::Failed, QStringLiteral("封面图片网站：%1").arg(address.refusal)};
        if (!address->isEmpty()) {
            Record rec;
            // Resolution uses the final address after redirects when there is one, so a relative
            // "/pic/1.jpg" gets the page's host.
            rec.coverUrl = (a.url.isValid() ? a.url : page).resolved(QUrl(*address)).toString();
            context.found({rec});
        }
        return {Outcome::Status::Found, QString()};
    };
}

}  // namespace lookup
