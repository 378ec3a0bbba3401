#pragma once
// A server on 127.0.0.1 that answers every request with a body that never ends (status 200,
// zeros), from a thread of its own and as fast as the client takes it, until the client hangs up
// or `limit` bytes are out. One connection at a time. It counts the bytes the system took from
// it. The body ends with the connection, or comes in chunks, or under a length far past what
// it sends, or in small pieces with pauses between them, or one byte at a time, 100 ms apart
// (never idle for long, never done); or the first request is sent on to the endless body on
// the same site (307, which keeps a POST a POST).

#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class EndlessServer {
public:
    enum class Framing { Close, Chunked, Length, Drip, Trickle, Redirect };

    explicit EndlessServer(Framing framing = Framing::Close, qint64 limit = qint64(512) << 20)
        : framing_(framing), limit_(limit) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~EndlessServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    EndlessServer(const EndlessServer&) = delete;
    EndlessServer& operator=(const EndlessServer&) = delete;

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    // Bytes of the bodies taken by the system so far.
    qint64 sent() const { return sent_; }
    // Connections that ended (the client hung up, or the limit was reached).
    int ended() const { return ended_; }

private:
    // Waits up to 50 ms for `events` on `fd`; false when they did not come.
    static bool ready(int fd, short events) {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, 50) > 0;
    }

    void serve() {
        while (!stop_) {
            if (!ready(listener_, POLLIN)) continue;
            const int s = ::accept(listener_, nullptr, nullptr);
            if (s < 0) continue;
            answer(s);
            ::close(s);
            ++ended_;
        }
    }

    void answer(int s) {
        QByteArray request;
        char buffer[4096];
        while (!stop_ && !request.contains("\r\n\r\n")) {
            if (!ready(s, POLLIN)) continue;
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, n);
        }
        const bool chunked = framing_ == Framing::Chunked;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n";
        if (framing_ == Framing::Redirect && !redirected_) {
            redirected_ = true;
            head = "HTTP/1.1 307 Temporary Redirect\r\nLocation: /endless\r\nContent-Length: 0\r\n";
        } else if (chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (framing_ == Framing::Length) {
            head += "Content-Length: " + QByteArray::number(qint64(1) << 40) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        if (::send(s, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != head.size()) return;
        if (head.startsWith("HTTP/1.1 307")) return;
        // A chunk is 64 KB of zeros with its size line before it and its line end after it.
        static const QByteArray chunk = "10000\r\n" + QByteArray(64 * 1024, '0') + "\r\n";
        static const QByteArray zeros(64 * 1024, '\0');
        const QByteArray& piece = chunked ? chunk : zeros;
        // A drip: 8 KB at a time, 1 ms apart; a trickle: a byte at a time, 100 ms apart.
        const qint64 most = framing_ == Framing::Drip ? 8 * 1024 : framing_ == Framing::Trickle ? 1 : piece.size();
        qint64 at = 0;  // within the piece: every send goes on where the last one stopped
        while (!stop_ && sent_ < limit_) {
            if (!ready(s, POLLOUT)) continue;
            if (framing_ == Framing::Drip) ::usleep(1000);
            if (framing_ == Framing::Trickle) ::usleep(100000);
            const ssize_t n = ::send(s, piece.constData() + at, size_t(qMin(most, piece.size() - at)),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) return;
            sent_ += n;
            at = (at + n) % piece.size();
        }
    }

    Framing framing_;
    qint64 limit_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<int> ended_{0};
    bool redirected_ = false;  // the server's thread only
    std::thread thread_;
};
