#include "shell/Http.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <curl/curl.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shell/IoErrors.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// One transfer: made on the caller's thread, run on the network thread. Apart from
// `cancelled`, only the network thread touches it once it is submitted.
struct Transfer {
    Transfer(const HttpRequest& r, std::function<void(const HttpAnswer&)> d)
        : request(r), deliver(std::move(d)), current(r.url), post(r.post) {
        request.maxBytes = qMax<qint64>(1, request.maxBytes);
    }

    HttpRequest request;
    std::function<void(const HttpAnswer&)> deliver;  // called once, on the network thread
    std::atomic<bool> cancelled{false};

    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QUrl current;  // the address asked now (after redirects)
    bool post;
    int redirects = 0;
    QByteArray body;
    bool tooLarge = false;
    Clock::time_point started;
    Clock::time_point lastActivity;
};

// The body as it streams in, cut at the byte that passes the cap: returning less than was
// handed over ends the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = Clock::now();
    if (t->body.size() + qint64(n) > t->request.maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->body.capacity() == 0) {
        // Room for the whole body at once (the announced length, or the cap): a body grown step
        // by step would be copied at each step, and hold up to three times its size meanwhile.
        // Only the pages written to take memory.
        curl_off_t announced = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        t->body.reserve(qsizetype(announced > 0 ? qMin<qint64>(announced, t->request.maxBytes) : t->request.maxBytes));
    }
    t->body.append(data, qsizetype(n));
    return n;
}

size_t onHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->lastActivity = Clock::now();
    return size * count;
}

QString proxyFailedText() { return QStringLiteral("无法通过代理服务器连接"); }

// The Chinese text of a failed transfer (no address in it); the common causes are told as
// every network failure of the program tells them.
QString failureText(CURLcode code, bool proxied) {
    using R = QNetworkReply;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY: return proxyFailedText();
    case CURLE_COULDNT_CONNECT: return proxied ? proxyFailedText() : ioerrors::networkCause(R::ConnectionRefusedError);
    case CURLE_COULDNT_RESOLVE_HOST: return ioerrors::networkCause(R::HostNotFoundError);
    case CURLE_OPERATION_TIMEDOUT: return ioerrors::networkCause(R::TimeoutError);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return ioerrors::networkCause(R::RemoteHostClosedError);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return ioerrors::networkCause(R::SslHandshakeFailedError);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return QStringLiteral("不支持的地址");
    default: break;
    }
    return QStringLiteral("网络错误（%1）").arg(int(code));
}

HttpAnswer failed(const QString& error) {
    HttpAnswer a;
    a.error = error;
    return a;
}

// The network thread of the run with its libcurl multi handle. It is started by the first
// transfer and stopped when the program exits (after which transfers fail at once).
class Engine {
public:
    static Engine& instance() {
        // Never deleted: a worker may still ask for a transfer while the program exits.
        static Engine* engine = [] {
            auto* e = new Engine;
            std::atexit([] { instance().stop(); });
            return e;
        }();
        return *engine;
    }

    void submit(const std::shared_ptr<Transfer>& t) {
        {
            std::lock_guard<std::mutex> l(lock_);
            if (!stopped_) {
                incoming_.push_back(t);
                curl_multi_wakeup(multi_);
                return;
            }
        }
        finish(*t, failed(QStringLiteral("程序正在退出")));
    }

