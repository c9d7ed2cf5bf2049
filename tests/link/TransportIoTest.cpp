// The transports on real descriptors with the real clock: a pseudo-terminal, loopback TCP and a HID
// device standing on a socket pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "link/LComm.h"
#include "link/LNet.h"
#include "link/LUsb.h"
#include "tests/link/TransportFixtures.h"
#include "tests/link/TransportPeers.h"
#include "tests/support/Waits.h"

TEST(TransportIo, SerialProbeAnsweredOverAPseudoTerminal) {
    EnsureApp();
    Pty pty;
    ASSERT_GE(pty.master, 0);
    PeerThread unit;
    unit.Start(pty.master, [](int fd, const BSTM& f) { WriteAllTo(fd, PeerReply(f)); });
    FakeOwner owner;
    owner.FrameLogShown = true;
    LCommProc link(&owner);
    EXPECT_FALSE(link.Open("/nonexistent/ttyS9", 115200, 8, NOPARITY, ONESTOPBIT));
    EXPECT_FALSE(link.Open(pty.path, 128000, 8, NOPARITY, ONESTOPBIT));
    ASSERT_TRUE(link.Open(pty.path, 115200, 8, NOPARITY, ONESTOPBIT));
    EXPECT_FALSE(link.Open(pty.path, 115200, 8, NOPARITY, ONESTOPBIT));
    link.SetTimeout(100);
    link.SetRetryLimit(0);
    link.QueueFrame(Probe(), true);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 1; }));
    EXPECT_EQ(owner.frames[0].msg, static_cast<uint32_t>(WM_LINK_FRAME)); // the port runs at 115200
    EXPECT_EQ(owner.frames[0].frame, PeerReply(Probe()));
    EXPECT_EQ(unit.Received(), std::vector<BSTM>{Probe()});
    EXPECT_TRUE(PumpUntil([&] { return owner.logs.size() == 2; }));
    EXPECT_EQ(owner.logs[0].substr(0, 6), "COM W ");
    EXPECT_EQ(owner.logs[1].substr(0, 6), "COM R ");
    EXPECT_FALSE(owner.offGuiThread);
    link.Close();
    unit.Stop();
}

// A frame written just before the port closes still reaches the line, also when the far side has not
// yet taken in what came before it: closing drops only what waits to be read.
TEST(TransportIo, AFrameWrittenRightBeforeTheSerialPortClosesStillGoesOut) {
    EnsureApp();
    Pty pty;
    ASSERT_GE(pty.master, 0);
    FakeOwner owner;
    LCommProc link(&owner);
    ASSERT_TRUE(link.Open(pty.path, 115200, 8, NOPARITY, ONESTOPBIT));
    link.SetKeepAliveSuspended(true);
    link.SetTimeout(100);
    link.SetRetryLimit(0);
    // More than the far side's terminal takes in before it reads: the rest waits on the line.
    fcntl(pty.slave, F_SETFL, O_NONBLOCK);
    const std::vector<uint8_t> filler(6000, 0x55);
    const ssize_t wrote = write(pty.slave, filler.data(), filler.size());
    ASSERT_GT(wrote, 4096);
    const std::vector<uint8_t> before(filler.begin(), filler.begin() + wrote);
    link.QueueFrame(Probe(), true);
    // Its lost reply tells that it has been written.
    ASSERT_TRUE(PumpUntil([&] { return !owner.events.empty(); }));
    link.Close();
    // What the line carries after the close ends the reading.
    const std::vector<uint8_t> mark(8, 0xAA);
    ASSERT_EQ(write(pty.slave, mark.data(), mark.size()), static_cast<ssize_t>(mark.size()));
    fcntl(pty.master, F_SETFL, O_NONBLOCK);
    std::vector<uint8_t> got;
    ASSERT_TRUE(kvtest::WaitUntil([&] {
        uint8_t buf[4096];
        for (ssize_t n; (n = read(pty.master, buf, sizeof buf)) > 0;)
            got.insert(got.end(), buf, buf + n);
        return got.size() >= mark.size() && std::equal(mark.begin(), mark.end(), got.end() - 8);
    }));
    got.resize(got.size() - mark.size());
    BSTM want(before.begin(), before.end());
    const BSTM probe = Probe();
    want.insert(want.end(), probe.begin(), probe.end());
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

TEST(TransportIo, SerialAtAnotherBaudRateAndAPortThatGoesAway) {
    EnsureApp();
    FakeOwner owner;
    {
        Pty pty;
        PeerThread unit;
        unit.Start(pty.master, [](int fd, const BSTM& f) { WriteAllTo(fd, PeerReply(f)); });
        LCommProc link(&owner);
        ASSERT_TRUE(link.Open(pty.path, 9600, 8, NOPARITY, ONESTOPBIT));
        link.QueueFrame(Probe(), false);
        ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 1; }));
        EXPECT_EQ(owner.frames[0].msg, static_cast<uint32_t>(WM_LINK_FRAME_OTHER));
        link.Close();
        unit.Stop();
    }
    // The far side hangs up: the worker reports a port error and ends.
    Pty pty;
    LCommProc link(&owner);
    ASSERT_TRUE(link.Open(pty.path, 115200, 8, NOPARITY, ONESTOPBIT));
    link.QueueFrame(LCmd::ToFrame(CM_MCS_CMD(7, MCS_PROBE)), false);
    close(pty.master);
    pty.master = -1;
    close(pty.slave);
    pty.slave = -1;
    ASSERT_TRUE(PumpUntil([&] { return !owner.events.empty(); }));
    EXPECT_EQ(owner.events[0].first, LINK_PORT_ERROR);
    EXPECT_EQ(owner.events[0].second, 0); // send buffer byte 2: the source byte
    EXPECT_TRUE(PumpUntil([&] { return !link.IsOpen(); }));
    link.QueueFrame(Probe(), false); // the worker has ended: nothing happens
    link.Close();
}

