// The transports against units on real descriptors (a pseudo-terminal, a fake HID device behind the HID
// controller, loopback TCP): a reply that has arrived is never timed out while the window's thread is
// busy (on the virtual clock), and a link event never reaches the window after the reply it is about
// (units that answer right at the reply timeout, on the real clock).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "link/LComm.h"
#include "link/LNet.h"
#include "link/LUsb.h"
#include "link/MainHid.h"
#include "tests/hid/HidFixture.h"
#include "tests/link/TransportFixtures.h"
#include "tests/link/TransportPeers.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/Waits.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The unit's answer: the command's code from the command's device ID, so that a reply names the
// command it answers.
BSTM TaggedReply(const BSTM& command) {
    return LCmd::ToFrame(CM_MCS_CMD(command[3], command[5], 0xA5));
}

// A gain command whose device ID tells exchange n from its neighbours.
BSTM Tagged(int n) {
    return LCmd::ToFrame(CM_MCS_GAIN(static_cast<uint8_t>(n % 250 + 1), 2, static_cast<uint16_t>(n % 400)));
}

// The owner window that also keeps the order in which replies and "no reply" events reached it.
struct OrderOwner : FakeOwner {
    struct Seen {
        bool event;
        int tag;
    };
    std::vector<Seen> order;
    std::set<int> answered; // the tags of the replies that reached the window since each was queued
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == WM_LINK_FRAME && msg.Data.size() > 3) {
            order.push_back({false, msg.Data[3]});
            answered.insert(msg.Data[3]);
        } else if (msg.Msg == WM_LINK_EVENT && msg.WParam == LINK_NO_REPLY)
            order.push_back({true, static_cast<int>(msg.LParam)});
        FakeOwner::Dispatch(msg);
    }
};

// The owner window whose port write is the HID handlers' one.
using HidOwner = WithHidWrite<OrderOwner>;

// One link with its unit, answering every command after `delay()`.
struct Rig {
    virtual ~Rig() = default;
    virtual const char* Name() const = 0;
    virtual void Queue(const BSTM& frame) = 0;
    virtual OrderOwner& Owner() = 0;
    virtual PeerThread& Unit() = 0;
    // The reply to the command in flight is on its way to the window: in the transport's hands or
    // unread in the port that the window's thread reads.
    virtual bool ReplyArrived() = 0;
    int sent = 0;
};

using Delay = std::function<Clock::duration()>;

// The virtual clock as the default scheduler of the transports made while it lives, and no longer: an
// assertion that ends the test early must not leave the next test a clock that is gone.
class ClockAsDefault {
public:
    explicit ClockAsDefault(TVirtualClock& clock) { TScheduler::SetDefault(&clock); }
    ~ClockAsDefault() { TScheduler::SetDefault(nullptr); }
    ClockAsDefault(const ClockAsDefault&) = delete;
    ClockAsDefault& operator=(const ClockAsDefault&) = delete;
};

PeerThread::Answer LateAnswer(Delay delay, bool report) {
    return [delay, report](int fd, const BSTM& f) {
        std::this_thread::sleep_for(delay());
        const BSTM r = TaggedReply(f);
        if (report) {
            BSTM in(64, 0); // one input report (the device numbers none): the frame, padding
            std::copy(r.begin(), r.end(), in.begin());
            [[maybe_unused]] ssize_t n = send(fd, in.data(), in.size(), MSG_NOSIGNAL);
        } else {
            WriteAllTo(fd, r);
        }
    };
}

struct SerialRig : Rig {
    Pty pty;
    OrderOwner owner;
    LCommProc link{&owner};
    PeerThread unit;
    explicit SerialRig(const Delay& delay) {
        unit.Start(pty.master, LateAnswer(delay, false));
        EXPECT_TRUE(link.Open(pty.path, 115200, 8, NOPARITY, ONESTOPBIT));
        link.SetKeepAliveSuspended(true);
    }
    ~SerialRig() override {
        link.Close();
        unit.Stop();
    }
    const char* Name() const override { return "serial"; }
    void Queue(const BSTM& f) override { link.QueueFrame(f, false); }
    OrderOwner& Owner() override { return owner; }
    PeerThread& Unit() override { return unit; }
    // The worker reads the port itself and hands the frame over, waiting for the window.
    bool ReplyArrived() override { return TMessageBridge::PendingFrom(&link) > 0; }
};

// The unit's HID device on a fake device tree, held by the main window's HID handlers through the HID
// controller, whose reader thread reads its reports.
struct UsbRig : Rig {
    hidtest::FakeTree tree;
    QuietHidHost host;
    HidOwner owner;
    LMainHid main{&owner, &host};
    std::unique_ptr<THidDeviceController> ctl;
    LUsbProc link{&owner};
    PeerThread unit;
    explicit UsbRig(const Delay& delay) {
        tree.Plug(0);
        owner.main = &main;
        ctl = std::make_unique<THidDeviceController>(nullptr);
        main.Bind(ctl.get());
        TMessageBridge::ServePending(); // the controller's start-up notification checks the unit out
        EXPECT_NE(main.HidDevice(), nullptr);
        main.SetLink(&link);
        EXPECT_TRUE(link.Open());
        link.SetKeepAliveSuspended(true);
        unit.Start(tree.Peer(0), LateAnswer(delay, true), true);
    }
    ~UsbRig() override {
        link.Close();
        main.SetLink(nullptr);
        unit.Stop();
        ctl.reset(); // gives the unit back and stops its reader
    }
    const char* Name() const override { return "USB"; }
    void Queue(const BSTM& f) override { link.QueueFrame(f, false); }
    OrderOwner& Owner() override { return owner; }
    PeerThread& Unit() override { return unit; }
    // The reader thread passes the report to the worker, which hands the frame over.
    bool ReplyArrived() override { return TMessageBridge::PendingFrom(&link) > 0; }
};

