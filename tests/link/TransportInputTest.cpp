// The transports on real descriptors as the unit's input meets them in the field: frames nobody asked
// for arriving together, a peer that stops reading while it keeps sending, and the worker's sleep while
// the window runs a nested loop inside a frame handler.
#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>

#include "link/LComm.h"
#include "link/LNet.h"
#include "link/LUsb.h"
#include "link/MainHid.h"
#include "tests/hid/HidFixture.h"
#include "tests/link/TransportFixtures.h"
#include "tests/link/TransportPeers.h"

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

// Waits (bounded) for a condition that another thread or the kernel brings about, without serving the
// message loop: for use inside a frame handler.
bool SpinUntil(const std::function<bool()>& cond) {
    for (int i = 0; i < 5000; ++i) {
        if (cond())
            return true;
        usleep(1000);
    }
    return false;
}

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

    struct Owner : FakeOwner {
        LMainHid* main = nullptr;
        void HidWrite(const uint8_t* bytes, uint32_t length) override {
            FakeOwner::HidWrite(bytes, length);
            if (main)
                main->HidWrite(bytes, length);
        }
    } owner;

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

// Frames nobody asked for arrive together (in one write, or a byte a write, but all of them before the
// transport takes any), and each one's handler queues a command for another target: the first handler's
// command is written once the worker goes on, every later one waits its turn, and each goes out only
// after the reply to the one before, exactly once, in order.
TEST(TransportInput, FramesThatArriveTogetherAnswerNoCommandQueuedForThem) {
    for (const Kind kind : {Kind::Serial, Kind::Usb, Kind::Net}) {
        for (const int n : {2, 3, 10}) {
            for (const bool byteByByte : {false, true}) {
                if (kind == Kind::Usb && byteByByte)
                    continue; // a report holds one frame
                SCOPED_TRACE(std::string(KindName(kind)) + ", " + std::to_string(n) + " frames" +
                             (byteByByte ? ", a byte a write" : ", one write"));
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
                // While the hold frame is handled, the transport's worker waits: the unit's frames all
                // reach the transport before it takes any.
                bool together = false;
                w.owner.onFrame = [&](const BSTM& f) {
                    if (f == kHold) {
                        const size_t total = w.Send(burst, byteByByte);
                        together = SpinUntil([&] { return w.AllAtTheTransport(total); });
                        return;
                    }
                    for (int i = 0; i < n; ++i)
                        if (f == Unasked(i))
                            link.QueueFrame(CommandFor(i), false);
                };
                w.Send(kHold, false);
                for (int k = 0; k < n; ++k) {
                    ASSERT_TRUE(PumpUntil([&] {
                        return w.owner.frames.size() >= static_cast<size_t>(2 + n + k) &&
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
