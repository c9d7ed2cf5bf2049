// The transports against the simulated unit on its three wires. Built when the test program links the
// simulator (KV_TEST_SIM).
#ifdef KV_TEST_SIM

#include <gtest/gtest.h>

#include <sys/socket.h>

#include "link/LComm.h"
#include "link/LNet.h"
#include "link/LUsb.h"
#include "tests/link/TransportFixtures.h"
#include "tests/sim/SimHid.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimTcp.h"
#include "tests/sim/SimUnit.h"

namespace {

namespace sim = kv::sim;

// What the unit answers to the probe: the probe's frame under the unit's own ID.
BSTM ProbeReply() {
    return sim::BuildFrame(0x01, 0x00, sim::code::Probe, {});
}

// The main window's side of the HID device: output reports into the node, input reports out of it.
class SimHidPort : public HidOutputPort {
public:
    SimHidPort(int fd, size_t outputLength) : reader(fd), fd_(fd), length_(outputLength) {}
    size_t OutputReportLength() override { return length_; }
    bool WriteReport(const uint8_t* report, size_t n) override {
        return send(fd_, report, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
    }
    HidReportReader reader;

private:
    int fd_;
    size_t length_;
};

// The simulated unit on a pseudo-terminal on the real clock, and a serial transport for it.
struct SerialOnSim {
    bool app = (EnsureApp(), true);
    sim::SimUnit unit;
    sim::SimPty pty{(unit.UseRealTime(), unit)};
    FakeOwner owner;
    LCommProc link{&owner};
    // Opened with a reply timeout of a second and no keep-alive in between.
    bool Open() {
        if (!link.Open(pty.SlavePath(), 115200, 8, NOPARITY, ONESTOPBIT))
            return false;
        link.SetKeepAliveSuspended(true);
        link.SetTimeout(1000);
        return true;
    }
};

} // namespace

TEST(TransportSim, SerialProbeAndSplitRepliesOverThePseudoTerminal) {
    SerialOnSim s;
    sim::SimUnit& unit = s.unit;
    sim::SimPty& pty = s.pty;
    FakeOwner& owner = s.owner;
    LCommProc& link = s.link;
    ASSERT_TRUE(s.Open());
    link.QueueFrame(Probe(), true);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 1; }));
    EXPECT_EQ(owner.frames[0].msg, static_cast<uint32_t>(WM_LINK_FRAME));
    EXPECT_EQ(owner.frames[0].frame, ProbeReply());

    // Replies cut into pieces with gaps still arrive whole; noise before them is skipped.
    unit.SplitReplies(3, 5, 2);
    pty.SendRaw({0x55, 0x10, 0x44});
    link.QueueFrame(Gain(2, 300), false);
    link.QueueFrame(Gain(3, 250), false);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 3; }));
    EXPECT_EQ(unit.Received().back().payload, (sim::Bytes{3, 250, 0}));
    EXPECT_EQ(unit.ReceivedCodes(),
              (std::vector<uint8_t>{sim::code::Probe, sim::code::Gain, sim::code::Gain}));
    EXPECT_TRUE(owner.events.empty());
    link.Close();
}

// The port is read on the GUI thread here (real clock, event loop): a late reply in pieces, a unit that
// falls silent in the middle of a sequence, and a frame handler that closes the link in the middle of
// what one read brought.
TEST(TransportSim, SerialSlowUnitAndAUnitThatFallsSilentMidSequence) {
    SerialOnSim s;
    sim::SimUnit& unit = s.unit;
    FakeOwner& owner = s.owner;
    LCommProc& link = s.link;
    ASSERT_TRUE(s.Open());
    link.SetRetryLimit(2);

    // Late and cut into pieces: taken whole, nothing resent.
    unit.DelayReplies(150, 1);
    unit.SplitReplies(2, 10, 1);
    link.QueueFrame(Gain(2, 300), false);
    link.QueueFrame(Gain(3, 250), false);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 2; }));
    EXPECT_EQ(unit.ReceivedCodes(), (std::vector<uint8_t>{sim::code::Gain, sim::code::Gain}));
    EXPECT_EQ(unit.Received().back().payload, (sim::Bytes{3, 250, 0}));

    // Silent after one more reply: the next command goes out once and twice again, then is reported.
    unit.ClearReceived();
    unit.SilenceAfter(1);
    link.QueueFrame(Gain(2, 10), false);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 3; }));
    // The short timeout only from here: the last reply, however late a busy machine makes it, was not
    // resent.
    link.SetTimeout(100);
    link.QueueFrame(Gain(3, 20), false);
    ASSERT_TRUE(PumpUntil([&] { return !owner.events.empty(); }));
    EXPECT_EQ(owner.frames.size(), 3u);
    EXPECT_EQ(owner.events[0].first, LINK_NO_REPLY);
    // The unit's side of the line may still be reading the last resend.
    PumpUntil([&] { return unit.Received().size() >= 4; });
    ASSERT_EQ(unit.Received().size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(unit.Received()[i].payload, (sim::Bytes{3, 20, 0}));
    }
    EXPECT_FALSE(owner.offGuiThread);
    EXPECT_EQ(owner.guiThreadWrites.load(), 0);
    link.Close();
}