    // The loop looks at the transfers again (one was cancelled).
    void wake() { curl_multi_wakeup(multi_); }

private:
    Engine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> l(lock_);
            stopped_ = true;
        }
        curl_multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
    }

    void run() {
        std::vector<std::shared_ptr<Transfer>> active;
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> fresh;
            {
                std::lock_guard<std::mutex> l(lock_);
                if (stopped_) break;
                fresh.swap(incoming_);
            }
            for (const auto& t : fresh)
                if (begin(*t)) active.push_back(t);
            int running = 0;
            curl_multi_perform(multi_, &running);
            // Handled after reading them all: ending or redirecting a transfer ends the
            // messages' lives.
            std::vector<std::pair<Transfer*, CURLcode>> done;
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                char* t = nullptr;
                curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
                done.emplace_back(reinterpret_cast<Transfer*>(t), m->data.result);
            }
            for (const auto& [t, code] : done) completed(*t, code);
            const auto now = Clock::now();
            for (const auto& t : active) {
                if (!t->easy) continue;
                const int idle = t->request.idleTimeoutMs;
                const int total = t->request.totalTimeoutMs;
                if (t->cancelled) end(*t, std::nullopt);
                else if ((idle > 0 && now - t->lastActivity > std::chrono::milliseconds(idle)) ||
                         (total > 0 && now - t->started > std::chrono::milliseconds(total)))
                    end(*t, failed(ioerrors::networkCause(QNetworkReply::TimeoutError)));
            }
            std::erase_if(active, [](const auto& t) { return !t->easy; });
            curl_multi_poll(multi_, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
        }
        // The program exits: whoever waits gets an answer.
        for (const auto& t : active)
            if (t->easy) end(*t, failed(QStringLiteral("程序正在退出")));
        std::lock_guard<std::mutex> l(lock_);
        for (const auto& t : incoming_) finish(*t, failed(QStringLiteral("程序正在退出")));
        incoming_.clear();
    }

    bool begin(Transfer& t) {
        if (t.cancelled) return false;
        CURL* e = curl_easy_init();
        if (!e) {
            finish(t, failed(failureText(CURLE_OUT_OF_MEMORY, false)));
            return false;
        }
        t.easy = e;
        t.started = Clock::now();
        curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(&t));
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // The cap before the first byte: an announced length past it is refused at once, and
        // the body is cut where it passes it.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.request.maxBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // An empty proxy is none at all, also when the environment names one.
        const QByteArray proxy = t.request.proxy.isSet()
                                     ? QStringLiteral("http://%1:%2").arg(t.request.proxy.host).arg(t.request.proxy.port).toUtf8()
                                     : QByteArray("");
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Mozilla/5.0");
        for (const auto& [name, value] : t.request.headers)
            t.headers = curl_slist_append(t.headers, (name + ": " + value).constData());
        // A POST goes out whole, without waiting for the server's "100 Continue".
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        aim(t);
        curl_multi_add_handle(multi_, e);
        return true;
    }

    // Points the transfer at its current address with its current method.
    static void aim(Transfer& t) {
        curl_easy_setopt(t.easy, CURLOPT_URL, t.current.toEncoded().constData());
        if (t.post) {
            curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.request.body.size()));
            curl_easy_setopt(t.easy, CURLOPT_COPYPOSTFIELDS, t.request.body.constData());
        } else {
            curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
        }
        t.body.clear();
        t.tooLarge = false;
        t.lastActivity = Clock::now();
    }

    void completed(Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        HttpAnswer a;
        a.url = t.current;
        a.status = int(status);
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            a.tooLarge = true;
            a.error = tooLargeText(t.request.maxBytes);
            end(t, a);
            return;
        }
        if (code != CURLE_OK) {
            a.status = 0;
            a.error = failureText(code, t.request.proxy.isSet());
            // The proxy's own answer to the request for a way to the site (https), not the site's.
            long proxyStatus = 0;
            if (t.request.proxy.isSet() && curl_easy_getinfo(t.easy, CURLINFO_HTTP_CONNECTCODE, &proxyStatus) == CURLE_OK &&
                proxyStatus / 100 > 2)
                a.error = proxyRefusedText(int(proxyStatus));
            end(t, a);
            return;
        }
        char* location = nullptr;
        if (status / 100 == 3 && curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
            const QUrl target = QUrl::fromEncoded(location);
            if (!sameSite(target, t.request.url)) {
                a.status = 0;
                a.error = redirectRefusedText();
            } else if (++t.redirects > kMaxRedirects) {
                a.error = QStringLiteral("服务器转向次数太多");
            } else {
                curl_multi_remove_handle(multi_, t.easy);
                if (status == 303 || status == 301 || status == 302) t.post = false;
                t.current = target;
                aim(t);
                curl_multi_add_handle(multi_, t.easy);
                return;
            }
            end(t, a);
            return;
        }
        a.ok = status / 100 == 2;
        a.body = std::move(t.body);
        a.body.squeeze();
        if (!a.ok) a.error = QStringLiteral("服务器返回错误：HTTP %1").arg(status);
        end(t, a);
    }

    // Ends a running transfer; its answer goes out unless it was cancelled.
    void end(Transfer& t, const std::optional<HttpAnswer>& answer) {
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
        t.body = QByteArray();
        if (answer) finish(t, *answer);
        t.deliver = nullptr;
    }

    static void finish(Transfer& t, const HttpAnswer& a) {
        if (!t.cancelled && t.deliver) t.deliver(a);
        t.deliver = nullptr;
    }

    std::mutex lock_;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    bool stopped_ = false;
    CURLM* multi_ = nullptr;
    std::thread thread_;
};

}  // namespace