// How many of this process's descriptors are connected to the loopback port, and how many of those
// send every write at once (no delay while earlier data waits for its acknowledgement).
static std::pair<int, int> ConnectionsTo(uint16_t port) {
    int all = 0, noDelay = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = d ? readdir(d) : nullptr) {
        const int fd = atoi(e->d_name);
        struct stat st {};
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != port)
            continue;
        int on = 0;
        socklen_t size = sizeof on;
        ++all;
        noDelay += getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size) == 0 && on != 0 ? 1 : 0;
    }
    if (d)
        closedir(d);
    return {all, noDelay};
}

// The repeat the unit asks for goes out at once, on a connection that never holds a write back.
TEST(TransportIo, NetworkExchangeOnLoopbackWithTheUnitsRepeatRequest) {
    EnsureApp();
    LoopbackListener listener;
    FakeOwner owner;
    owner.FrameLogShown = true;
    LNetSocket net(&owner);
    owner.net = &net;
    const int conn = ConnectedLoopbackPeer(net, listener);
    ASSERT_GE(conn, 0);

    // The first time it sees a command the unit asks for it again with a 5-byte read, then answers.
    std::atomic<int> seen{0};
    PeerThread unit;
    unit.Start(conn, [&](int fd, const BSTM& f) {
        if (seen++ == 0)
            WriteAllTo(fd, {0x10, 0x02, 0x01, 0x00, 0x00});
        else
            WriteAllTo(fd, PeerReply(f));
    });

    const int guiSendsBefore = TClientSocket::SendsOnGuiThread();
    LNetProc link(&owner);
    net.SetLink(&link);
    ASSERT_TRUE(link.Open());
    link.SetTimeout(4000);
    link.SetRetryLimit(0);
    link.QueueFrame(Probe(), true);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 1; }));
    EXPECT_EQ(owner.frames[0].frame, PeerReply(Probe()));
    EXPECT_EQ(unit.Received(), (std::vector<BSTM>{Probe(), Probe()}));

    // Every frame and read shows in the frame log, the repeat as its own line.
    link.QueueFrame(Gain(2, 1), false);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return owner.logs.size() >= 5; }));
    std::vector<std::string> heads;
    for (const auto& l : owner.logs)
        heads.push_back(l.substr(0, l.find(' ', 4)));
    EXPECT_EQ(std::vector<std::string>(heads.begin(), heads.begin() + 5),
              (std::vector<std::string>{"NET W", "NET R", "NET RW", "NET R", "NET W"}));
    EXPECT_TRUE(owner.events.empty());
    // Frames and the repeat were written by the worker, none by the GUI thread.
    EXPECT_EQ(TClientSocket::SendsOnGuiThread(), guiSendsBefore);
    EXPECT_EQ(owner.guiThreadWrites.load(), 0);
    const auto [connections, noDelay] = ConnectionsTo(listener.Port());
    EXPECT_GT(connections, 0);
    EXPECT_EQ(noDelay, connections);
    link.Close();
    net.SetLink(nullptr);
    net.Socket.SetActive(false);
    unit.Stop();
    close(conn);
}

