#include "link/LNet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

LNet::LNet(LinkOwner* owner, TScheduler* scheduler) : LLink(owner, Kind::Net, scheduler) {}

LNet::~LNet() {
    LNet::Close();
}

LNetSocket::LNetSocket(LinkOwner* owner) : owner_(owner) {
    Socket.Port = kUnitTcpPort;
    Socket.OnRead = [this](TClientSocket&) { OnRead(); };
    // Socket errors are only noticed through the reply timeout.
    Socket.OnError = [](TClientSocket&, TErrorEvent, int& code) { code = 0; };
}

void LNetSocket::SetLink(LNetProc* link) {
    LNetProc* old;
    {
        std::lock_guard lock(lock_);
        old = std::exchange(link_, link);
    }
    if (old && old != link)
        old->SetInputProbe(nullptr);
    if (link)
        link->SetInputProbe([this] {
            LNet::SocketInput in;
            in.connected = Socket.Connected();
            // The socket first: bytes a read takes between the two looks count as that read's.
            in.unread = Socket.UnreadLength() > 0 || reading_.load() > 0;
            in.reads = reads_.load();
            return in;
        });
}

LNetProc* LNetSocket::Link() {
    std::lock_guard lock(lock_);
    return link_;
}

bool LNetSocket::NetWrite(const uint8_t* bytes, uint32_t length) {
    if (length > kMaxFrame)
        return false;
    LNetProc* link;
    {
        std::lock_guard lock(lock_);
        std::memcpy(lastFrame_, bytes, length);
        lastLength_ = length;
        link = link_;
    }
    // Logged before it goes out, so that the line comes before the reply's.
    if (owner_->FrameLogShown && link)
        PostFrameLog(owner_, FrameLogLine("NET W ", bytes, length));
    // The writing transport stays until its worker has ended. A write that cannot go out within its
    // reply timeout is a lost frame, and closing the transport ends the wait at once; without a
    // transport (it is closing) nothing waits.
    const int waitMs = link ? static_cast<int>(std::min<uint32_t>(link->Timeout(), INT32_MAX)) : 0;
    const int cancelFd = link ? link->StopFd() : -1;
    return Socket.SendBuf(bytes, static_cast<int>(length), waitMs, cancelFd) == static_cast<int>(length);
}

void LNetSocket::OnRead() {
    ++reading_;
    // One readable event may stand for more than one read's worth.
    do {
        uint8_t buffer[100];
        const int got = Socket.ReceiveBuf(buffer, sizeof buffer);
        if (got <= 0)
            break;
        HandleRead(buffer, static_cast<size_t>(got));
    } while (Socket.ReceiveLength() > 0);
    // Tells a worker whose timeout waited for these bytes that they have been handed over.
    --reading_;
    ++reads_;
    if (LNetProc* link = Link())
        link->ReadHandedOver();
}

void LNetSocket::HandleRead(const uint8_t* buffer, size_t n) {
    LNetProc* link = Link();
    if (owner_->FrameLogShown && link) {
        const size_t frameLen = n > 4 ? buffer[4] + kFrameOverhead : n;
        PostFrameLog(owner_, FrameLogLine("NET R ", buffer, std::min(n, frameLen)));
    }
    if (link && n > 5) {
        link->DeliverInput(buffer, static_cast<uint32_t>(n));
        return;
    }
    // The frame is taken when the repeat goes out, not now: a newer frame that the worker writes first
    // is the one the unit must end with. Without a worker the socket takes it at once, or drops it when
    // its buffer is full.
    if (link && link->IsOpen())
        link->WriteOnWorker([this] { RepeatLastFrame(); });
    else
        RepeatLastFrame();
}

void LNetSocket::RepeatLastFrame() {
    uint8_t frame[kMaxFrame];
    uint32_t length;
    LNetProc* link;
    {
        std::lock_guard lock(lock_);
        length = lastLength_;
        std::memcpy(frame, lastFrame_, length);
        link = link_;
    }
    if (owner_->FrameLogShown && link)
        PostFrameLog(owner_, FrameLogLine("NET RW ", frame, length));
    // Never waits: a peer that asks while it takes nothing holds up no frame of ours.
    Socket.SendBuf(frame, static_cast<int>(length), 0);
}
