#include "platform/sys/ClientSocket.h"

#include <QHostAddress>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
enum : uint32_t { kMsgRefused = 2 };
std::atomic<int> sendsOnGuiThread{0};
constexpr int kErrRefused = 10061;
constexpr int kErrTimedOut = 10060;
constexpr int kErrHostUnreachable = 10065;
constexpr int kErrGeneral = 10050;
} // namespace

struct TClientSocket::Connection {
    explicit Connection(int d) : fd(d) {}
    ~Connection() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
    std::mutex sending; // one frame at a time on the wire
};

int TClientSocket::SendsOnGuiThread() {
    return sendsOnGuiThread.load();
}

bool TClientSocket::TakeConnection() {
    const qintptr d = socket_->socketDescriptor();
    const int own = d >= 0 ? ::fcntl(static_cast<int>(d), F_DUPFD_CLOEXEC, 0) : -1;
    if (own >= 0) {
        // A frame written right after another (a repeat the unit asked for) must not wait for the
        // acknowledgement of the one before.
        const int one = 1;
        ::setsockopt(own, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    peer_ = socket_->peerAddress().isNull() ? Address : socket_->peerAddress().toString().toStdString();
    {
        std::lock_guard lock(connLock_);
        conn_ = own >= 0 ? std::make_shared<Connection>(own) : nullptr;
    }
    // From here on the connection is read from its own descriptor, and Qt's socket lets go of it
    // (closing its descriptor only: the connection stays). Qt would take what arrives into a buffer of
    // its own before it says so, where no other thread can see it; left in the kernel until the reader
    // takes it, it is seen (UnreadLength) until then. Without a descriptor of its own (none left) the
    // connection is closed at once.
    if (own >= 0) {
        readNotifier_ = new QSocketNotifier(own, QSocketNotifier::Read);
        QObject::connect(readNotifier_, &QSocketNotifier::activated, [this] { ReadableEvent(); });
    }
    const QSignalBlocker quiet(socket_.get());
    socket_->abort();
    return own >= 0;
}

void TClientSocket::DropConnection() {
    if (readNotifier_) {
        readNotifier_->setEnabled(false);
        // Inside its own event it goes once the event has been handled.
        if (inReadEvent_)
            readNotifier_->deleteLater();
        else
            delete readNotifier_;
        readNotifier_ = nullptr;
    }
    std::lock_guard lock(connLock_);
    if (conn_) {
        // Wakes a sender that waits for room; the descriptor closes when it lets go.
        ::shutdown(conn_->fd, SHUT_RDWR);
        conn_.reset();
    }
}

void TClientSocket::ReadableEvent() {
    QSocketNotifier* notifier = readNotifier_;
    if (!notifier || !connected_)
        return;
    const QScopedValueRollback inEvent(inReadEvent_, true);
    const int fd = static_cast<int>(notifier->socket());
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0)
        n = 0;
    if (n == 0) {
        // Readable with nothing to read: the peer closed, the connection failed, or nothing at all.
        uint8_t probe;
        const ssize_t r = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (r <= 0) {
            Disconnected(r == 0 ? kErrGeneral : ErrorCode(errno));
            return;
        }
    }
    if (!OnRead) {
        // Nobody takes it: dropped, as nothing will ever ask for it.
        uint8_t sink[4096];
        while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        return;
    }
    // Not raised again while its handler runs (a nested loop inside it): the handler reads on until
    // the socket is empty, and what came meanwhile raises it again once it returns.
    notifier->setEnabled(false);
    const QPointer<QSocketNotifier> guard(notifier);
    OnRead(*this);
    if (guard && guard == readNotifier_)
        guard->setEnabled(true);
}

void TClientSocket::Disconnected(int code) {
    connected_ = false;
    DropConnection();
    active_ = false;
    RaiseError(eeGeneral, code);
    if (OnDisconnect)
        OnDisconnect(*this);
}

TClientSocket::TClientSocket() : socket_(std::make_unique<QTcpSocket>()) {
    QTcpSocket* s = socket_.get();
    QObject::connect(s, &QTcpSocket::connected, [this] {
        if (!TakeConnection()) {
            active_ = false;
            RaiseError(eeConnect, kErrGeneral);
            return;
        }
        connected_ = true;
        if (OnConnect)
            OnConnect(*this);
    });
    // Qt's socket only connects: once connected, the connection is read and closed through its own
    // descriptor (TakeConnection), so only a failed connect is heard of here.
    QObject::connect(s, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
        if (connected_)
            return;
        int code = kErrGeneral;
        switch (e) {
        case QAbstractSocket::ConnectionRefusedError:
            code = kErrRefused;
            break;
        case QAbstractSocket::SocketTimeoutError:
            code = kErrTimedOut;
            break;
        case QAbstractSocket::HostNotFoundError:
        case QAbstractSocket::NetworkError:
            code = kErrHostUnreachable;
            break;
        default:
            break;
        }
        active_ = false;
        RaiseError(eeConnect, code);
    });
}

