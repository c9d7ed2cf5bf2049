// The transports against units that answer late, or right at the reply timeout, on real descriptors and
// the real clock (a pseudo-terminal, a fake HID device behind the HID controller, loopback TCP), while
// the window's thread is busy part of the time: a reply that has arrived is never timed out, and a link
// event never reaches the window after the reply it is about.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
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
        Clock::time_point at;
    };
    std::vector<Seen> order;
    std::set<int> answered; // the tags of the replies that reached the window since each was queued
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == WM_LINK_FRAME && msg.Data.size() > 3) {
            order.push_back({false, msg.Data[3], Clock::now()});
            answered.insert(msg.Data[3]);
        } else if (msg.Msg == WM_LINK_EVENT && msg.WParam == LINK_NO_REPLY)
            order.push_back({true, static_cast<int>(msg.LParam), Clock::now()});
        FakeOwner::Dispatch(msg);
    }
};

// The owner window whose port write is the HID handlers' one.
using HidOwner = WithHidWrite<OrderOwner>;

// When the window queued each command and when the unit wrote its reply, by the command's tag.
struct Timeline {
    void Queued(int tag) { Mark(queued, tag); }
    // How long after its command was queued something about tag happened.
    Clock::duration SinceQueued(int tag, Clock::time_point at) {
        std::lock_guard lock(m);
        return queued.count(tag) ? at - queued[tag] : Clock::duration::zero();
    }
    void Replied(int tag) { Mark(replied, tag); }
    // Whether the reply to tag was written within `within` of its command being queued.
    bool RepliedWithin(int tag, Clock::duration within) {
        std::lock_guard lock(m);
        return queued.count(tag) && replied.count(tag) && replied[tag] - queued[tag] < within;
    }

private:
    void Mark(std::map<int, Clock::time_point>& at, int tag) {
        std::lock_guard lock(m);
        at.emplace(tag, Clock::now()); // the first time only
    }
    std::mutex m;
    std::map<int, Clock::time_point> queued, replied;
};

// One link with its unit, answering every command after `delay()`.
struct Rig {
    virtual ~Rig() = default;
    virtual const char* Name() const = 0;
    virtual void Queue(const BSTM& frame) = 0;
    virtual OrderOwner& Owner() = 0;
    virtual PeerThread& Unit() = 0;
    int sent = 0;
    Timeline timeline;
};

using Delay = std::function<Clock::duration()>;

PeerThread::Answer LateAnswer(Delay delay, bool report, Timeline& timeline) {
    return [delay, report, &timeline](int fd, const BSTM& f) {
        std::this_thread::sleep_for(delay());
        const BSTM r = TaggedReply(f);
        if (report) {
            BSTM in(64, 0); // one input report (the device numbers none): the frame, padding
            std::copy(r.begin(), r.end(), in.begin());
            [[maybe_unused]] ssize_t n = send(fd, in.data(), in.size(), MSG_NOSIGNAL);
        } else {
            WriteAllTo(fd, r);
        }
        timeline.Replied(f[3]); // once it is on its way
    };
}

