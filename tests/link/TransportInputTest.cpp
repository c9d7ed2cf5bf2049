// The transports on real descriptors as the unit's input meets them in the field: frames nobody asked
// for arriving together, a peer that stops reading while it keeps sending, the worker's sleep while
// the window runs a nested loop inside a frame handler, and a repeat request that comes just before a
// newer frame goes out.
#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>

#include "link/LComm.h"
#include "link/LNet.h"
#include "link/LUsb.h"
#include "link/MainHid.h"
#include "tests/hid/HidFixture.h"
#include "tests/link/TransportFixtures.h"
#include "tests/link/TransportPeers.h"
#include "tests/support/Loopback.h"

namespace {

using Kind = LLink::Kind;
using Clock = std::chrono::steady_clock;

// A frame nobody asked for (an acknowledgement, told apart by its payload), and the command its handler
// queues: a gain for another channel each time, so that none gives way to another.
BSTM Unasked(int i) {
    return LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, static_cast<uint8_t>(0x40 + i)));
}
BSTM CommandFor(int i) {
    return Gain(static_cast<uint8_t>(i), static_cast<uint16_t>(100 + i));
}
const BSTM kHold = LCmd::ToFrame(CM_MCS_CMD(1, MCS_ACK, 0x3F));

// The unit answers when the test says so.
const PeerThread::Answer kQuiet = [](int, const BSTM&) {};

// One transport with the unit's far end: the unit sends, reads what the transport writes, and answers
// when the test says so.
class Wire {
public:
    explicit Wire(Kind kind) : kind_(kind) {
        EnsureApp();
        switch (kind) {
        case Kind::Serial:
            com_ = std::make_unique<LCommProc>(&owner);
            link_ = com_.get();
            unitFd_ = pty_.master;
            unit_.Start(unitFd_, kQuiet);
            opened_ = com_->Open(pty_.path, 115200, 8, NOPARITY, ONESTOPBIT);
            break;
        case Kind::Usb:
            tree_ = std::make_unique<hidtest::FakeTree>();
            tree_->Plug(0);
            usb_ = std::make_unique<LUsbProc>(&owner);
            link_ = usb_.get();
            main_ = std::make_unique<LMainHid>(&owner, &host_);
            owner.main = main_.get();
            ctl_ = std::make_unique<THidDeviceController>(nullptr);
            main_->Bind(ctl_.get());
            TMessageBridge::ServePending(); // the controller's start-up notification checks the unit out
            main_->SetLink(usb_.get());
            unitFd_ = tree_->Peer(0);
            unit_.Start(unitFd_, kQuiet, true);
            opened_ = main_->HidDevice() && usb_->Open();
            break;
        case Kind::Net:
            net_ = std::make_unique<LNetProc>(&owner);
            link_ = net_.get();
            owner.net = &socket_;
            unitFd_ = ConnectedLoopbackPeer(socket_, listener_);
            if (unitFd_ >= 0)
                unit_.Start(unitFd_, kQuiet);
            socket_.SetLink(net_.get());
            opened_ = unitFd_ >= 0 && net_->Open();
            break;
        }
        link_->SetKeepAliveSuspended(true);
        link_->Link().SetTimeout(5000);
    }
    ~Wire() {
        link_->Link().Close();
        if (main_)
            main_->SetLink(nullptr);
        socket_.SetLink(nullptr);
        socket_.Socket.SetActive(false);
        unit_.Stop();
        if (kind_ == Kind::Net && unitFd_ >= 0)
            close(unitFd_);
        ctl_.reset();
    }

    bool Opened() const { return opened_; }
    LPacketLink& Link() { return *link_; }
    std::vector<BSTM> Received() { return unit_.Received(); }

