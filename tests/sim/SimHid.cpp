/*
 * Presents the simulated unit as a HID device over a SOCK_SEQPACKET socket pair. One end stays
 * here and the other is handed out through TakeDeviceFd. The unit's output is cut into fixed-size
 * input reports, one frame per report, each led by a zero report ID when idPrefix is set. Each
 * output report read back must carry ID 0; it is trimmed to its frame and fed to the unit.
 */
#include "tests/sim/SimHid.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kv::sim {

SimHid::SimHid(SimUnit& unit, SimHidOptions options) : SimLoop(unit), options_(options) {
    // At least one data byte per report, so each pass of the SendChunk loop moves forward.
    options_.inputReportLength = std::max<std::size_t>(options_.inputReportLength, 2);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
        throw std::runtime_error("no socket pair");
    mine_ = sv[0];
    device_ = sv[1];
    // Both descriptors exist before output is routed here and before the service thread starts.
    unit_.SetOutput([this](const Bytes& chunk) { SendChunk(chunk); });
    Start();
}

SimHid::~SimHid() {
    Stop();
    // Runs after Stop, so no pass can pump the unit into SendChunk while the descriptors close.
    unit_.SetOutput(nullptr);
    close(mine_);
    if (device_ >= 0)
        close(device_);
}

int SimHid::TakeDeviceFd() {
    // Hands over ownership; the -1 keeps the destructor from closing it.
    return std::exchange(device_, -1);
}

std::vector<int> SimHid::WatchedFds() {
    // Once the peer is gone the socket is no longer polled, so it cannot wake every pass.
    if (peerGone_)
        return {};
    return {mine_};
}

void SimHid::SendRawReport(const Bytes& report) {
    if (!peerGone_)
        send(mine_, report.data(), report.size(), MSG_NOSIGNAL);
}

void SimHid::SendChunk(const Bytes& chunk) {
    // For example, a length of 64 leaves 63 data bytes per report, plus a leading ID byte when
    // idPrefix is set.
    const std::size_t data = options_.inputReportLength - 1;
    for (std::size_t at = 0, n = 0; at < chunk.size(); at += n) {
        const std::size_t lead = options_.idPrefix ? 1 : 0; // the report ID 0
        Bytes report(lead + data, 0x00);
        n = std::min(data, chunk.size() - at);
        // A device sends one frame a report: frames written together go in reports of their own.
        if (n >= 5 && chunk[at] == 0x10 && chunk[at + 1] == 0x02)
            n = std::min<std::size_t>(n, chunk[at + 4] + 8u);
        for (std::size_t i = 0; i < n; ++i)
            report[lead + i] = chunk[at + i];
        SendRawReport(report);
    }
}

void SimHid::OnReadable(int fd) {
    std::uint8_t buf[1024];
    const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    // Zero means the peer closed; any error other than EAGAIN or EINTR is treated the same.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        peerGone_ = true; // the fake node was closed
        return;
    }
    if (n < 0)
        return;
    const auto size = static_cast<std::size_t>(n);
    // Counts every report, bad ones included; lastSize_ includes the ID byte.
    ++outputReports_;
    lastSize_ = size;
    if (buf[0] != 0x00) {
        ++badReports_;
        return;
    }
    // The frame sits after the ID; its length byte tells where the padding starts.
    const std::uint8_t* frame = buf + 1;
    // n is at least 1 here, so len cannot wrap.
    std::size_t len = size - 1;
    if (len >= 5)
        len = std::min<std::size_t>(len, frame[4] + 8u);
    unit_.Feed(frame, len);
}

} // namespace kv::sim