struct NetRig : Rig {
    LoopbackListener listener;
    OrderOwner owner;
    LNetSocket net{&owner};
    LNetProc link{&owner};
    PeerThread unit;
    int conn = -1;
    explicit NetRig(const Delay& delay) {
        owner.net = &net;
        conn = ConnectedLoopbackPeer(net, listener);
        EXPECT_GE(conn, 0);
        unit.Start(conn, LateAnswer(delay, false));
        net.SetLink(&link);
        EXPECT_TRUE(link.Open());
        link.SetKeepAliveSuspended(true);
    }
    ~NetRig() override {
        link.Close();
        net.SetLink(nullptr);
        net.Socket.SetActive(false);
        unit.Stop();
        if (conn >= 0)
            close(conn);
    }
    const char* Name() const override { return "TCP"; }
    void Queue(const BSTM& f) override { link.QueueFrame(f, false); }
    OrderOwner& Owner() override { return owner; }
    PeerThread& Unit() override { return unit; }
    // The window's thread reads the socket: a busy one leaves the reply there.
    bool ReplyArrived() override { return net.Socket.UnreadLength() > 0; }
};

// The window's thread: queues each rig's next command once the last one's reply has arrived, until each
// has made `exchanges`. It looks for the reply by its tag, not by the count of frames: a reply that came
// twice (to a resend) would let the next command go while the one before still waits in the send queue,
// which rightly replaces it (both are the same gain command of the same channel).
void Exchange(std::vector<Rig*> rigs, int exchanges) {
    const auto end = Clock::now() + 120s; // only a fault takes this long
    const auto lastAnswered = [](Rig* r) {
        return r->sent == 0 || r->Owner().answered.contains(Tagged(r->sent - 1)[3]);
    };
    for (;;) {
        bool done = true;
        for (Rig* r : rigs) {
            if (r->sent < exchanges && lastAnswered(r)) {
                const BSTM f = Tagged(r->sent++);
                r->Owner().answered.erase(f[3]); // tags come round again after 250 exchanges
                r->Queue(f);
            }
            done = done && r->sent == exchanges && lastAnswered(r);
        }
        if (done || Clock::now() > end)
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        TMessageBridge::ServePending();
        TMessageBridge::WaitForPending(1);
    }
}

} // namespace

// The window's thread busy whenever a reply has arrived: the reply is on its way to the window (handed
// over by the serial and USB workers, which wait for the window; unread on the TCP socket, which the
// window's thread reads) while the window handles nothing for 150 ms of the virtual clock, past the
// 100 ms reply timeout. Every reply is taken once the window gets to it: none is timed out, none resent.
// What has arrived is told from where the reply is, never from how long a thread took to run.
TEST(TransportTiming, ABusyWindowTimesOutNoReplyThatHasArrived) {
    EnsureApp();
    TVirtualClock clock;
    const ClockAsDefault useClock(clock);
    {
        const Delay atOnce = [] { return Clock::duration::zero(); };
        SerialRig serial(atOnce);
        UsbRig usb(atOnce);
        NetRig tcp(atOnce);
        // As while searching: serial and TCP give up at the first timeout; USB resends three times first.
        serial.link.SetTimeout(100);
        serial.link.SetRetryLimit(0);
        usb.link.SetTimeout(100);
        usb.link.SetRetryLimit(3);
        tcp.link.SetTimeout(100);
        tcp.link.SetRetryLimit(0);
        clock.Settle();
        constexpr int kExchanges = 200;
        constexpr uint64_t kBusyMs = 150;
        for (Rig* r : std::vector<Rig*>{&serial, &usb, &tcp}) {
            SCOPED_TRACE(r->Name());
            r->Owner().clock = &clock;
            for (int n = 0; n < kExchanges; ++n) {
                SCOPED_TRACE(n);
                const int tag = Tagged(n)[3];
                r->Owner().answered.erase(tag); // tags come round again after 250 exchanges
                const uint64_t queued = clock.Ms();
                r->Queue(Tagged(n));
                ASSERT_TRUE(kvtest::WaitUntil([&] { return r->ReplyArrived(); })) << "no reply came";
                clock.PassBusy(kBusyMs);
                ASSERT_TRUE(kvtest::WaitUntil([&] {
                    clock.Settle();
                    return r->Owner().answered.contains(tag);
                }));
                // Taken when the window got to it, after its timeout had run out.
                ASSERT_FALSE(r->Owner().frames.empty());
                EXPECT_GE(r->Owner().frames.back().at - queued, kBusyMs);
            }
            int next = 0;
            for (const OrderOwner::Seen& s : r->Owner().order) {
                ASSERT_FALSE(s.event) << "a reply that had arrived was timed out: tag " << s.tag;
                ASSERT_EQ(s.tag, Tagged(next)[3]) << "a reply out of turn";
                ++next;
            }
            EXPECT_EQ(next, kExchanges);
            // The unit read each command before it answered it: one more is a resend.
            EXPECT_EQ(r->Unit().Received().size(), static_cast<size_t>(kExchanges)) << "a command was resent";
        }
    }
}