    // Bytes from the unit: in one write, or one write a byte (a report a frame on USB, then one empty
    // report that tells when the reader has passed them all on).
    size_t Send(const BSTM& bytes, bool byteByByte) {
        if (kind_ == Kind::Usb) {
            for (size_t at = 0; at < bytes.size(); at += bytes[at + 4] + kFrameOverhead)
                tree_->Send(
                    0, Report(BSTM(bytes.begin() + static_cast<long>(at),
                                   bytes.begin() + static_cast<long>(at + bytes[at + 4] + kFrameOverhead))));
            tree_->Send(0, BSTM(64, 0));
        } else if (byteByByte) {
            for (uint8_t b : bytes)
                WriteAllTo(unitFd_, {b});
        } else {
            WriteAllTo(unitFd_, bytes);
        }
        return bytes.size();
    }
    void Reply(const BSTM& command) {
        const BSTM r = PeerReply(command);
        if (kind_ == Kind::Usb)
            tree_->Send(0, Report(r));
        else
            WriteAllTo(unitFd_, r);
    }
    // Everything the unit sent waits at the transport's side (its worker held in a hand-over): in the
    // port, in the socket, or passed on by the HID reader.
    bool AllAtTheTransport(size_t total) {
        int n = 0;
        switch (kind_) {
        case Kind::Serial:
            return ioctl(pty_.slave, FIONREAD, &n) == 0 && static_cast<size_t>(n) == total;
        case Kind::Usb:
            return ioctl(unitFd_, SIOCOUTQ, &n) == 0 && n == 0;
        case Kind::Net:
            return static_cast<size_t>(socket_.Socket.UnreadLength()) == total;
        }
        return false;
    }

    WithHidWrite<FakeOwner> owner;

private:
    static BSTM Report(const BSTM& frame) {
        BSTM report(64, 0);
        std::copy(frame.begin(), frame.end(), report.begin());
        return report;
    }

    Kind kind_;
    Pty pty_;
    LoopbackListener listener_;
    LNetSocket socket_{&owner};
    std::unique_ptr<hidtest::FakeTree> tree_;
    QuietHidHost host_;
    std::unique_ptr<LMainHid> main_;
    std::unique_ptr<THidDeviceController> ctl_;
    std::unique_ptr<LCommProc> com_;
    std::unique_ptr<LUsbProc> usb_;
    std::unique_ptr<LNetProc> net_;
    LPacketLink* link_ = nullptr;
    PeerThread unit_;
    int unitFd_ = -1;
    bool opened_ = false;
};

const char* KindName(Kind k) {
    return k == Kind::Serial ? "serial" : k == Kind::Usb ? "USB" : "TCP";
}

} // namespace

// Frames nobody asked for arrive together, and each one's handler queues a command for another target:
// the first handler's command is written once the worker goes on, every later one waits its turn, and
// each goes out only after the reply to the one before, exactly once, in order. They arrive in one
// write, or a byte a write, all before the transport takes any; or the rest of them while the first
// one is being handled, before its command can go out (the network's socket is read by the window's
// thread, which is inside that handler: there the rest is read after the command went out, so it may
// be its reply).
TEST(TransportInput, FramesThatArriveTogetherAnswerNoCommandQueuedForThem) {
    enum Delivery { OneWrite, ByteByByte, WhileTheFirstIsHandled };
    const char* names[] = {"one write", "a byte a write", "the rest while the first is handled"};
    for (const Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        for (const int n : {2, 3, 10}) {
            for (const Delivery delivery : {OneWrite, ByteByByte, WhileTheFirstIsHandled}) {
                if ((kind == Kind::Usb && delivery == ByteByByte) ||
                    (kind == Kind::Net && delivery == WhileTheFirstIsHandled))
                    continue; // a report holds one frame; see above
                SCOPED_TRACE(std::string(KindName(kind)) + ", " + std::to_string(n) + " frames, " +
                             names[delivery]);
                Wire w(kind);
                ASSERT_TRUE(w.Opened());
                LPacketLink& link = w.Link();
                // The first exchange: framed input from here on.
                link.QueueFrame(Probe(), true);
                ASSERT_TRUE(PumpUntil([&] { return w.Received().size() == 1; }));
                w.Reply(Probe());
                ASSERT_TRUE(PumpUntil([&] { return w.owner.frames.size() == 1 && !link.IsAwaiting(); }));

                BSTM burst;
                std::vector<BSTM> commands;
                for (int i = 0; i < n; ++i) {
                    const BSTM f = Unasked(i);
                    burst.insert(burst.end(), f.begin(), f.end());
                    commands.push_back(CommandFor(i));
                }
                // While a frame is handled the transport's worker waits: what the unit sends meanwhile
                // reaches the transport before it takes any of it.
                auto sendAndHold = [&](const BSTM& bytes, bool byteByByte) {
                    const size_t total = w.Send(bytes, byteByByte);
                    return kvtest::WaitUntil([&] { return w.AllAtTheTransport(total); });
                };
                const BSTM first = Unasked(0);
                const BSTM rest(burst.begin() + static_cast<long>(first.size()), burst.end());
                bool together = false;
                w.owner.onFrame = [&](const BSTM& f) {
                    if (f == kHold)
                        together = sendAndHold(burst, delivery == ByteByByte);
                    else if (f == first && delivery == WhileTheFirstIsHandled)
                        together = sendAndHold(rest, kind == Kind::Serial);
                    for (int i = 0; i < n; ++i)
                        if (f == Unasked(i))
                            link.QueueFrame(CommandFor(i), false);
                };
                const size_t framesBefore =
                    w.owner.frames.size() + (delivery == WhileTheFirstIsHandled ? 0 : 1);
                w.Send(delivery == WhileTheFirstIsHandled ? first : kHold, false);
                for (int k = 0; k < n; ++k) {
                    ASSERT_TRUE(PumpUntil([&] {
                        return w.owner.frames.size() >= framesBefore + static_cast<size_t>(n + k) &&
                               w.Received().size() >= static_cast<size_t>(2 + k);
                    })) << "command "
                        << k << " never reached the unit";
                    EXPECT_TRUE(together);
                    // Written so far: the probe and the commands up to this one; the rest wait.
                    std::vector<BSTM> sent(commands.begin(), commands.begin() + k + 1);
                    sent.insert(sent.begin(), Probe());
                    EXPECT_EQ(w.Received(), sent);
                    EXPECT_EQ(link.QueuedFrames(),
                              std::deque<BSTM>(commands.begin() + k + 1, commands.end()));
                    EXPECT_TRUE(link.IsAwaiting());
                    w.Reply(commands[static_cast<size_t>(k)]);
                }
                ASSERT_TRUE(PumpUntil([&] { return !link.IsAwaiting(); }));
                EXPECT_EQ(w.Received().size(), static_cast<size_t>(n + 1));
                EXPECT_TRUE(w.owner.events.empty());
            }
        }
    }
}

