#pragma once
// Network transport (LNet) and its packet layer (LNetProc), and the owner window's side of the TCP
// link (LNetSocket): the client socket, the write of each frame and the handling of what it reads.

#include <atomic>
#include <functional>
#include <mutex>

#include "link/LLink.h"
#include "link/LLinkProc.h"
#include "link/LPacketLink.h"
#include "platform/sys/ClientSocket.h"

inline constexpr uint16_t kUnitTcpPort = 9761;

class LNet : public LLink {
public:
    static constexpr bool kAlwaysFramed = false;

    explicit LNet(LinkOwner* owner, TScheduler* scheduler = nullptr);
    ~LNet() override;

    // Starts the worker; the socket is connected separately.
    virtual bool Open() { return OpenWorkerOnly(); }
    // Received data (GUI thread); handed to the owner there, or appended to what the worker has not
    // taken yet.
    virtual void DeliverInput(const uint8_t* bytes, uint32_t length) { InputFromGui(bytes, length); }
    // What the socket holds for the GUI thread (any thread): whether it is connected, whether bytes wait
    // there unread, and how many reads the GUI thread has handed over so far.
    struct SocketInput {
        bool connected = false;
        bool unread = false;
        uint64_t reads = 0;
    };
    // How the worker learns it; none: the socket is never waited for.
    void SetInputProbe(std::function<SocketInput()> probe) {
        std::lock_guard lock(probeLock_);
        probe_ = std::move(probe);
        waiting_ = false;
    }

    // The GUI thread has handed a read over (GUI thread): wakes a worker whose timeout waits for it.
    void ReadHandedOver() {
        std::lock_guard lock(probeLock_);
        if (waiting_)
            WakeForInput();
    }
    // Set once the transport closes (any thread): a port write waiting for room gives up when it is.
    int StopFd() const { return stopEvent_.Fd(); }

protected:
    TWaitItem FirstWaitItem() override { return TWaitItem::Of(inputEvent_); }
    void InputStep() override { FeedInput(); }
    bool WriteOut(const uint8_t* bytes, uint32_t length) override { return owner_->NetWrite(bytes, length); }
    // Bytes in the socket, or a read in progress, on the GUI thread: they count as held until that read
    // has been handed over (ReadHandedOver wakes the worker then); what arrives after it is not waited
    // for by the same look.
    bool OwnerHoldsInput() override {
        std::lock_guard lock(probeLock_);
        if (!probe_)
            return false;
        const SocketInput in = probe_();
        // A look of an earlier period (its reply came) is over.
        if (waiting_ && waitPeriod_ != lastWrite_.load())
            waiting_ = false;
        if (waiting_) {
            if (in.connected && in.reads == readsWhenSeen_)
                return true;
            waiting_ = false;
            return false;
        }
        if (!in.connected || !in.unread)
            return false;
        waiting_ = true;
        waitPeriod_ = lastWrite_.load();
        readsWhenSeen_ = in.reads;
        return true;
    }

    bool OwnerHasUnread() override {
        std::lock_guard lock(probeLock_);
        return probe_ && probe_().unread;
    }

private:
    std::mutex probeLock_;
    std::function<SocketInput()> probe_;
    bool waiting_ = false; // held input was seen, and no read has been handed over since
    uint64_t readsWhenSeen_ = 0;
    int64_t waitPeriod_ = 0; // the period (its start) whose timeout waits
};

class LNetProc : public LPacketLinkOf<LLinkProc<LNet>> {
public:
    using LPacketLinkOf::LPacketLinkOf;
};

// The owner window's TCP side: it owns the client socket, writes frames on it (from the worker) and
// passes what it reads to the transport. A read of 5 bytes or fewer is the unit asking for the last
// frame again; the transport's worker writes the last frame as it stands then (never an older one after
// a newer), if the connection takes it at once.
class LNetSocket {
public:
    explicit LNetSocket(LinkOwner* owner);

    TClientSocket Socket;
    // The transport that reads go to; none while no network transport exists. The transport learns from
    // the socket whether a reply may wait there unread.
    void SetLink(LNetProc* link);

    // The port write (worker thread): remembers the frame and sends it; false when it did not go out
    // whole within the transport's reply timeout, or the transport closed while it waited for room.
    bool NetWrite(const uint8_t* bytes, uint32_t length);
    // Readable event (GUI thread).
    void OnRead();

private:
    void HandleRead(const uint8_t* buffer, size_t n);
    // The unit's repeat: the last frame written, as it is when this runs (the worker, or the GUI thread
    // without a transport).
    void RepeatLastFrame();
    LNetProc* Link();

    LinkOwner* owner_;
    std::mutex lock_; // over the link pointer and the last frame
    LNetProc* link_ = nullptr;
    std::atomic<int> reading_{0};    // the GUI thread is taking what the socket read (nested: more)
    std::atomic<uint64_t> reads_{0}; // reads handed over, counted once each is done
    uint8_t lastFrame_[kMaxFrame] = {};
    uint32_t lastLength_ = 0;
};
