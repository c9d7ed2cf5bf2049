#pragma once
// The packet layer over a transport: one command outstanding at a time, a send queue that coalesces
// interactive edits, the frame assembler, the round-trip count, the hand-over of every complete frame
// to the owner window, and the keep-alive while the link is idle. LCommProc, LUsbProc and LNetProc are
// this layer over their transports.
//
// The command outstanding is one exchange (LExchange): a frame is handed over with the request it came
// after, and the exchange ends only when the owner takes it as the answer. A frame the owner finds to be
// no answer leaves the request in flight: the worker sends it again one reply timeout later, as often as
// the resend limit allows, and then reports a lost reply, as when nothing came at all. Before the owner
// sees a frame, the exchange judges its check byte: one that does not match is handed over as not to be
// believed, and logged, unless it is the same frame again after the request went again.

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "link/LExchange.h"
#include "link/LLink.h"

// Whether a queued frame may give way to a newer one: same command code and same addressed target
// (the channel, or channel and band, or output and input). Frames of codes without a known target are
// never replaced.
bool SameTarget(const BSTM& queued, const BSTM& newer);

// Cuts received bytes into frames: waits for DLE STX and takes length byte + 8 bytes. Before the link
// switches to framed mode it cuts fixed blocks of 64 bytes instead.
//
// Nothing inside a frame is escaped, so a byte lost, added or changed on the line makes the length byte
// swallow bytes that belong to the next frame. A frame that turns out not framed right (a length byte of
// 0, its end delimiters not where its length byte puts them) therefore gives back what it swallowed: the
// bytes after its start are searched again for the next DLE STX, so the frame that follows it is still
// found. A frame framed right is the unit's, whatever its payload holds: a block of settings may hold DLE
// STX, DLE ETX, a header or a whole frame, and searching it again would hand over frames the unit never
// sent. Only a check byte that does not match goes back to be searched: it may be the next frame's DLE,
// taken in place of this frame's own check byte, lost on the line.
//
// One frame alone may be judged by more than its framing: one that began before its request last went
// again (kept across the try, as it could still become the answer). If the unit cut that answer short
// and answered the try afresh, the frame ran into the new answer, and a DLE ETX in the new answer's
// payload can make the whole framed right. Such a frame holds what one frame cannot: its own header
// again, or a whole frame whose check byte matches; it is not framed right after all.
//
// Each frame ends with at least its first byte gone for good, so every byte is searched again at most
// once for each frame that began before it: the work stays bounded by the input times the longest frame.
class LFrameAssembler {
public:
    // Feeds one byte. `take(frame, found)` gets every frame (or block) it completes, in order: a frame
    // that is not framed right or not checked too (its owner judges it), before what is found in the
    // bytes it gives back.
    template <class Take> void Push(uint8_t b, bool framed, Take&& take) {
        // A mode switch in the middle of a block or frame starts afresh: the half-filled buffer of the
        // other mode would otherwise never complete and keep growing.
        if (framed != framed_) {
            Reset();
            framed_ = framed;
        }
        if (!framed) {
            buf_.push_back(b);
            if (buf_.size() == 64) {
                take(buf_, LFrameFound{});
                buf_.clear();
            }
            return;
        }
        if (Step(b))
            Ended(take);
    }
    // The frame part way in (framed mode); empty when none is.
    const BSTM& Partial() const {
        static const BSTM none;
        return framed_ ? buf_ : none;
    }
    // A frame goes out: a frame begun before it answers nothing, and one whose length byte was garbled
    // upwards would swallow the answer. Raw blocks have no start to find again and keep their count.
    void DropPartialFrame() {
        if (framed_)
            Reset();
    }
    // The same request goes again while a frame that can still become its answer is part way in: kept,
    // and remembered as begun before this try.
    void KeepAcrossTry() { earlier_ = buf_.size(); }
    // The frame part way in began before its request last went again.
    bool BeganBeforeLastTry() const { return framed_ && earlier_ > 0 && !buf_.empty(); }
    // The frame part way in turned out not to be what it was kept for: its bytes after its start are
    // searched again, as for a frame that turned out not framed right.
    template <class Take> void GiveBack(Take&& take) {
        if (framed_ && !buf_.empty())
            Ended(take, false);
    }
    void Reset() {
        buf_.clear();
        earlier_ = 0;
    }

private:
    // One byte of the stream that starts at buf_; true when buf_ is then a frame, or can no longer be one
    // (length byte 0: no command code).
    bool Step(uint8_t b) {
        if (buf_.empty() && b != kFrameDle) {
            earlier_ -= earlier_ > 0 ? 1 : 0;
            return false;
        }
        if (buf_.size() == 1 && b != kFrameStx) {
            // Another DLE takes the place of the one before it (the same bytes, begun later); anything
            // else is dropped and the DLE stays.
            earlier_ -= earlier_ > (b == kFrameDle ? 0 : 1) ? 1 : 0;
            return false;
        }
        buf_.push_back(b);
        return buf_.size() >= 5 && (buf_[4] == 0 || buf_.size() == buf_[4] + kFrameOverhead);
    }
    // What a frame kept across a try holds when it ran into the answer to that try (see above).
    static bool SwallowedAnother(const BSTM& f) {
        constexpr size_t kHeaderBytes = 6; // DLE STX, sender, receiver, length, code
        const size_t n = f.size();
        for (size_t k = 1; k + kHeaderBytes <= n; ++k) {
            if (f[k] != kFrameDle || f[k + 1] != kFrameStx)
                continue;
            if (std::equal(f.begin(), f.begin() + kHeaderBytes, f.begin() + static_cast<std::ptrdiff_t>(k)))
                return true;
            const size_t length = f[k + 4] + kFrameOverhead;
            if (k + length <= n && FramedRight(f.data() + k, length) &&
                f[k + length - 1] == FrameCheckByte(f.data() + k, length - 1))
                return true;
        }
        return false;
    }
    // buf_ is complete (`handOver`: a frame for the owner, unless its length byte is 0) or given back.
    // Given-back bytes are searched in a loop, not by recursion: a frame found among them may itself give
    // back again.
    template <class Take> void Ended(Take& take, bool handOver = true) {
        std::vector<uint8_t> back;
        size_t at = 0;
        for (;;) {
            const bool earlier = earlier_ > 0;
            const bool framedRight = handOver && FramedRight(buf_);
            const bool swallowed = framedRight && earlier && SwallowedAnother(buf_);
            const bool checks = handOver && CheckByteMatches(buf_);
            // One that swallowed another is handed over only with a check byte that does not match: one
            // that matches all the same (the two halves of an answer cut short and sent again cancel out)
            // would have it believed.
            if (handOver && buf_[4] != 0 && !(swallowed && checks))
                take(buf_, LFrameFound{earlier, framedRight && !swallowed});
            // Framed right: only a check byte that does not match goes back. Otherwise all but the start.
            const size_t kept = !framedRight || swallowed ? 1 : checks ? buf_.size() : buf_.size() - 1;
            earlier_ -= std::min(earlier_, kept);
            if (kept < buf_.size()) {
                back.erase(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(at));
                back.insert(back.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(kept), buf_.end());
                at = 0;
            }
            buf_.clear();
            handOver = true;
            while (at < back.size() && !Step(back[at]))
                ++at;
            if (at == back.size())
                return;
            ++at;
        }
    }