namespace {

// A unit that answers until it is told to stall; then it reads nothing more and keeps sending short
// writes (its request to repeat the last frame) and acknowledgements nobody asked for.
class StallingUnit {
public:
    ~StallingUnit() { Stop(); }
    void Start(int fd) {
        thread_ = std::thread([this, fd] {
            PeerFrames frames;
            uint8_t buf[512];
            for (int i = 0; !stop_; ++i) {
                if (!stalled_) {
                    pollfd p{fd, POLLIN, 0};
                    if (poll(&p, 1, 10) <= 0)
                        continue;
                    const ssize_t n = read(fd, buf, sizeof buf);
                    for (const BSTM& f : frames.Push(buf, n > 0 ? static_cast<size_t>(n) : 0))
                        WriteAllTo(fd, PeerReply(f));
                    continue;
                }
                reading_ = false;
                const uint8_t repeat[5] = {0x10, 0x02, 0x01, 0x00, 0x00};
                [[maybe_unused]] ssize_t w = send(fd, repeat, sizeof repeat, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (i % 4 == 0) {
                    const BSTM ack = Ack();
                    w = send(fd, ack.data(), ack.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                }
                // About a thousand a second: most arrive as reads of their own.
                poll(nullptr, 0, 1);
            }
        });
    }
    // Returns once the unit reads no more.
    void Stall() {
        stalled_ = true;
        kvtest::WaitUntil([&] { return !reading_; });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false}, stalled_{false}, reading_{true};
};

bool HasEvent(const FakeOwner& owner, int code) {
    return std::any_of(owner.events.begin(), owner.events.end(),
                       [&](const auto& e) { return e.first == code; });
}

long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

} // namespace

// A unit that keeps its connection open but stops reading, while it keeps asking for repeats and sending
// acknowledgements: the edit that cannot go out is a lost frame, resent and then reported as no reply;
// closing ends the worker at once, also while a write waits for room; and the next unit that answers
// works on the same socket.
TEST(TransportInput, APeerThatStopsReadingBreaksTheLinkAndClosingEndsTheWorker) {
    EnsureApp();
    FakeOwner owner;
    LNetSocket net(&owner);
    owner.net = &net;
    for (const bool closeWhileWriting : {false, true}) {
        SCOPED_TRACE(closeWhileWriting ? "closed while a write waits for room"
                                       : "closed after the link event");
        owner.events.clear();
        owner.frames.clear();
        LoopbackListener listener(2048);
        const int conn = ConnectedLoopbackPeer(net, listener);
        ASSERT_GE(conn, 0);
        // The editor's side takes little before it is full too.
        const int mine = kvtest::ConnectionTo(listener.Port());
        ASSERT_GE(mine, 0);
        const int small = 4096;
        setsockopt(mine, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        StallingUnit unit;
        unit.Start(conn);
        auto link = std::make_unique<LNetProc>(&owner);
        net.SetLink(link.get());
        ASSERT_TRUE(link->Open());
        link->SetKeepAliveSuspended(true);
        link->SetTimeout(300);
        link->SetRetryLimit(1);
        link->QueueFrame(Probe(), true);
        ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 1 && !link->IsAwaiting(); }));