// Work a frame handler leaves for later reaches the window after the frame it queued has gone out, and
// also when it queued none; the network's replies are handled on the GUI thread itself.
TEST(TransportIo, PostAfterNextWriteArrivesOnceTheQueuedFrameHasGoneOut) {
    EnsureApp();
    AnsweringLoopbackUnit u;
    ASSERT_TRUE(u.Start());
    LNetProc link(&u.owner);
    u.net.SetLink(&link);
    ASSERT_TRUE(link.Open());
    link.SetTimeout(4000);

    constexpr uint32_t kLater = 0x7A0;
    auto postLater = [&] {
        TMessage msg;
        msg.Msg = kLater;
        link.PostAfterNextWrite(std::move(msg));
    };
    // The gain frame has been written by the time the posted work runs.
    bool gainOut = false;
    u.owner.onFrame = [&](const BSTM& f) {
        if (f[5] != MCS_PROBE)
            return;
        link.QueueFrame(Gain(2, 9), false);
        postLater();
    };
    const size_t before = u.owner.otherMessages.size();
    link.QueueFrame(Probe(), true);
    ASSERT_TRUE(PumpUntil([&] {
        if (u.owner.otherMessages.size() > before && !gainOut) {
            const auto written = u.owner.Written();
            gainOut = written.size() == 2 && written.back().frame == Gain(2, 9);
        }
        return u.owner.otherMessages.size() > before;
    }));
    EXPECT_TRUE(gainOut);
    EXPECT_EQ(u.owner.otherMessages.back(), kLater);
    ASSERT_TRUE(PumpUntil([&] { return u.owner.frames.size() == 2; }));

    // Nothing queued by the handler: the work follows all the same, once.
    u.owner.onFrame = [&](const BSTM&) { postLater(); };
    link.QueueFrame(Gain(3, 1), false);
    ASSERT_TRUE(PumpUntil([&] { return u.owner.otherMessages.size() == before + 2; }));
    EXPECT_EQ(u.owner.otherMessages.back(), kLater);
    EXPECT_EQ(u.unit.Received().size(), 3u);
    link.Close();
    u.net.SetLink(nullptr);
}

TEST(TransportIo, UsbOutputReportIsReportIdFrameAndPadding) {
    const BSTM probe = Probe();
    BSTM expected(65, 0);
    std::copy(probe.begin(), probe.end(), expected.begin() + 1);
    EXPECT_EQ(HidOutputReport(probe.data(), probe.size(), 65), expected);

    // A frame that fills the report exactly is laid out; one byte more is not (nothing is cut off).
    ASSERT_EQ(probe.size(), 9u);
    BSTM exact(10, 0);
    std::copy(probe.begin(), probe.end(), exact.begin() + 1);
    EXPECT_EQ(HidOutputReport(probe.data(), probe.size(), 10), exact);
    const BSTM longer = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, 1));
    EXPECT_TRUE(HidOutputReport(longer.data(), longer.size(), 10).empty());
    EXPECT_TRUE(HidOutputReport(probe.data(), probe.size(), 0).empty());
}