// The reply's bytes are ready for the window's thread, which has been told and is about to take them,
// when the reply timeout runs out: the socket's readable event has come, its read handler has not run
// yet. Those bytes have arrived: the timeout waits for the read, and the reply is taken, not timed out.
TEST(TransportTiming, AReplyReadyForTheReadHandlerIsNotTimedOut) {
    EnsureApp();
    TVirtualClock clock;
    const ClockAsDefault useClock(clock);
    const Delay atOnce = [] { return Clock::duration::zero(); };
    NetRig tcp(atOnce);
    tcp.link.SetTimeout(100);
    tcp.link.SetRetryLimit(0);
    tcp.Owner().clock = &clock;
    bool busyBeforeRead = false;
    const auto read = tcp.net.Socket.OnRead;
    tcp.net.Socket.OnRead = [&](TClientSocket& s) {
        if (busyBeforeRead) {
            busyBeforeRead = false;
            clock.PassBusy(150); // the window's thread was held up right before its handler
        }
        read(s);
    };
    clock.Settle();
    constexpr int kExchanges = 20;
    for (int n = 0; n < kExchanges; ++n) {
        SCOPED_TRACE(n);
        const int tag = Tagged(n)[3];
        tcp.Owner().answered.erase(tag);
        busyBeforeRead = true;
        tcp.Queue(Tagged(n));
        ASSERT_TRUE(kvtest::WaitUntil([&] {
            clock.Settle();
            return tcp.Owner().answered.contains(tag);
        }));
        EXPECT_FALSE(busyBeforeRead) << "the read handler did not run";
    }
    for (const OrderOwner::Seen& s : tcp.Owner().order)
        ASSERT_FALSE(s.event) << "a reply ready for the read handler was timed out: tag " << s.tag;
    EXPECT_EQ(tcp.Owner().order.size(), static_cast<size_t>(kExchanges));
    EXPECT_EQ(tcp.Unit().Received().size(), static_cast<size_t>(kExchanges)) << "a command was resent";
}

// Replies that land within a millisecond either side of the reply timeout: whichever comes first, the
// window gets the "no reply" before the reply it is about, never after it. Mostly over TCP, whose input
// the window's thread reads and hands over itself while the worker decides the timeouts; one serial link
// alongside, whose worker does both.
TEST(TransportTiming, ALinkEventNeverFollowsTheReplyItIsAbout) {
    EnsureApp();
    constexpr int kLinks = 4, kExchanges = 5000 / kLinks;
    constexpr auto kTimeout = 4ms;
    auto atTheTimeout = [kTimeout](unsigned seed) {
        auto rng = std::make_shared<std::mt19937>(seed);
        return Delay([rng, kTimeout] {
            std::uniform_int_distribution<int> us(-1000, 1000);
            return Clock::duration(kTimeout) + std::chrono::microseconds(us(*rng));
        });
    };
    std::vector<std::unique_ptr<Rig>> rigs;
    std::vector<Rig*> all;
    for (int i = 0; i < kLinks; ++i) {
        const unsigned seed = static_cast<unsigned>(i + 1);
        LLink* link;
        if (i == 0) {
            auto serial = std::make_unique<SerialRig>(atTheTimeout(seed));
            link = &serial->link;
            rigs.push_back(std::move(serial));
        } else {
            auto tcp = std::make_unique<NetRig>(atTheTimeout(seed));
            link = &tcp->link;
            rigs.push_back(std::move(tcp));
        }
        link->SetTimeout(static_cast<uint32_t>(kTimeout.count()));
        link->SetRetryLimit(0);
        all.push_back(rigs.back().get());
    }
    Exchange(all, kExchanges);
    int events = 0;
    for (Rig* r : all) {
        SCOPED_TRACE(r->Name());
        ASSERT_EQ(r->Owner().frames.size(), static_cast<size_t>(kExchanges));
        // One exchange at a time: every event is about the exchange whose reply comes next.
        int next = 0;
        for (const OrderOwner::Seen& s : r->Owner().order) {
            const int inFlight = Tagged(next)[3];
            if (s.event) {
                ++events;
                ASSERT_EQ(s.tag, inFlight)
                    << "a no-reply event after the reply of exchange with tag " << s.tag;
            } else {
                ASSERT_EQ(s.tag, inFlight);
                ++next;
            }
        }
    }
    // Replies later than the timeout were reported: the test did cross it.
    EXPECT_GT(events, 0);
}