        // The unit stops reading and asks for repeats, which fill the connection; the test tops it up to
        // the last byte (the unit reads none of it).
        unit.Stall();
        ASSERT_TRUE(PumpUntil([&] { return kvtest::FillConnection(mine); }));
        const size_t writesBefore = owner.Written().size();
        const auto queued = Clock::now();
        if (closeWhileWriting)
            link->SetTimeout(10000); // as during a transfer: the write may wait that long
        link->QueueFrame(Gain(2, 7), false);
        if (!closeWhileWriting) {
            ASSERT_TRUE(PumpUntil([&] { return HasEvent(owner, LINK_NO_REPLY); })) << "the link never broke";
            std::printf(
                "[ measured ] link event %ld ms after the edit was queued (timeout 300 ms, one resend)\n",
                MsSince(queued));
            // The edit went out (or tried to) once and was resent once.
            const auto written = owner.Written();
            EXPECT_EQ(written.size(), writesBefore + 2);
        } else {
            ASSERT_TRUE(PumpUntil([&] { return owner.Written().size() > writesBefore; }));
        }
        EXPECT_TRUE(link->IsOpen());
        const auto closing = Clock::now();
        link->Close();
        std::printf("[ measured ] Close returned after %ld ms\n", MsSince(closing));
        EXPECT_FALSE(link->IsOpen());
        net.SetLink(nullptr);
        link.reset();
        PumpUntil([] { return TMessageBridge::PendingCount() == 0; });
        EXPECT_FALSE(HasEvent(owner, LINK_STOP_TIMEOUT));
        net.Socket.SetActive(false);
        unit.Stop();
        close(conn);
    }

    // A unit that answers, on the same socket.
    owner.frames.clear();
    owner.events.clear();
    LoopbackListener listener;
    const int conn = ConnectedLoopbackPeer(net, listener);
    ASSERT_GE(conn, 0);
    PeerThread unit;
    unit.Start(conn, [](int fd, const BSTM& f) { WriteAllTo(fd, PeerReply(f)); });
    LNetProc link(&owner);
    net.SetLink(&link);
    ASSERT_TRUE(link.Open());
    link.QueueFrame(Probe(), true);
    link.QueueFrame(Gain(2, 7), false);
    ASSERT_TRUE(PumpUntil([&] { return owner.frames.size() == 2 && !link.IsAwaiting(); }));
    EXPECT_EQ(unit.Received(), (std::vector<BSTM>{Probe(), Gain(2, 7)}));
    EXPECT_TRUE(owner.events.empty());
    link.Close();
    net.SetLink(nullptr);
    net.Socket.SetActive(false);
    unit.Stop();
    close(conn);
}

namespace {

// The real clock, counting the transport worker's waits: each wait that returns is one wake-up.
class CountingClock : public TScheduler {
public:
    std::atomic<int> waits{0};
    int64_t Counter() override { return Real().Counter(); }
    int64_t CounterFrequency() override { return Real().CounterFrequency(); }
    TWaitResult Wait(const TWaitItem* items, size_t count, uint32_t timeoutMs) override {
        ++waits;
        return Real().Wait(items, count, timeoutMs);
    }
    std::unique_ptr<TTimerBackend> NewTimer(std::function<void()> onFire) override {
        return Real().NewTimer(std::move(onFire));
    }
    void ThreadStarting() override { Real().ThreadStarting(); }
    void ThreadEnded() override { Real().ThreadEnded(); }
    void ThreadEntered() override { Real().ThreadEntered(); }
};

} // namespace