TEST(TransportSim, SerialFrameHandlerClosesTheLinkInTheMiddleOfARead) {
    SerialOnSim s;
    sim::SimUnit& unit = s.unit;
    FakeOwner& owner = s.owner;
    LCommProc& link = s.link;
    ASSERT_TRUE(s.Open());
    // Two copies of the reply in one write: the first one's handler closes the link. Written by hand,
    // so that the second copy cannot come late, after the port has been opened again.
    unit.SetSilent(true);
    owner.onFrame = [&](const BSTM&) { link.Close(); };
    link.QueueFrame(Probe(), true);
    ASSERT_TRUE(PumpUntil([&] { return unit.ReceivedCodes().size() == 1; }));
    const sim::Bytes reply = ProbeReply();
    sim::Bytes twice = reply;
    twice.insert(twice.end(), reply.begin(), reply.end());
    s.pty.SendRaw(twice);
    ASSERT_TRUE(PumpUntil([&] { return !owner.frames.empty(); }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(owner.frames.size(), 1u);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_TRUE(owner.events.empty());

    // Opened again on the same port, it reads and answers as before.
    owner.onFrame = nullptr;
    unit.SetSilent(false);
    ASSERT_TRUE(s.Open());
    link.QueueFrame(Probe(), true);
    // A machine slow enough to make the unit's reply late gets it resent and answered twice.
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() >= 2; }));
    EXPECT_EQ(owner.frames[1].frame, ProbeReply());
    link.Close();
}

TEST(TransportSim, NetworkProbeAndRepeatRequestOnLoopback) {
    EnsureApp();
    sim::SimUnit unit;
    unit.UseRealTime();
    sim::SimTcp tcp(unit);
    FakeOwner owner;
    LNetSocket net(&owner);
    owner.net = &net;
    ConnectToLoopback(net, tcp.Port());
    ASSERT_TRUE(PumpUntil([&] { return net.Socket.Connected() && tcp.HasClient(); }));
    LNetProc link(&owner);
    net.SetLink(&link);
    ASSERT_TRUE(link.Open());
    link.SetTimeout(4000);
    link.SetRetryLimit(0);
    link.QueueFrame(Probe(), true);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 1; }));
    EXPECT_EQ(owner.frames[0].frame, ProbeReply());

    // The unit's short "repeat" read makes the socket send the last frame again.
    tcp.SendRepeatRequest();
    ASSERT_TRUE(PumpUntil([&] { return unit.ReceivedCodes().size() == 2; }));
    EXPECT_EQ(unit.ReceivedCodes(), (std::vector<uint8_t>{sim::code::Probe, sim::code::Probe}));
    link.Close();
    net.SetLink(nullptr);
    net.Socket.SetActive(false);
}

TEST(TransportSim, UsbProbeThroughTheHidNode) {
    EnsureApp();
    sim::SimUnit unit;
    unit.UseRealTime();
    sim::SimHid hid(unit);
    FakeOwner owner;
    SimHidPort port(hid.DeviceFd(), 65);
    owner.hid = &port;
    LUsbProc link(&owner);
    port.reader.link = &link;
    ASSERT_TRUE(link.Open());
    link.SetTimeout(100);
    link.SetRetryLimit(3);
    link.QueueFrame(Probe(), true);
    link.QueueFrame(Peq(0, 3, 130), false);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 2; }));
    EXPECT_EQ(owner.frames[0].frame, ProbeReply());
    EXPECT_EQ(hid.OutputReports(), 2);
    EXPECT_EQ(hid.LastOutputReportSize(), 65u);
    EXPECT_EQ(hid.BadReports(), 0);
    EXPECT_TRUE(owner.events.empty());
    link.Close();
    port.reader.link = nullptr;
}

#endif
