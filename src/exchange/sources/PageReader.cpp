#include "exchange/sources/PageReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace html {

namespace {

using Clock = std::chrono::steady_clock;

// The bounds of the reading running on this thread, while one runs.
thread_local const detail::Bounds* current = nullptr;

// The most the page reader may write back: the text of a page is never longer than its markup.
qsizetype mostWritten(const QByteArray& page) { return page.size() * 2 + 64 * 1024; }

// The page reader, next to the program's executable.
const QByteArray& readerPath() {
    static const QByteArray path =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kReaderProgram));
    return path;
}

bool writeAll(int fd, const QByteArray& data) {
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// One run of the page reader: started on a page, ended (killed if need be) and reaped when it
// goes out of scope.
class ReaderRun {
public:
    ReaderRun(const QByteArray& page, Take what) {
        // The page reaches its standard input from a file in memory: nothing to feed while it runs.
        const int in = memfd_create("page", MFD_CLOEXEC);
        if (in < 0) return;
        int out[2];
        if (!writeAll(in, page) || lseek(in, 0, SEEK_SET) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            ::close(in);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        char* argv[] = {const_cast<char*>(readerPath().constData()), const_cast<char*>(takeName(what)), nullptr};
        const int started = posix_spawn(&pid_, readerPath().constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in);
        ::close(out[1]);
        if (started != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        out_ = out[0];
    }
    ~ReaderRun() {
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
    }
    ReaderRun(const ReaderRun&) = delete;
    ReaderRun& operator=(const ReaderRun&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads what the reader writes, at most up to `wait`; false once it wrote all (its output
    // closed).
    bool readSome(int waitMs, QByteArray& into) {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return true;
        char buffer[64 * 1024];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n < 0) return errno == EINTR || errno == EAGAIN;
        into.append(buffer, n);
        return n > 0;
    }

    // Its exit status once it ended; nothing while it still runs.
    std::optional<int> ended() {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) return std::nullopt;
        pid_ = -1;
        return r < 0 ? -1 : status;
    }

private:
    void reap() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace

QString tooDeepText() { return QStringLiteral("网页结构太复杂，无法读取，已放弃。"); }

QString tooSlowText() { return QStringLiteral("网页太复杂，%1秒内没有读完，已放弃。").arg(kReadLimitMs / 1000); }

QString readerFailedText() {
    return QStringLiteral("无法启动程序文件夹中读取网页的程序%1，网页没有读取。").arg(QLatin1String(kReaderProgram));
}

std::optional<QByteArray> takeFrom(const QByteArray& utf8, Take what) {
    const detail::Bounds outside{{}, Clock::now() + std::chrono::milliseconds(kReadLimitMs)};
    const detail::Bounds& bounds = current ? *current : outside;
    ReaderRun reader(utf8, what);
    if (!reader.started()) throw ReadingEnded{readerFailedText()};
    QByteArray written;
    std::optional<int> status;
    // Until the reader ended and all it wrote is read.
    for (bool open = true; open || !status;) {
        if (bounds.cancelled && bounds.cancelled()) throw ReadingEnded{};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(bounds.deadline - Clock::now()).count();
        if (left <= 0) throw ReadingEnded{tooSlowText()};
        const int wait = int(qMin<qint64>(left, 50));
        if (open) {
            open = reader.readSome(wait, written);
            if (written.size() > mostWritten(utf8)) return std::nullopt;
        } else {
            ::poll(nullptr, 0, 1);  // it closed its output: it is ending
        }
        if (!status) status = reader.ended();
    }
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == kTaken) return written;
    return std::nullopt;
}

Read<std::any> detail::readBounded(const std::function<std::any()>& read, const Bounds& bounds) {
    const Bounds* outer = current;
    current = &bounds;
    Read<std::any> r;
    try {
        r.value = read();
    } catch (const ReadingEnded& e) {
        r.refusal = e.why;
    } catch (...) {
        r.refusal = tooDeepText();
    }
    current = outer;
    return r;
}

// ---- The asynchronous form ------------------------------------------------------------------

// One reading, shared by its thread and the reader waiting for it.
struct PageReader::Run {
    std::mutex lock;
    std::atomic<bool> dropped{false};  // nobody waits any more: the page reader is ended
    PageReader* owner = nullptr;       // the reader waiting, cleared when it stops waiting
    Read<std::any> result;
};

PageReader::PageReader(QObject* parent) : QObject(parent) {}

PageReader::~PageReader() { cancel(); }

void PageReader::start(std::function<std::any()> read, std::function<void(Read<std::any>)> done) {
    cancel();
    done_ = std::move(done);
    auto run = std::make_shared<Run>();
    run->owner = this;
    const int limitMs = limitMs_;
    try {
        std::thread([run, read = std::move(read), limitMs] {
            const detail::Bounds bounds{[run] { return run->dropped.load(); },
                                        Clock::now() + std::chrono::milliseconds(limitMs)};
            Read<std::any> result = detail::readBounded(read, bounds);
            std::lock_guard<std::mutex> l(run->lock);
            if (!run->owner) return;
            run->result = std::move(result);
            PageReader* owner = run->owner;
            QMetaObject::invokeMethod(owner, [owner, run] { owner->arrived(run); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: refused, later, as a reading is answered.
        run->result.refusal = tooSlowText();
        QMetaObject::invokeMethod(this, [this, run] { arrived(run); }, Qt::QueuedConnection);
    }
    running_ = run;
}

void PageReader::cancel() {
    if (running_) {
        std::lock_guard<std::mutex> l(running_->lock);
        running_->owner = nullptr;
        running_->dropped = true;
    }
    running_.reset();
    done_ = nullptr;
}

void PageReader::arrived(const std::shared_ptr<Run>& run) {
    if (run != running_ || !done_) return;
    running_.reset();
    const std::function<void(Read<std::any>)> done = std::move(done_);
    done_ = nullptr;
    done(std::move(run->result));
}

}  // namespace html