// A modal window inside a TCP frame handler (a message box the handshake shows) runs its own loop while
// the GUI thread is still inside the read it handles: the worker sleeps through it as it does while the
// link is idle.
TEST(TransportInput, TheNetworkWorkerSleepsWhileAModalLoopRunsInsideAFrameHandler) {
    EnsureApp();
    AnsweringLoopbackUnit u;
    ASSERT_TRUE(u.Start());
    CountingClock clock;
    LNetProc link(&u.owner, &clock);
    u.net.SetLink(&link);
    ASSERT_TRUE(link.Open());
    link.SetKeepAliveSuspended(true);
    link.SetTimeout(50);
    link.QueueFrame(Probe(), true);
    ASSERT_TRUE(PumpUntil([&] { return u.owner.frames.size() == 1 && !link.IsAwaiting(); }));

    // A window open for a while: the user reads it.
    auto wakeUpsDuringAWindow = [&] {
        const int before = clock.waits.load();
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
        return clock.waits.load() - before;
    };
    const int idle = wakeUpsDuringAWindow();
    int modal = -1;
    u.owner.onFrame = [&](const BSTM&) { modal = wakeUpsDuringAWindow(); };
    link.QueueFrame(Gain(2, 1), false);
    ASSERT_TRUE(PumpUntil([&] { return modal >= 0 && !link.IsAwaiting(); }));
    std::printf("[ measured ] worker wake-ups in 500 ms: idle %d, modal window in a frame handler %d\n", idle,
                modal);
    EXPECT_LE(modal, idle + 2);
    EXPECT_TRUE(u.owner.events.empty());
    link.Close();
    u.net.SetLink(nullptr);
}

namespace {

// The real clock, whose worker can be held: a wait that returns once the hold is on keeps the worker
// there, before its next write, until it is let go.
class HoldingClock : public CountingClock {
public:
    TWaitResult Wait(const TWaitItem* items, size_t count, uint32_t timeoutMs) override {
        {
            std::lock_guard lock(m_);
            inWait_ = true;
        }
        changed_.notify_all();
        const TWaitResult r = CountingClock::Wait(items, count, timeoutMs);
        std::unique_lock lock(m_);
        inWait_ = false;
        holding_ = hold_;
        changed_.wait(lock, [&] { return !hold_; });
        holding_ = false;
        return r;
    }
    // Puts the hold on once the worker is in a wait, so that no write of it slips past; false when it
    // never got there.
    bool Hold() {
        std::unique_lock lock(m_);
        hold_ = changed_.wait_for(lock, kvtest::kHangLimit, [&] { return inWait_; });
        return hold_;
    }
    bool Holding() {
        std::lock_guard lock(m_);
        return holding_;
    }
    void Release() {
        {
            std::lock_guard lock(m_);
            hold_ = false;
        }
        changed_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    bool inWait_ = false, hold_ = false, holding_ = false;
};

} // namespace

// The unit asks for the last frame again just before the worker writes a newer one (a fader moved
// twice): the repeat is the newer frame, never the older one after it, which would leave the unit with
// a value the screen no longer shows.
TEST(TransportInput, ARepeatRequestedBeforeANewerFrameGoesOutRepeatsTheNewerFrame) {
    EnsureApp();
    AnsweringLoopbackUnit u;
    ASSERT_TRUE(u.Start());
    u.owner.FrameLogShown = true;
    HoldingClock clock;
    LNetProc link(&u.owner, &clock);
    u.net.SetLink(&link);
    ASSERT_TRUE(link.Open());
    link.SetKeepAliveSuspended(true);
    link.SetTimeout(10000);
    const BSTM older = Gain(2, 10), newer = Gain(2, 20);
    link.QueueFrame(older, false);
    ASSERT_TRUE(PumpUntil([&] { return u.owner.frames.size() == 1 && !link.IsAwaiting(); }));

    // The request reaches the window while the worker is held; the newer frame is queued before it goes on.
    ASSERT_TRUE(clock.Hold());
    WriteAllTo(u.conn, {0x10, 0x02, 0x01, 0x00, 0x00});
    const bool held = PumpUntil([&] {
        return clock.Holding() &&
               std::any_of(u.owner.logs.begin(), u.owner.logs.end(),
                           [](const std::string& l) { return l == "NET R 10 02 01 00 00 "; });
    });
    link.QueueFrame(newer, false);
    clock.Release();
    ASSERT_TRUE(held);
    ASSERT_TRUE(PumpUntil([&] { return u.unit.Received().size() == 3 && u.owner.frames.size() == 3; }));
    EXPECT_EQ(u.unit.Received(), (std::vector<BSTM>{older, newer, newer}));
    EXPECT_TRUE(u.owner.events.empty());
    link.Close();
    u.net.SetLink(nullptr);
}