// The call's side of its transfer, shared with the network thread: the call is cleared (under
// the lock) when it is aborted or deleted, so no answer is posted to it afterwards.
struct HttpCall::Link {
    std::mutex lock;
    HttpCall* call = nullptr;
    std::weak_ptr<Transfer> transfer;
};

HttpCall::HttpCall(QObject* parent) : QObject(parent), link_(std::make_shared<Link>()) {
    qRegisterMetaType<net::HttpAnswer>();
}

HttpCall* HttpCall::start(const HttpRequest& request, QObject* parent) {
    auto* call = new HttpCall(parent);
    const std::shared_ptr<Link> link = call->link_;
    link->call = call;
    auto t = std::make_shared<Transfer>(request, [link](const HttpAnswer& a) {
        std::lock_guard<std::mutex> l(link->lock);
        if (HttpCall* target = link->call)
            QMetaObject::invokeMethod(target, [target, a] { target->answer(a); }, Qt::QueuedConnection);
    });
    link->transfer = t;
    Engine::instance().submit(t);
    return call;
}

HttpCall::~HttpCall() { abort(); }

void HttpCall::abort() {
    aborted_ = true;
    std::shared_ptr<Transfer> t;
    {
        std::lock_guard<std::mutex> l(link_->lock);
        link_->call = nullptr;
        t = link_->transfer.lock();
    }
    if (t) {
        t->cancelled = true;
        Engine::instance().wake();
    }
}

void HttpCall::answer(const HttpAnswer& a) {
    if (aborted_) return;
    aborted_ = true;
    emit answered(a);
}

HttpAnswer getWaiting(const HttpRequest& request, const std::function<bool()>& cancelled) {
    struct Wait {
        std::mutex lock;
        std::condition_variable arrived;
        std::optional<HttpAnswer> answer;
    };
    auto wait = std::make_shared<Wait>();
    auto t = std::make_shared<Transfer>(request, [wait](const HttpAnswer& a) {
        std::lock_guard<std::mutex> l(wait->lock);
        wait->answer = a;
        wait->arrived.notify_all();
    });
    Engine::instance().submit(t);
    std::unique_lock<std::mutex> l(wait->lock);
    while (!wait->answer) {
        if (cancelled && cancelled()) {
            t->cancelled = true;
            Engine::instance().wake();
            return failed(QStringLiteral("已取消"));
        }
        wait->arrived.wait_for(l, std::chrono::milliseconds(50));
    }
    return *wait->answer;
}

QString redirectRefusedText() { return QStringLiteral("服务器转向了其他网站，已拒绝"); }

QString tooLargeText(qint64 maxBytes) {
    return QStringLiteral("服务器的回复太大（超过%1KB），已放弃。").arg(maxBytes / 1024);
}

QString proxyRefusedText(int status) { return QStringLiteral("代理服务器拒绝了连接（HTTP %1）").arg(status); }

bool sameSite(const QUrl& url, const QUrl& base) {
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return url.isValid() && !url.host().isEmpty() && url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && port(url) == port(base);
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace net