TEST(TransportIo, UsbProbeAnsweredByAFakeHidDevice) {
    EnsureApp();
    FakeHidDevice device(65);
    PeerThread unit;
    unit.Start(
        device.UnitFd(),
        [](int fd, const BSTM& f) {
            BSTM report(65, 0); // input report: ID 0, the frame, padding
            const BSTM r = PeerReply(f);
            std::copy(r.begin(), r.end(), report.begin() + 1);
            [[maybe_unused]] ssize_t n = send(fd, report.data(), report.size(), MSG_NOSIGNAL);
        },
        true);
    FakeOwner owner;
    owner.hid = &device;
    LUsbProc link(&owner);
    HidReportReader reader(device.HostFd(), &link);
    ASSERT_TRUE(link.Open());
    link.SetTimeout(100);
    link.SetRetryLimit(3);
    link.QueueFrame(Probe(), true);
    link.QueueFrame(Peq(0, 3, 120), false);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 2; }));
    EXPECT_EQ(owner.frames[0].frame, PeerReply(Probe()));
    EXPECT_EQ(owner.frames[1].frame, PeerReply(Peq(0, 3, 120)));
    EXPECT_EQ(unit.ReportSizes(), (std::vector<size_t>{65, 65}));
    const BSTM first = unit.Reports().at(0);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(BSTM(first.begin() + 1, first.begin() + 1 + static_cast<long>(Probe().size())), Probe());
    EXPECT_TRUE(std::all_of(first.begin() + 1 + static_cast<long>(Probe().size()), first.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(owner.events.empty());
    link.Close();
    unit.Stop();
}

// Fills a descriptor's outgoing buffer until it takes nothing more; false when it never fills.
static bool FillUntilFull(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const uint8_t filler[64] = {};
    for (size_t total = 0; total < (64u << 20);) {
        const ssize_t n = write(fd, filler, sizeof filler);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        total += static_cast<size_t>(n);
    }
    return false;
}

TEST(TransportIo, APortThatTakesNothingStallsTheWorkerNeverTheWindow) {
    EnsureApp();
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial peer that does not read" : "HID device that takes no report");
        const int offWorkerBefore = LLink::PortWritesOffWorker();
        FakeOwner owner;
        Pty pty;
        FakeHidDevice device(65);
        std::unique_ptr<LCommProc> com;
        std::unique_ptr<LUsbProc> usb;
        LLink* link;
        if (serial) {
            ASSERT_GE(pty.master, 0);
            com = std::make_unique<LCommProc>(&owner);
            ASSERT_TRUE(com->Open(pty.path, 115200, 8, NOPARITY, ONESTOPBIT));
            // The line towards the unit is full: the port's writes wait for room.
            ASSERT_TRUE(FillUntilFull(pty.slave));
            link = com.get();
        } else {
            owner.hid = &device;
            usb = std::make_unique<LUsbProc>(&owner);
            ASSERT_TRUE(usb->Open());
            ASSERT_TRUE(FillUntilFull(device.HostFd()));
            fcntl(device.HostFd(), F_SETFL, fcntl(device.HostFd(), F_GETFL) & ~O_NONBLOCK); // writes block
            link = usb.get();
        }
        int ticks = 0;
        TTimer timer;
        timer.SetInterval(5);
        timer.OnTimer = [&] { ++ticks; };
        if (com)
            com->QueueFrame(Probe(), true);
        else
            usb->QueueFrame(Probe(), true);
        // The window goes on handling its timers while the write cannot complete: counted from the moment
        // the worker is inside the device write, however late a loaded machine lets it get there.
        if (usb) {
            ASSERT_TRUE(PumpUntil([&] { return owner.Written().size() == 1u; }));
        }
        const int from_tick = ticks;
        ASSERT_TRUE(PumpUntil([&] { return ticks >= from_tick + 5; }));
        if (usb) {
            EXPECT_EQ(owner.Written().size(), 1u); // still inside the device write
            EXPECT_TRUE(owner.frames.empty());
        }
        // The unit takes its input again: the frame reaches it.
        BSTM got;
        const int from = serial ? pty.master : device.UnitFd();
        fcntl(from, F_SETFL, fcntl(from, F_GETFL) | O_NONBLOCK);
        const BSTM probe = Probe();
        ASSERT_TRUE(PumpUntil([&] {
            uint8_t buf[4096];
            for (ssize_t n; (n = read(from, buf, sizeof buf)) > 0;)
                got.insert(got.end(), buf, buf + n);
            return std::search(got.begin(), got.end(), probe.begin(), probe.end()) != got.end();
        }));
        link->Close();
        EXPECT_EQ(owner.guiThreadWrites.load(), 0);
        EXPECT_EQ(LLink::PortWritesOffWorker(), offWorkerBefore);
    }
}

TEST(TransportIo, CloseDuringAStalledSerialWriteReturnsWithoutAStopTimeout) {
    EnsureApp();
    FakeOwner owner;
    Pty pty;
    ASSERT_GE(pty.master, 0);
    LCommProc link(&owner);
    ASSERT_TRUE(link.Open(pty.path, 115200, 8, NOPARITY, ONESTOPBIT));
    ASSERT_TRUE(FillUntilFull(pty.slave));
    link.QueueFrame(Probe(), true);
    // The port write gives up on its own, so the worker ends within the stop wait.
    link.Close();
    PumpUntil([] { return TMessageBridge::PendingCount() == 0; });
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(owner.guiThreadWrites.load(), 0);
}
