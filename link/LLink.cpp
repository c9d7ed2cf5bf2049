#include "link/LLink.h"
#include "link/LLinkProc.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// Input deliveries beyond this wait for the worker no longer: the excess is dropped.
constexpr size_t kMaxPendingInput = 64 * 1024;
constexpr uint32_t kStopWaitMs = 5000;
} // namespace

std::string FrameLogLine(const char* prefix, const uint8_t* bytes, size_t length) {
    std::string line = prefix;
    char hex[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
        line += hex;
    }
    return line;
}

void PostFrameLog(LinkOwner* owner, std::string line, TMessageSource* source) {
    TMessage msg;
    msg.Msg = WM_LINK_LOG;
    msg.Text = std::move(line);
    TMessageBridge::Post(owner, std::move(msg), source);
}

uint32_t RoundTripMs(int64_t start, int64_t now, int64_t frequency) {
    if (frequency <= 0 || now <= start)
        return 0;
    const uint64_t ticks = static_cast<uint64_t>(now - start);
    const uint64_t f = static_cast<uint64_t>(frequency);
    const uint64_t seconds = ticks / f;
    if (seconds >= 0xFFFFFFFFull / 1000 + 1)
        return 0xFFFFFFFFu;
    const uint64_t ms = seconds * 1000 + (ticks % f) * 1000 / f;
    return ms >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

bool SameTarget(const BSTM& queued, const BSTM& newer) {
    if (queued.size() < 6 || newer.size() < 6 || queued[5] != newer[5])
        return false;
    // Payload bytes that name what a command sets.
    size_t target;
    switch (newer[5]) {
    case MCS_KEEP_ALIVE:
    case MCS_DELAYUNIT:
    case MCS_WORK_MODE:
    case MCS_LEVELS:
        target = 0;
        break; // one setting of the whole unit
    case MCS_COMP:
    case MCS_LOW_PASS:
    case MCS_HIGH_PASS:
    case MCS_GAIN:
    case MCS_MUTE:
    case MCS_POLARITY:
    case MCS_DELAY:
    case MCS_MATRIX:
    case MCS_EQ_BYPASS:
    case MCS_CHANNEL_NAME:
    case MCS_GATE:
    case MCS_LIMIT:
    case MCS_GEQ_BYPASS:
        target = 1;
        break; // channel
    case MCS_PEQ:
    case MCS_GEQ: // channel, band
    case MCS_MIX:
        target = 2;
        break; // output, input
    default:
        return false;
    }
    if (queued.size() < 6 + target + 3 || newer.size() < 6 + target + 3)
        return false;
    return std::equal(queued.begin() + 6, queued.begin() + 6 + static_cast<std::ptrdiff_t>(target),
                      newer.begin() + 6);
}

LLink::LLink(LinkOwner* owner, Kind kind, TScheduler* scheduler)
    : owner_(owner), scheduler_(TScheduler::Or(scheduler)), kind_(kind),
      sendBuf_(kind == Kind::Serial ? 1024 : kMaxFrame, 0) {}

LLink::~LLink() {
    // Derived parts stop the worker in their own destructors; this is the last resort.
    if (worker_.Started())
        LLink::Close();
    *alive_ = false;
}

bool LLink::StartWorker() {
    if (!inputEvent_.Valid() || !writeEvent_.Valid() || !stopEvent_.Valid())
        return false;
    // Nothing of an earlier run may wake the new worker.
    inputEvent_.Reset();
    writeEvent_.Reset();
    stopEvent_.Reset();
    stopping_ = false;
    {
        std::lock_guard lock(state_);
        ownerWrite_ = nullptr;
        afterWrite_.clear();
    }
    Resume();
    open_ = true;
    if (!worker_.Start([this] { WorkerThread(); }, &scheduler_)) {
        open_ = false;
        return false;
    }
    return true;
}

bool LLink::OpenWorkerOnly() {
    if (IsOpen())
        return false;
    OnOpening();
    return StartWorker();
}

void LLink::FeedInput() {
    for (const Delivery& d : TakeInput()) {
        SetArrival(d.arrival);
        DeliveryStarts(d.bytes);
        for (uint8_t b : d.bytes)
            OnByte(b);
    }
}

void LLink::Close() {
    OnClosing();
    if (worker_.Started()) {
        stopping_ = true;
        stopEvent_.Set();
        // A frame on its way to the owner is dropped, so the worker never waits for a GUI thread
        // that is busy here.
        Abandon();
        if (!worker_.Wait(kStopWaitMs)) {
            TMessage msg;
            msg.Msg = WM_LINK_EVENT;
            msg.WParam = LINK_STOP_TIMEOUT;
            // Not tied to this transport: it is about to go away, and the owner should still hear it.
            TMessageBridge::Post(owner_, std::move(msg));
            // Every step of the worker is bounded (port writes give up after their own timeout, the
            // hand-over is abandoned), so it ends within one more period. Its buffers stay until then;
            // a worker that still runs after it is a fault that freeing them would turn into a
            // use-after-free, so the program stops instead of waiting for ever.
            if (!worker_.Wait(kStopWaitMs)) {
                std::fprintf(stderr, "transport worker did not stop\n");
                std::abort();
            }
        }
    }
    open_ = false;
    {
        std::lock_guard lock(state_);
        afterWrite_.clear();
        ownerWrite_ = nullptr;
    }
    std::lock_guard lock(cs_);
    CloseHandles();
}

void LLink::SendBytes(const uint8_t* bytes, uint32_t length) {
    if (!open_ || !bytes)
        return;
    {
        std::lock_guard lock(state_);
        if (!StoreSendLocked(bytes, length))
            return;
        // Logged before the worker can write it: its reply's line never comes first.
        LogSend(bytes, length);
        MarkWritePendingLocked();
    }
    writeEvent_.Set();
}

void LLink::WriteOnWorker(std::function<void()> write) {
    if (!open_ || !write)
        return;
    {
        std::lock_guard lock(state_);
        // A peer that keeps asking while its side takes nothing gets one repeat, not a growing backlog.
        ownerWrite_ = std::move(write);
    }
    writeEvent_.Set();
}

void LLink::NoAnswer() {
    // The period runs on from the write: a unit that keeps sending what answers nothing must not hold
    // the request in flight, nor the edits queued behind it.
    std::lock_guard lock(state_);
    request_.NoAnswer();
}

void LLink::AskAgainNow() {
    {
        std::lock_guard lock(state_);
        request_.Spoilt();
    }
    writeEvent_.Set();
}

bool LLink::InputArrived() {
    // In the order input moves on (the port, then the owner's thread, then the deliveries): input that
    // moves on between two looks is seen by the later one.
    return PortHoldsInput() || InputOnItsWay() || OwnerHoldsInput() || InputWaiting();
}

bool LLink::WorkInHand() {
    // In the order input moves on (the port or the owner's thread, then the deliveries, the input step
    // and its hand-over): input that moves on between two looks is seen by the later one.
    if (IsOpen() && (PortHoldsInput() || InputOnItsWay() || OwnerHasUnread()))
        return true;
    {
        std::lock_guard lock(state_);
        if (!input_.empty() || inputBusy_ || writePending_ || writing_ || request_.AskNow())
            return true;
    }
    return FramesReadAhead();
}

void LLink::AskAgainStep() {
    {
        std::lock_guard lock(state_);
        // Input being handed over on the GUI thread keeps it for the end of that hand-over, which wakes
        // the worker again.
        if (!request_.AskNow() || inputBusy_)
            return;
    }
    // What arrived with the spoilt answer is handed over first: a clean copy of it ends the request, and
    // asking again then would leave the unit two commands to answer. A read the GUI thread holds wakes
    // the worker once it is handed over.
    if (InputArrived())
        return;
    uint8_t local[1024];
    uint32_t n;
    {
        std::lock_guard lock(state_);
        // A new frame took its place (it starts its own tries), or the exchange ended.
        if (!request_.AskNow() || inputBusy_ || writePending_)
            return;
        if (!ReplyAwaitedLocked()) {
            request_ = LRequest();
            return;
        }
        if (!request_.TakeAskNow(retryLimit_))
            return; // no try left: its timeout ends it
        DropPartialFrameLocked(true);
        n = sendLen_;
        std::memcpy(local, sendBuf_.data(), n);
    }
    WriteBytes(local, n);
}

void LLink::LogCheckMismatch(const BSTM& frame, bool taken) {
    if (!owner_->FrameLogShown || frame.empty())
        return;
    static const char* const kPrefix[] = {"COM", "USB", "NET"};
    char text[96];
    std::snprintf(text, sizeof text, "%s R check byte %02X, not %02X: %s", kPrefix[static_cast<int>(kind_)],
                  frame.back(), FrameCheckByte(frame.data(), frame.size() - 1),
                  taken ? "taken all the same" : "no answer");
    PostFrameLog(owner_, text, this);
}

void LLink::PostAfterNextWrite(TMessage msg) {
    if (!open_)
        return;
    {
        std::lock_guard lock(state_);
        afterWrite_.push_back(std::move(msg));
    }
    // The worker posts it after its next write, or at once when the handler queued nothing.
    writeEvent_.Set();
}

void LLink::PostAfterWrite() {
    std::vector<TMessage> posts;
    {
        std::lock_guard lock(state_);
        // Input being handed over on the GUI thread may still queue the frame these wait for; its end
        // wakes the worker again.
        if (inputBusy_ || writePending_)
            return;
        posts.swap(afterWrite_);
    }
    for (TMessage& msg : posts)
        TMessageBridge::Post(owner_, std::move(msg), this);
}

void LLink::SendFrame(const BSTM& frame) {
    if (!frame.empty())
        SendBytes(frame.data(), static_cast<uint32_t>(frame.size()));
}

bool LLink::StoreSendLocked(const uint8_t* bytes, uint32_t length) {
    if (length > sendBuf_.size())
        return false;
    std::memcpy(sendBuf_.data(), bytes, length);
    sendLen_ = length;
    return true;
}

void LLink::OnByte(uint8_t byte) {
    TMessage msg;
    msg.Msg = WM_LINK_BYTE;
    msg.WParam = byte;
    TMessageBridge::Post(owner_, std::move(msg), this);
}

void LLink::Notify(int code, intptr_t parameter) {
    TMessage msg;
    msg.Msg = WM_LINK_EVENT;
    msg.WParam = static_cast<uintptr_t>(code);
    msg.LParam = parameter;
    TMessageBridge::Post(owner_, std::move(msg), this);
}

void LLink::SetTimeout(uint32_t ms) {
    // A wait already begun was timed with the old value: the worker wakes and times it afresh (a
    // request just written may be waited for with the timeout set right after it went out).
    if (timeout_.exchange(ms) != ms && IsOpen())
        writeEvent_.Set();
}

void LLink::SetRetryLimit(int n) {
    retryLimit_ = n;
}

void LLink::AppendInput(const uint8_t* bytes, uint32_t length) {
    if (!bytes || length == 0)
        return;
    {
        std::lock_guard lock(state_);
        const size_t take =
            std::min<size_t>(length, kMaxPendingInput - std::min(inputSize_, kMaxPendingInput));
        if (take > 0) {
            input_.push_back({std::vector<uint8_t>(bytes, bytes + take), writeSeq_});
            inputSize_ += take;
        }
    }
    inputEvent_.Set();
}

void LLink::ReturnInputLocked(const uint8_t* bytes, size_t length, uint64_t arrival) {
    input_.push_front({std::vector<uint8_t>(bytes, bytes + length), arrival});
    inputSize_ += length;
}

std::deque<LLink::Delivery> LLink::TakeInput() {
    std::lock_guard lock(state_);
    std::deque<Delivery> taken;
    taken.swap(input_);
    inputSize_ = 0;
    return taken;
}

namespace {
std::atomic<int> portWritesOffWorker{0};
} // namespace

int LLink::PortWritesOffWorker() {
    return portWritesOffWorker.load();
}

bool LLink::WriteBytes(const uint8_t* bytes, uint32_t length) {
    {
        std::lock_guard lock(state_);
        writing_ = true;
    }
    // A write that cannot go out whole is a lost frame: it is timed from its start.
    lastWrite_ = scheduler_.Counter();
    bool whole;
    {
        std::lock_guard lock(cs_);
        if (std::this_thread::get_id() != workerId_.load()) {
            ++portWritesOffWorker;
            assert(!"port write off the transport's worker thread");
        }
        whole = WriteOut(bytes, length);
    }
    // One that went out is timed from when it reached the port: a worker held up inside the write (a
    // loaded machine, a port slow to take the bytes) leaves the unit its whole reply timeout all the same.
    if (whole)
        lastWrite_ = scheduler_.Counter();
    std::lock_guard lock(state_);
    writing_ = false;
    sentWhole_ = whole;
    return whole;
}

bool LLink::WritePending() {
    {
        std::lock_guard lock(state_);
        if (!writePending_)
            return false;
    }
    // What the port holds already came before this write (serial): read first, it answers nothing
    // written from here on. Its frames are handed over after the write.
    if (PortHoldsInput()) {
        std::lock_guard lock(cs_);
        {
            std::lock_guard state(state_);
            SetArrival(writeSeq_);
        }
        InputStep();
    }
    uint8_t local[1024];
    uint32_t n;
    {
        std::lock_guard lock(state_);
        if (!writePending_)
            return false;
        writePending_ = false;
        request_.Start();
        DropPartialFrameLocked(false);
        // Counted before the write goes out: a reply may come back before the write call returns.
        ++writeSeq_;
        writing_ = true;
        n = sendLen_;
        std::memcpy(local, sendBuf_.data(), n);
    }
    WriteBytes(local, n);
    return true;
}

void LLink::TakeWriteEvent() {
    bool waiting;
    {
        std::lock_guard lock(state_);
        waiting = writePending_ || ownerWrite_ || !afterWrite_.empty() || request_.AskNow();
    }
    // Taken before the work is looked at again: whatever is signalled after this stays signalled.
    if (waiting)
        writeEvent_.Reset();
}

void LLink::RunOwnerWrites() {
    std::function<void()> write;
    {
        std::lock_guard lock(state_);
        write.swap(ownerWrite_);
    }
    if (write && !stopping_) {
        std::lock_guard lock(cs_);
        write();
    }
}

void LLink::RunInputStep() {
    {
        std::lock_guard lock(state_);
        // The GUI thread is handing over input of its own; it wakes the worker when it is done.
        if (inputBusy_)
            return;
        inputBusy_ = true;
    }
    // A frame the GUI thread left for writing goes out before the replies that follow it.
    WritePending();
    {
        std::lock_guard lock(cs_);
        {
            // What the port holds now came after every write made so far.
            std::lock_guard state(state_);
            SetArrival(writeSeq_);
        }
        InputStep();
    }
    // Frames read ahead of a write that a handler asks for join the ones still to hand over.
    for (;;) {
        std::vector<Completed> frames;
        {
            std::lock_guard lock(cs_);
            frames.swap(completed_);
        }
        if (frames.empty() || stopping_)
            break;
        for (const Completed& c : frames) {
            if (stopping_)
                break;
            OnFrameComplete(c.frame, c.arrival, c.found);
        }
    }
    {
        std::lock_guard lock(state_);
        inputBusy_ = false;
    }
    // What the owner asked for while it handled the frames (a frame to write, messages to post after
    // it) is done at the top of the loop, before the next wait: the write event it set is taken here,
    // so that the wait does not return at once for nothing.
    TakeWriteEvent();
}

bool LLink::FramesReadAhead() {
    std::lock_guard lock(cs_);
    return !completed_.empty();
}

bool LLink::ReplyTimeRunOut() {
    {
        std::lock_guard lock(state_);
        if (!ReplyAwaitedLocked() || writePending_)
            return false;
    }
    return scheduler_.Counter() - lastWrite_.load() >= TimeoutTicks();
}

int64_t LLink::TimeoutTicks() {
    return static_cast<int64_t>(timeout_.load()) * scheduler_.CounterFrequency() / 1000;
}

uint32_t LLink::WaitTime() {
    const uint32_t t = timeout_.load();
    {
        std::lock_guard lock(state_);
        if (!ReplyAwaitedLocked())
            return t;
    }
    const int64_t elapsed = scheduler_.Counter() - lastWrite_.load();
    const int64_t left = TimeoutTicks() - elapsed;
    if (left <= 0)
        return 0;
    const int64_t f = scheduler_.CounterFrequency();
    return static_cast<uint32_t>(std::min<int64_t>((left * 1000 + f - 1) / f, t));
}

void LLink::TimeoutStep() {
    const bool forced = TakeForcedResend();
    uint8_t local[1024];
    uint32_t n = 0;
    int writes = 0;
    {
        // Decided under the lock that the queueing thread fills the send buffer under: a new frame
        // waiting there goes out next pass as a new frame, never as a resend of the old one.
        std::lock_guard lock(state_);
        // Nothing outstanding: an idle link resends nothing and reports nothing.
        if (writePending_ || !ReplyAwaitedLocked())
            return;
        const LRequest::Step step = request_.OnTimeout(retryLimit_, SilentTimeouts(), AnswerArrivingLocked());
        if (step == LRequest::Step::ReportLost) {
            // Posted under the lock: input that the GUI thread hands over itself either comes after the
            // event or, marked busy before it, keeps the worker from deciding the timeout at all.
            Notify(LINK_NO_REPLY, SendByteLocked(3));
            return;
        }
        // A forced resend (serial) repeats the request once, uncounted, while it is in flight, before the
        // resend the budget may make at the same timeout.
        writes = (step == LRequest::Step::WriteAgain ? 1 : 0) +
                 (forced && !request_.GivenUp() && request_.Writes() > 0 ? 1 : 0);
        if (writes == 0 || sendLen_ == 0)
            return;
        DropPartialFrameLocked(true);
        n = sendLen_;
        std::memcpy(local, sendBuf_.data(), n);
    }
    for (int i = 0; i < writes; ++i)
        WriteBytes(local, n);
}

void LLink::WorkerThread() {
    workerId_ = std::this_thread::get_id();
    {
        std::lock_guard lock(state_);
        request_ = LRequest();
    }
    int64_t tookInputFor = -1; // the period (its start) whose run-out timeout has taken the input once
    while (!stopping_) {
        // A new frame is written here, first of all, and its reply is timed from this write.
        WritePending();
        AskAgainStep();
        RunOwnerWrites();
        PostAfterWrite();
        if (stopping_)
            break;
        if (FramesReadAhead()) {
            RunInputStep();
            continue;
        }
        uint32_t waitMs = WaitTime();
        if (ReplyTimeRunOut()) {
            const int64_t period = lastWrite_.load();
            if (OwnerHoldsInput()) {
                // The GUI thread holds a read that may be the reply: no timeout is decided before it
                // has been handed over, which wakes this wait.
                waitMs = timeout_.load();
            } else if (tookInputFor != period && (InputWaiting() || PortHoldsInput())) {
                // What has arrived by now may be the reply: taken once, then the timeout is decided,
                // however much more keeps arriving.
                tookInputFor = period;
                RunInputStep();
                continue;
            } else {
                // Every timeout starts the next period, whether or not it writes anything.
                lastWrite_ = scheduler_.Counter();
                TimeoutStep();
                continue;
            }
        }
        const TWaitItem items[3] = {FirstWaitItem(), TWaitItem::Of(writeEvent_), TWaitItem::Of(stopEvent_)};
        const TWaitResult r = scheduler_.Wait(items, 3, waitMs);
        if (stopping_)
            break;
        if (r.kind == TWaitResult::Ready && r.index == 0) {
            RunInputStep();
        } else if (r.kind == TWaitResult::Ready && r.index == 1) {
            continue; // the write is made at the top of the loop
        } else if (r.kind == TWaitResult::Ready && r.index == 2) {
            break;
        } else if (r.kind == TWaitResult::Timeout) {
            // An awaited reply's timeout is decided at the top of the loop; an idle period ends here.
            bool awaited;
            {
                std::lock_guard lock(state_);
                awaited = ReplyAwaitedLocked();
            }
            if (!awaited) {
                lastWrite_ = scheduler_.Counter();
                TimeoutStep();
            }
        } else {
            OnWaitFailed(r.kind == TWaitResult::Hangup && r.index == 0);
            break;
        }
    }
    open_ = false;
}
