/*
 * Serves the simulated unit over TCP on a loopback address, one client at a time. The constructor
 * listens, sends the unit's output through Send, then starts the SimLoop service thread, which
 * polls the listener and the current client. OnReadable accepts a new connection in place of the
 * old one and feeds the client's bytes to the unit. clientMu_ guards client_ across the service
 * thread, the unit's output callback and test-thread calls such as DropClient and Delivered.
 */
#include "tests/sim/SimTcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kv::sim {

SimTcp::SimTcp(SimUnit& unit, std::uint16_t port, const std::string& address) : SimLoop(unit) {
    in_addr host{};
    if (inet_pton(AF_INET, address.c_str(), &host) != 1 || (ntohl(host.s_addr) >> 24) != 127)
        throw std::invalid_argument("not a loopback address: " + address);
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0)
        throw std::runtime_error("no socket");
    const int one = 1;
    // Lets a fixed port be bound again right after an earlier server on it closed.
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr = host;
    socklen_t len = sizeof a;
    // getsockname reads back the real port when 0 was asked for. The listener is closed here
    // because a constructor that throws gets no destructor call.
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 4) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(listen_);
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    }
    port_ = ntohs(a.sin_port);
    unit_.SetOutput([this](const Bytes& chunk) { Send(chunk); });
    Start();
}

SimTcp::~SimTcp() {
    // Same order as the other wires: the thread stops before its descriptors close, and output is
    // cleared so the unit cannot call Send afterwards.
    Stop();
    unit_.SetOutput(nullptr);
    DropClient();
    close(listen_);
}

bool SimTcp::Delivered() const {
    // A send under way holds the lock: what it writes is not delivered yet.
    std::unique_lock lock(clientMu_, std::try_to_lock);
    int unacknowledged = 0;
    // With no client there is nothing in flight. SIOCOUTQ gives the bytes still in the send queue,
    // not yet acknowledged by the peer.
    return lock.owns_lock() &&
           (client_ < 0 || (ioctl(client_, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0));
}

bool SimTcp::HasClient() const {
    std::lock_guard lock(clientMu_);
    return client_ >= 0;
}

bool SimTcp::WaitForClient(int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Checked every millisecond; a time-out of 0 is true only when a client is already connected.
    while (!HasClient()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SimTcp::SendRepeatRequest() {
    // Five bytes with no length, the short read the header describes.
    Send({0x10, 0x02, unit_.DeviceId(), 0x00, 0x00});
}

void SimTcp::SendRaw(const Bytes& bytes) {
    // Goes through Send, so it takes the same lock and drops a client that has closed.
    Send(bytes);
}

void SimTcp::DropClient() {
    std::lock_guard lock(clientMu_);
    if (client_ >= 0)
        close(client_);
    client_ = -1;
}

void SimTcp::Send(const Bytes& bytes) {
    std::lock_guard lock(clientMu_);
    // With no client the bytes are dropped. WriteAll may wait up to its default 2000 ms for room
    // while the lock is held.
    if (client_ < 0 || WriteAll(client_, bytes.data(), bytes.size()))
        return;
    // The client closed its side: the unit has no client until the next one connects.
    if (errno == EPIPE || errno == ECONNRESET) {
        close(client_);
        client_ = -1;
    }
}

std::vector<int> SimTcp::WatchedFds() {
    std::lock_guard lock(clientMu_);
    // While reading is stopped the client is not polled, so its bytes stay in the socket instead
    // of waking each pass.
    if (client_ >= 0 && !stopReading_)
        return {listen_, client_};
    return {listen_};
}

void SimTcp::OnReadable(int fd) {
    if (fd == listen_) {
        // TCP_NODELAY makes each chunk go out in its own segment without waiting.
        const int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0)
            return;
        const int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // DropClient takes clientMu_ itself, so it runs before the lock here. A Send that falls in
        // between finds no client and drops its bytes.
        DropClient();
        std::lock_guard lock(clientMu_);
        client_ = c;
        // Counts connections that were accepted, including ones that later replaced an older
        // client.
        ++connections_;
        return;
    }
    // A pass that listed the client before the unit stopped reading takes nothing more from it.
    if (stopReading_)
        return;
    std::uint8_t buf[512];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
        unit_.Feed(buf, static_cast<std::size_t>(n));
        return;
    }
    // Zero means the client closed its side. Any error other than EAGAIN or EINTR ends the
    // connection too.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        std::lock_guard lock(clientMu_);
        // The fd may belong to a client that an accept earlier in this pass already replaced; that
        // keeps the new client open.
        if (client_ == fd) {
            close(client_);
            client_ = -1;
        }
    }
}

} // namespace kv::sim
