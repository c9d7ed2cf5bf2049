#pragma once
// A loopback network of this test process's own. The unit's TCP port is fixed, so a simulated unit on
// TCP needs an address no other process listens on at that port: test programs of other build folders
// or checkouts may run at the same time, and so may the shards of one program. The first use claims
// one network 127.A.B.0/24 for the life of the process by listening on its address 1 at the unit's
// port, starting from one derived from the process ID and moving on while another process holds it.
// Only loopback addresses are ever used.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kvtest {

// The unit's TCP port: the claim keeps other processes' units off the network it names.
inline constexpr uint16_t kLoopbackClaimPort = 9761;

// "127.A.B." of this process (A 1..254, B 0..255: never 127.0.0.x, where programs outside the tests
// listen).
inline const std::string& OwnLoopbackPrefix() {
    static const std::string prefix = [] {
        constexpr unsigned kNetworks = 254u * 256u;
        const unsigned start = static_cast<unsigned>(getpid()) % kNetworks;
        for (unsigned i = 0; i < kNetworks; ++i) {
            const unsigned n = (start + i) % kNetworks;
            const unsigned a = 1 + n / 256, b = n % 256;
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(kLoopbackClaimPort);
            addr.sin_addr.s_addr = htonl(0x7F000001u | a << 16 | b << 8);
            // Without SO_REUSEADDR: a second claim of the same network fails, whatever its options.
            if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 1) == 0)
                return "127." + std::to_string(a) + "." + std::to_string(b) + "."; // fd stays open: the claim
            close(fd);
        }
        throw std::runtime_error("no loopback network free for this test process");
    }();
    return prefix;
}

// The tests name their units' addresses as 127.0.0.x; this is x on the process's own network. Any
// other address is returned as it is.
inline std::string OwnLoopback(const std::string& address) {
    const std::string plain = "127.0.0.";
    if (address.compare(0, plain.size(), plain) != 0)
        return address;
    return OwnLoopbackPrefix() + address.substr(plain.size());
}

// This process's end of a TCP connection to `port` on a loopback address (the socket the editor writes
// on), or -1.
inline int ConnectionTo(uint16_t port) {
    DIR* d = opendir("/proc/self/fd");
    int found = -1;
    while (dirent* e = d && found < 0 ? readdir(d) : nullptr) {
        const int fd = std::atoi(e->d_name);
        struct stat st {};
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            found = fd;
    }
    if (d)
        closedir(d);
    return found;
}

// Writes filler onto a connection whose peer reads nothing, until neither side takes any more, not even
// one byte; true once full.
inline bool FillConnection(int fd) {
    const uint8_t filler[1024] = {};
    auto sent = [&](size_t n) { return send(fd, filler, n, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0; };
    for (int i = 0; i < (1 << 16); ++i) {
        if (sent(sizeof filler) || sent(1))
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // Full here; what is on its way to the peer may still free some room.
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 100) == 0 && !sent(1))
            return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return false;
}

} // namespace kvtest