    BSTM buf_;
    // How many bytes at the front of buf_ and of the bytes still to be searched again came before the
    // request last went again.
    size_t earlier_ = 0;
    bool framed_ = true;
};

template <class Base> class LLinkProc : public Base {
public:
    static constexpr uint32_t kKeepAliveMs = 2000;
    // An answer's bytes up to its code: delimiters, source, receiver, length, code.
    static constexpr size_t kAnswerHeader = 6;

    template <class... A>
    explicit LLinkProc(LinkOwner* owner, TScheduler* scheduler = nullptr)
        : Base(owner, scheduler), deviceId_(owner->GetDeviceId()) {}
    ~LLinkProc() override { this->Close(); }

    // Has the worker write the frame when no reply is awaited, otherwise queues it (GUI thread).
    void QueueFrame(const BSTM& frame, bool force) { Queue(frame, force, true); }

    // As QueueFrame without force, leaving the assembler's mode as it is.
    void SendBytes(const uint8_t* bytes, uint32_t length) override {
        if (bytes && length)
            Queue(BSTM(bytes, bytes + length), false, false);
    }
    void SendFrame(const BSTM& frame) override { Queue(frame, false, false); }

    // After the owner has handled a reply: writes the next queued frame (on the worker; from the GUI
    // thread the worker is asked to).
    void SendNext() {
        BSTM next;
        {
            std::lock_guard lock(this->state_);
            if (queue_.empty()) {
                awaiting_ = false;
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
            if (replaceableFrom_ > 0)
                --replaceableFrom_;
            inFlight_ = LExchange(next);
            startCount_ = this->scheduler_.Counter();
            frequency_ = this->scheduler_.CounterFrequency();
            this->StoreSendLocked(next.data(), static_cast<uint32_t>(next.size()));
            // Logged before the worker can write it: its reply's line never comes first.
            this->LogSend(next.data(), static_cast<uint32_t>(next.size()));
            this->MarkWritePendingLocked();
        }
        // On the worker written right here: a second reply in the same input must not overwrite it
        // unsent. The GUI thread leaves the write to the worker and the rest of its input with it.
        if (this->OnWorker())
            this->WritePending();
        else
            this->writeEvent_.Set();
    }

    // Keep-alive timer handler (GUI thread).
    void KeepAlive() {
        {
            std::lock_guard lock(this->state_);
            if (awaiting_ || !queue_.empty() || suspended_)
                return;
        }
        this->SetTimeout(this->GetKind() == LLink::Kind::Serial ? 2000 : 5000);
        QueueFrame(LCmd::ToFrame(LCmd(static_cast<uint8_t>(deviceId_.load()), MCS_KEEP_ALIVE)), false);
    }

    // Frame assembler (worker thread under the critical section, or the GUI thread handing input over).
    void OnByte(uint8_t b) override {
        Assemble(b, [this](const BSTM& frame, LFrameFound found) { this->FrameCompleted(frame, found); });
    }

    void SetKeepAliveSuspended(bool on) {
        std::lock_guard lock(this->state_);
        suspended_ = on;
    }
    void SetDeviceId(int id) { deviceId_ = id; }

    // For the owner and tests.
    bool IsAwaiting() {
        std::lock_guard lock(this->state_);
        return awaiting_;
    }
    std::deque<BSTM> QueuedFrames() {
        std::lock_guard lock(this->state_);
        return queue_;
    }

protected:
    void OnOpening() override {
        rx_.Reset(); // the worker is not running yet: nothing of an earlier connection is kept
        {
            std::lock_guard lock(this->state_);
            awaiting_ = false;
            inFlight_ = LExchange();
            queue_.clear();
            replaceableFrom_ = 0;
        }
        keepAlive_ = std::make_unique<::TTimer>(&this->scheduler_);
        keepAlive_->SetInterval(kKeepAliveMs);
        keepAlive_->OnTimer = [this] { KeepAlive(); };
        keepAlive_->SetEnabled(true);
    }

    void OnClosing() override {
        keepAlive_.reset();
        std::lock_guard lock(this->state_);
        queue_.clear();
        replaceableFrom_ = 0;
    }

    // Not while a frame is on its way to the owner: a slow handler costs no resend.
    bool ReplyAwaitedLocked() override { return awaiting_ && !this->inputBusy_; }

    // A frame part way in when a new request goes out began before it; when the same request goes again,
    // it may be the answer to an earlier try, slower than the timeout.
    void DropPartialFrameLocked(bool again) override {
        if (!again || !inFlight_.MayBecomeAnswer(rx_.Partial()))
            rx_.DropPartialFrame();
        else
            rx_.KeepAcrossTry();
    }
    // The unit sends each frame in a report of its own, from the report's start: a report that begins a
    // frame ends one left incomplete (a length byte garbled upwards would have it swallow this one).
    void DeliveryStarts(const std::vector<uint8_t>& bytes) override {
        if (this->GetKind() == LLink::Kind::Usb && bytes.size() >= 2 && bytes[0] == kFrameDle &&
            bytes[1] == kFrameStx)
            rx_.DropPartialFrame();
    }
    // Only a frame whose header has come (device ID, length and code) counts as the answer on its way.
    bool AnswerArrivingLocked() override {
        const BSTM& partial = rx_.Partial();
        return partial.size() >= kAnswerHeader && inFlight_.MayBecomeAnswer(partial);
    }

    void OnFrameComplete(const BSTM& frame, uint64_t arrival, LFrameFound found) override {
        const bool earlier = found.earlier;
        int64_t start, frequency;
        bool awaited;
        const bool matches = CheckByteMatches(frame) || !IsWholeFrame(frame);
        bool checked = matches;
        BSTM request;
        bool askedAgain = false;
        bool spoilt = false; // the answer, its check byte alone wrong
        {
            std::lock_guard lock(this->state_);
            start = startCount_;
            frequency = frequency_;
            // Only a frame that came after the awaited frame went out can be its reply: not one that
            // arrived with or before it (a unit answering twice, or a frame nobody asked for, whose
            // handler queued the awaited frame).
            awaited = awaiting_ && this->SentBeforeLocked(arrival);
            if (awaited) {
                // A frame begun before the last try is never the one whose copy is awaited: it may be
                // what was left of an earlier answer, run into the next.
                if (!matches)
                    checked = inFlight_.CheckByteTaken(frame, !this->UnansweredLocked(),
                                                       found.framedRight && !earlier);
                spoilt = !checked && !earlier && inFlight_.Answers(frame);
                request = inFlight_.Request();
                askedAgain = inFlight_.AskedAgain();
            }
        }
        const uint32_t rtt = RoundTripMs(start, this->scheduler_.Counter(), frequency);
        this->LogReceive(frame);
        if (!matches)
            this->LogCheckMismatch(frame, checked);
        TMessage msg;
        msg.Msg = this->FrameMessage();
        msg.WParam = checked ? LINK_FRAME_CHECKED : LINK_FRAME_CHECK_MISMATCH;
        msg.Data = frame;
        msg.Extra = std::move(request);
        msg.LParam = static_cast<intptr_t>(rtt);
        // The owner handles its own copy; the worker waits, without any lock held.
        const std::shared_ptr<bool> alive = this->alive_;
        const bool worker = this->OnWorker();
        if (!TMessageBridge::Send(this->owner_, msg, this) && this->stopping_)
            return;
        // A handler on the GUI thread may have closed the transport, or destroyed it: as for an abandoned
        // hand-over, nothing follows.
        if (!*alive || (!worker && (this->stopping_ || !this->IsOpen())))
            return;
        // A frame that answers nothing leaves the queue alone: a command its handler queued while
        // nothing was awaited waits in the send buffer, every later one in the queue behind it. One the
        // owner found to be no answer leaves the request in flight, to go again at its timeout as for a
        // lost reply, unless nobody asks it again; the answer spoilt only in its check byte goes again at
        // once: the unit has answered, and the dialogs that wait for it should not wait out a timeout.
        // A frame begun before the request last went is neither: the answer to that try is still due.
        if (!awaited)
            return;
        if (msg.Result != LINK_FRAME_NO_ANSWER || !askedAgain)
            SendNext();
        else if (earlier)
            return;
        else if (spoilt)
            this->AskAgainNow();
        else
            this->NoAnswer();
    }

    bool HandleInputHere(const uint8_t* bytes, uint32_t length) override {
        if (!TMessageBridge::OnGuiThread() || this->OnWorker())
            return false;
        uint64_t arrival;
        {
            std::lock_guard lock(this->state_);
            // Only with nothing of this transport still queued for the owner (a link event, a log line),
            // which must reach it first. Checked under the lock that the worker posts its link events
            // under: once input is marked busy here, the worker decides no timeout until it is handled.
            // Not while the worker writes either: whether the write goes out whole decides what the
            // input answers.
            if (!this->IsOpen() || this->stopping_ || this->inputBusy_ || this->InputWaitingLocked() ||
                this->WritePendingLocked() || this->WritingLocked() || TMessageBridge::PendingFrom(this) != 0)
                return false;
            this->inputBusy_ = true;
            arrival = this->WritesLocked();
        }
        // While input is busy here the assembler is the GUI thread's alone: the worker leaves input
        // alone, and its port writes (under the critical section, perhaps stalled) are not waited for.
        const std::shared_ptr<bool> alive = this->alive_;
        uint32_t at = 0;
        std::vector<std::pair<BSTM, LFrameFound>> frames; // completed by one byte
        const auto take = [&frames](const BSTM& frame, LFrameFound found) {
            frames.emplace_back(frame, found);
        };
        while (at < length) {
            frames.clear();
            while (at < length && frames.empty())
                Assemble(bytes[at++], take);
            bool closed = false;
            for (const auto& [frame, found] : frames) {
                OnFrameComplete(frame, arrival, found);
                if (!*alive)
                    return true; // destroyed by the handler
                closed = this->stopping_ || !this->IsOpen();
                if (closed)
                    break;
            }
            if (closed) {
                at = length; // closed by the handler: the rest is not for this connection
                break;
            }
            std::lock_guard lock(this->state_);
            // The next frame waits for the worker's write: what follows in the input is the worker's.
            if (frames.empty() || this->WritePendingLocked())
                break;
        }
        bool wake, posts;
        {
            std::lock_guard lock(this->state_);
            if (at < length)
                this->ReturnInputLocked(bytes + at, length - at, arrival);
            this->inputBusy_ = false;
            wake = this->InputWaitingLocked();
            posts = this->PostsWaitingLocked() || this->AskNowLocked();
        }
        if (wake)
            this->inputEvent_.Set();
        // The worker posts what waited for this input's handling (after the write it queued, if any), and
        // asks again what it was asked to.
        if (posts)
            this->writeEvent_.Set();
        return true;
    }

private:
    void Queue(const BSTM& frame, bool force, bool switchMode) {
        // A frame that does not fit the send buffer is refused whole, queued or not.
        if (!this->IsOpen() || frame.empty() || frame.size() > this->SendCapacity())
            return;
        if (switchMode)
            framed_ = true;
        RestartKeepAlive();
        bool written = false;
        {
            std::lock_guard lock(this->state_);
            if (!awaiting_) {
                if (!this->StoreSendLocked(frame.data(), static_cast<uint32_t>(frame.size())))
                    return;
                awaiting_ = true;
                inFlight_ = LExchange(frame);
                startCount_ = this->scheduler_.Counter();
                frequency_ = this->scheduler_.CounterFrequency();
                this->LogSend(frame.data(), static_cast<uint32_t>(frame.size()));
                this->MarkWritePendingLocked();
                written = true;
            } else if (force) {
                // Never replaced, and nothing queued before it is replaced any more.
                queue_.push_back(frame);
                replaceableFrom_ = queue_.size();
            } else if (queue_.size() > replaceableFrom_ && SameTarget(queue_.back(), frame)) {
                // Only the most recently queued frame gives way, so the order of what the user did is
                // kept: gain, PEQ, gain stays three frames.
                queue_.back() = frame;
            } else {
                queue_.push_back(frame);
            }
        }
        // The worker writes it: the GUI thread never waits on a port.
        if (written)
            this->writeEvent_.Set();
    }

    // Feeds the assembler one byte. A frame begun before its request last went is kept only while it can
    // still become the answer: once its header says otherwise (an answer cut short, then the next try's
    // answer), what it took in goes back to be searched for the next frame start.
    template <class Take> void Assemble(uint8_t b, Take&& take) {
        rx_.Push(b, framed_.load(), take);
        while (rx_.BeganBeforeLastTry()) {
            {
                std::lock_guard lock(this->state_);
                if (inFlight_.MayBecomeAnswer(rx_.Partial()))
                    return;
            }
            rx_.GiveBack(take);
        }
    }

    void RestartKeepAlive() {
        if (keepAlive_) {
            keepAlive_->SetEnabled(false);
            keepAlive_->SetEnabled(true);
        }
    }

    std::atomic<int> deviceId_;
    std::atomic<bool> framed_{Base::kAlwaysFramed};
    LFrameAssembler rx_; // worker only
    // Under the state lock:
    bool awaiting_ = false;
    LExchange inFlight_; // the frame last written as a new exchange, and what answers it
    bool suspended_ = false;
    std::deque<BSTM> queue_;
    size_t replaceableFrom_ = 0; // the last forced frame's index + 1: it and what precedes it stay
    int64_t startCount_ = 0;
    int64_t frequency_ = 1;
    std::unique_ptr<::TTimer> keepAlive_; // GUI thread only
};