struct SerialRig : Rig {
    Pty pty;
    OrderOwner owner;
    LCommProc link{&owner};
    PeerThread unit;
    explicit SerialRig(const Delay& delay) {
        unit.Start(pty.master, LateAnswer(delay, false, timeline));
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
        unit.Start(tree.Peer(0), LateAnswer(delay, true, timeline), true);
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
        unit.Start(conn, LateAnswer(delay, false, timeline));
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
};

// The window's thread: queues each rig's next command once the last one's reply has arrived, until each
// has made `exchanges`; `busy` says for how long it is busy (handles nothing) from a moment on. It looks
// for the reply by its tag, not by the count of frames: a reply that came twice (to a resend) would let
// the next command go while the one before still waits in the send queue, which rightly replaces it
// (both are the same gain command of the same channel).
void Exchange(std::vector<Rig*> rigs, int exchanges,
              const std::function<Clock::duration(Clock::duration)>& busy) {
    const auto start = Clock::now();
    const auto end = start + 120s; // only a fault takes this long
    const auto lastAnswered = [](Rig* r) {
        return r->sent == 0 || r->Owner().answered.contains(Tagged(r->sent - 1)[3]);
    };
    for (;;) {
        bool done = true;
        for (Rig* r : rigs) {
            if (r->sent < exchanges && lastAnswered(r)) {
                const BSTM f = Tagged(r->sent++);
                r->timeline.Queued(f[3]);
                r->Owner().answered.erase(f[3]); // tags come round again after 250 exchanges
                r->Queue(f);
            }
            done = done && r->sent == exchanges && lastAnswered(r);
        }
        if (done || Clock::now() > end)
            return;
        const Clock::duration b = busy(Clock::now() - start);
        if (b > Clock::duration::zero()) {
            std::this_thread::sleep_for(b);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        TMessageBridge::ServePending();
        TMessageBridge::WaitForPending(1);
    }
}

} // namespace

// The window's thread busy 150 ms of every 300 ms, a 100 ms reply timeout, replies 20 ms after each
// command: every reply is taken as it arrives, none is timed out, none resent.
TEST(TransportTiming, ABusyWindowTimesOutNoReplyThatHasArrived) {
    EnsureApp();
    const Delay late = [] { return Clock::duration(20ms); };
    SerialRig serial(late);
    UsbRig usb(late);
    NetRig tcp(late);
    // As while searching: serial and TCP give up at the first timeout; USB resends three times first.
    serial.link.SetTimeout(100);
    serial.link.SetRetryLimit(0);
    usb.link.SetTimeout(100);
    usb.link.SetRetryLimit(3);
    tcp.link.SetTimeout(100);
    tcp.link.SetRetryLimit(0);
    constexpr int kExchanges = 200;
    Exchange({&serial, &usb, &tcp}, kExchanges, [](Clock::duration t) {
        const auto phase = t % Clock::duration(300ms);
        return phase < Clock::duration(150ms) ? Clock::duration(150ms) - phase : Clock::duration::zero();
    });
    // The machine may be slow enough to make a reply really late; a reply the unit wrote within 70 ms
    // of its command being queued had reached the port well before the command's 100 ms ran out.
    constexpr auto kArrivedInTime = 70ms;
    for (Rig* r : std::vector<Rig*>{&serial, &usb, &tcp}) {
        SCOPED_TRACE(r->Name());
        int next = 0, timedOut = 0, heldByTheWindow = 0;
        for (const OrderOwner::Seen& s : r->Owner().order) {
            const int tag = Tagged(next)[3];
            // The answer to a resend of the last command (a really late reply, on a slow machine).
            if (!s.event && next > 0 && s.tag == Tagged(next - 1)[3])
                continue;
            if (s.tag != tag) {
                ADD_FAILURE() << "a reply or event out of turn: tag " << s.tag << " where " << tag
                              << " was due";
                break;
            }
            const bool inTime = r->timeline.RepliedWithin(tag, kArrivedInTime);
            if (s.event) {
                timedOut += inTime ? 1 : 0;
                continue;
            }
            ++next;
            if (inTime && r->timeline.SinceQueued(tag, s.at) > Clock::duration(100ms))
                ++heldByTheWindow;
        }
        EXPECT_EQ(next, kExchanges);
        // The busy window did hold replies past the timeout.
        EXPECT_GT(heldByTheWindow, 0);
        std::map<int, int> received;
        for (const BSTM& f : r->Unit().Received())
            ++received[f[3]];
        for (const auto& [tag, times] : received)
            if (times > 1 && r->timeline.RepliedWithin(tag, kArrivedInTime))
                ++timedOut;
        EXPECT_EQ(timedOut, 0) << "replies that had arrived were timed out (a link event or a resend)";
    }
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
    Exchange(all, kExchanges, [](Clock::duration) { return Clock::duration::zero(); });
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
