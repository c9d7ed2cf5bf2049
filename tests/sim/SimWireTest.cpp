#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "tests/sim/SimHid.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimTcp.h"
#include "tests/support/Waits.h"

namespace {

using kv::sim::Bytes;
namespace code = kv::sim::code;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// One read; empty at the end, or when nothing came within the bound that only stops a hang.
Bytes ReadOnce(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kvtest::kHangMs) <= 0)
        return {};
    std::uint8_t buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    return n > 0 ? Bytes(buf, buf + n) : Bytes{};
}

// Reads until one whole frame has arrived.
Bytes ReadFrame(int fd) {
    kv::sim::FrameAssembler a;
    for (int i = 0; i < 20; ++i) {
        Bytes got = ReadOnce(fd);
        if (got.empty())
            return {};
        std::vector<Bytes> frames = a.Push(got);
        if (!frames.empty())
            return frames.front();
    }
    return {};
}

void Write(int fd, const Bytes& b) {
    ASSERT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
}

const Bytes kProbe = kv::sim::CommandFrame(1, code::Probe);
const Bytes kProbeReply = kv::sim::BuildFrame(1, 0, code::Probe, {});

TEST(SimPty, ProbeRoundTripOverTheTerminal) {
    kv::sim::SimUnit unit;
    unit.UseRealTime();
    kv::sim::SimPty pty(unit);
    Fd port(open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(port.get(), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(port.get(), &t), 0);
    cfmakeraw(&t);
    cfsetspeed(&t, B115200);
    ASSERT_EQ(tcsetattr(port.get(), TCSANOW, &t), 0);

    // The frame goes in two writes; bytes like 0x0D and 0x11 must pass untouched.
    Write(port.get(), Bytes(kProbe.begin(), kProbe.begin() + 3));
    Write(port.get(), Bytes(kProbe.begin() + 3, kProbe.end()));
    EXPECT_EQ(ReadFrame(port.get()), kProbeReply);

    unit.SplitReplies(3, 20);
    Write(port.get(), kv::sim::CommandFrame(1, code::Identity));
    Bytes id = ReadFrame(port.get());
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(kv::sim::ParseFrame(id)->payload,
              (Bytes{'T', 'i', 'r', 'n', 'e', 'l', ' ', 'V', '0', '1', '0'}));
}

TEST(SimTcp, ProbeRoundTripRepeatRequestAndSplitReplies) {
    // The test's clock for the split reply below: made first, as the unit's thread reads it until the
    // server has stopped.
    std::atomic<std::int64_t> now{0};
    kv::sim::SimUnit unit;
    unit.UseRealTime();
    kv::sim::SimTcp server(unit);
    ASSERT_NE(server.Port(), 0);
    Fd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(client.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_TRUE(server.WaitForClient(kvtest::kHangMs));

    Write(client.get(), kProbe);
    EXPECT_EQ(ReadFrame(client.get()), kProbeReply);

    server.SendRepeatRequest();
    EXPECT_EQ(ReadOnce(client.get()).size(), 5u);

    // A delayed reply split with a gap: each piece leaves at its own time on the unit's clock, here the
    // test's, so that a reader slow to run cannot find both pieces in one read.
    unit.SetClock([&now] { return now.load(); });
    unit.SplitReplies(6, 100);
    unit.DelayReplies(100);
    Write(client.get(), kProbe);
    ASSERT_TRUE(kvtest::WaitUntil([&] { return unit.HasPending(); }));
    now = 99;
    EXPECT_FALSE(unit.HasDue());
    now = 100;
    EXPECT_EQ(ReadOnce(client.get()), Bytes(kProbeReply.begin(), kProbeReply.begin() + 6));
    now = 199;
    EXPECT_FALSE(unit.HasDue());
    now = 200;
    EXPECT_EQ(ReadOnce(client.get()), Bytes(kProbeReply.begin() + 6, kProbeReply.end()));
}

// The editor's side closes while the unit still has its answer to give, a byte at a time: the unit's
// writes fail, it lets the client go, and the program that holds it goes on. Run in a child whose
// SIGPIPE does what it does by default, as in a program that does not ignore it. The child is this
// program started afresh: it starts the unit's thread, which a child forked from threads may not.
TEST(SimTcpDeathTest, AnAnswerAfterTheClientClosedEndsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        std::signal(SIGPIPE, SIG_DFL);
        kv::sim::SimUnit unit; // on its own clock: the answer leaves when the test moves it on
        kv::sim::SimTcp server(unit);
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(server.Port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            !server.WaitForClient(kvtest::kHangMs))
            std::_Exit(2);
        unit.DelayReplies(10);
        unit.SplitReplies(1, 10);
        if (send(client, kProbe.data(), kProbe.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kProbe.size()) ||
            !kvtest::WaitUntil([&] { return unit.HasPending(); }))
            std::_Exit(3);
        // Deaf to the close: only its writes can tell the unit that the client has gone.
        server.StopReading(true);
        close(client);
        const bool letGo = kvtest::WaitUntil([&] {
            unit.AdvanceTime(10);
            return !server.HasClient();
        });
        std::_Exit(letGo ? 0 : 4);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST(SimHid, ProbeRoundTripInReports) {
    kv::sim::SimUnit unit;
    kv::sim::SimHid hid(unit);
    // An output report: ID 0, the frame, padding that is not zero to show it is ignored.
    Bytes report(65, 0xEE);
    report[0] = 0;
    std::copy(kProbe.begin(), kProbe.end(), report.begin() + 1);
    Write(hid.DeviceFd(), report);
    Bytes in = ReadOnce(hid.DeviceFd());
    ASSERT_EQ(in.size(), 65u);
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(Bytes(in.begin() + 1, in.begin() + 10), kProbeReply);
    EXPECT_EQ(in.back(), 0);
    EXPECT_EQ(hid.LastOutputReportSize(), 65u);
    EXPECT_EQ(unit.ReceivedCodes(), (std::vector<std::uint8_t>{code::Probe}));

    // A numbered report is refused: once the unit has counted it, the next probe's reply is the first
    // thing to come back, and the unit took no command from it.
    Bytes numbered{0x05}; // not report ID 0
    numbered.insert(numbered.end(), kProbe.begin(), kProbe.end());
    Write(hid.DeviceFd(), numbered);
    ASSERT_TRUE(kvtest::WaitUntil([&] { return hid.BadReports() == 1; }));
    Write(hid.DeviceFd(), report);
    in = ReadOnce(hid.DeviceFd());
    ASSERT_EQ(in.size(), 65u);
    EXPECT_EQ(Bytes(in.begin() + 1, in.begin() + 10), kProbeReply);
    EXPECT_EQ(unit.ReceivedCodes(), (std::vector<std::uint8_t>{code::Probe, code::Probe}));
    EXPECT_EQ(hid.BadReports(), 1);
}

TEST(SimHid, LongReplySpansReportsWithoutIdPrefix) {
    kv::sim::SimUnit unit;
    kv::sim::SimHid hid(unit, {33, false});
    Bytes report{0};
    const Bytes ask = kv::sim::CommandFrame(1, code::ReadParamBlock, {0});
    report.insert(report.end(), ask.begin(), ask.end());
    Write(hid.DeviceFd(), report);
    kv::sim::FrameAssembler a;
    std::vector<Bytes> frames;
    for (int i = 0; i < 2; ++i) { // 60 bytes in reports of 32 data bytes
        Bytes in = ReadOnce(hid.DeviceFd());
        ASSERT_EQ(in.size(), 32u);
        frames = a.Push(in);
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(kv::sim::ParseFrame(frames[0])->payload.size(), 51u);
}

} // namespace