TClientSocket::~TClientSocket() {
    // Closing without events: the owner is going away.
    socket_->disconnect();
    DropConnection();
    socket_->abort();
}

bool TClientSocket::LoopbackOnly() {
    const char* v = std::getenv("KORVANE_LOOPBACK_ONLY");
    return v && std::strcmp(v, "1") == 0;
}

bool TClientSocket::IsLoopbackAddress(const std::string& address) {
    QHostAddress a;
    if (!a.setAddress(QString::fromStdString(address)))
        return false;
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const quint32 v4 = a.toIPv4Address(&mapped);
        if (mapped)
            return (v4 >> 24) == 127;
        return a == QHostAddress(QHostAddress::LocalHostIPv6);
    }
    return (a.toIPv4Address() >> 24) == 127;
}

bool TClientSocket::AddressAllowed(const std::string& addressOrHost) {
    if (!LoopbackOnly())
        return true;
    // Host names are not resolved here: a name could lead anywhere.
    return IsLoopbackAddress(addressOrHost);
}

void TClientSocket::SetActive(bool on) {
    if (on == active_)
        return;
    if (!on) {
        active_ = false;
        connected_ = false;
        DropConnection();
        socket_->abort();
        return;
    }
    active_ = true;
    const std::string target = Address.empty() ? Host : Address;
    if (!AddressAllowed(target)) {
        // Reported from the message loop, as a real connect error would be.
        TMessage msg;
        msg.Msg = kMsgRefused;
        TMessageBridge::Post(this, std::move(msg));
        return;
    }
    if (OnConnecting)
        OnConnecting(*this);
    if (Address.empty())
        socket_->connectToHost(QString::fromStdString(Host), Port);
    else
        socket_->connectToHost(QHostAddress(QString::fromStdString(Address)), Port);
}

int TClientSocket::SendBuf(const void* data, int count, int waitMs, int cancelFd) {
    if (!connected_ || count < 0)
        return -1;
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(connLock_);
        c = conn_;
    }
    if (!c)
        return -1;
    const bool gui = TMessageBridge::OnGuiThread();
    if (gui)
        ++sendsOnGuiThread;
    std::unique_lock sending(c->sending, std::defer_lock);
    if (gui) {
        if (!sending.try_lock())
            return 0; // a worker waits for room: the GUI thread does not queue behind it
    } else {
        sending.lock();
    }
    const auto* p = static_cast<const uint8_t*>(data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    int done = 0;
    while (done < count) {
        const ssize_t n =
            ::send(c->fd, p + done, static_cast<size_t>(count - done), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !gui) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                break; // a peer that takes nothing for this long is gone; the reply timeout tells
            pollfd pf[2] = {{c->fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
            poll(pf, cancelFd >= 0 ? 2 : 1, static_cast<int>(left));
            if (cancelFd >= 0 && (pf[1].revents & POLLIN) != 0)
                break; // the writer is stopping
            continue;
        }
        break;
    }
    return done;
}

void TClientSocket::Dispatch(TMessage& msg) {
    if (msg.Msg == kMsgRefused) {
        if (active_ && !connected_) {
            active_ = false;
            RaiseError(eeConnect, kErrRefused);
        }
    }
}

void TClientSocket::RaiseError(TErrorEvent event, int code) {
    if (OnError)
        OnError(*this, event, code);
}

int TClientSocket::UnreadLength() const {
    std::lock_guard lock(connLock_);
    int n = 0;
    if (!conn_ || ::ioctl(conn_->fd, FIONREAD, &n) != 0)
        return 0;
    return n;
}

int TClientSocket::ReceiveBuf(void* buffer, int count) {
    if (count <= 0)
        return 0;
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(connLock_);
        c = conn_;
    }
    if (!c)
        return -1;
    for (;;) {
        const ssize_t n = ::recv(c->fd, buffer, static_cast<size_t>(count), MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        // Nothing there now; an error is reported by the readable event that follows.
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

int TClientSocket::ReceiveLength() const {
    return UnreadLength();
}

std::string TClientSocket::RemoteAddress() const {
    return connected_ ? peer_ : Address;
}

int TClientSocket::ErrorCode(int error) {
    switch (error) {
    case ECONNREFUSED:
        return kErrRefused;
    case ETIMEDOUT:
        return kErrTimedOut;
    case EHOSTUNREACH:
    case ENETUNREACH:
        return kErrHostUnreachable;
    default:
        return kErrGeneral;
    }
}
