#pragma once
// The common base of the three transports (serial, USB, network): one worker thread that waits for
// received data, a frame to write or the stop request, writes and resends the frame whose reply is
// awaited, and reports failures as link events to the owner window.
//
// State that the GUI thread and the worker share (send buffer, input deliveries, and the packet layer's
// queue and awaiting flag) is kept under one lock, which is never held while a frame is handed to the
// owner window. Port writes and feeding the assembler run under the critical section.
//
// Every port write happens on the worker: the GUI thread only puts a frame into the send buffer and
// sets the write event, so a port that does not take its bytes stalls the worker, never the window.
//
// While a reply is awaited, the reply timeout runs from the last write (from when its bytes went to the
// port, so a worker held up inside the write takes none of the unit's time) or the last timeout, and from
// nothing else: frames that answer nothing, however many and however often, and the repeats a network
// unit asks for, put off neither the resend nor the lost reply. The worker does not wait for replies while
// a frame is being handed to the owner, so a slow frame handler costs no resend. A write that cannot go out
// whole is a lost frame, timed from its start: what arrives then answers nothing, and the timeout resends
// it. Once the timeout has run out, what has arrived by then is taken first (it may be the reply), and then
// the timeout is decided, however much more arrives.
//
// Whether the request goes again and when it is lost is decided from one state (LRequest) with one
// budget: written at most resend limit + 1 times, whatever sends it again. A reply the owner finds to be no
// answer (NoAnswer) leaves it to its timeout; the answer itself with only its check byte spoilt
// (AskAgainNow) has it asked again at once, as nothing else is coming, but only once every frame that
// arrived with it has been handed over: a clean copy among them ends the request instead.
//
// A received frame is a reply only to a frame that went out before it arrived: every delivery of
// input carries the count of new frames written when it came, so frames that arrived together, or
// before a frame that a handler queued for one of them went out, never count as its reply. A frame
// partly received when a new frame goes out is dropped: it began before the write, so it answers
// nothing. When the same request goes again, a frame part way in is kept while it can still become the
// answer (a unit slower than the timeout), and dropped when it cannot (a length byte garbled upwards
// would otherwise swallow the answer that follows). Kept, it may still turn out not to be the answer (its
// header goes on otherwise, or it ends not whole, one of its bytes lost): what it took in since is then
// searched again for the next frame start, so the answer to the new try, whose start it swallowed, is
// taken. A frame begun before the request last went asks nothing again: the new try's answer is due.
//
// Owners close a transport before destroying it; the destructor closes as a last resort. Closing
// ends the worker within its own bounded steps: a port write that waits for room gives up when the
// stop event is set.
//
// The serial worker waits on its port and reads it itself, and USB input reaches the worker straight
// from the HID reader's thread, so a reply that has arrived is taken however busy the window is. The
// network's input is read on the GUI thread: when the worker has nothing of it in hand (no input, no
// frame on its way to the owner, no frame waiting to be written or being written, no link event not yet
// handled), it is cut into frames and handed to the owner right there, which saves a crossing to the
// worker and back; and while the socket holds bytes that the GUI thread has not read when a timeout
// runs out, the worker sleeps until the GUI thread has handed that read over.
// Frames, writes and link events reach the owner in the worker's order: a link event is posted under
// the lock that the GUI thread takes before it hands input over itself.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "link/LCmd.h"
#include "link/LRequest.h"
#include "link/LinkOwner.h"
#include "platform/sys/Messages.h"
#include "platform/sys/Scheduler.h"
#include "platform/sys/Sync.h"
#include "platform/sys/Thread.h"

// Largest frame: a length byte of 255 plus the 8 framing bytes.
inline constexpr size_t kMaxFrame = 255 + kFrameOverhead;

// How the frame assembler found a frame it hands over.
struct LFrameFound {
    // It began before its request last went again.
    bool earlier = false;
    // Framed right (FramedRight), and not found to have run into the answer to a later try: one frame
    // as the unit sent it, whatever its check byte says.
    bool framedRight = false;
};

// Round trip in ms from two counter readings; 0xFFFFFFFF when it does not fit 32 bits.
uint32_t RoundTripMs(int64_t start, int64_t now, int64_t frequency);

class LLink : public TMessageSource {
public:
    enum class Kind { Serial, Usb, Net };

    ~LLink() override;
    LLink(const LLink&) = delete;
    LLink& operator=(const LLink&) = delete;

    // Stops the worker and closes what Open set up. Safe at any time, also from inside the owner's
    // frame handler: a frame being handed over is abandoned, and the worker is waited for.
    virtual void Close();
    // Puts bytes into the send buffer and lets the worker write them (bytes beyond the buffer are
    // refused whole).
    virtual void SendBytes(const uint8_t* bytes, uint32_t length);
    virtual void SendFrame(const BSTM& frame);
    // One received byte; a bare transport posts it as WM_LINK_BYTE.
    virtual void OnByte(uint8_t byte);
    // Posts a link event to the owner window.
    virtual void Notify(int code, intptr_t parameter);
    // Reply timeout in ms; a wait of the worker already under way is timed afresh with it.
    virtual void SetTimeout(uint32_t ms);
    void SetRetryLimit(int n);

    bool IsOpen() const { return open_.load(); }
    uint32_t Timeout() const { return timeout_.load(); }
    int RetryLimit() const { return retryLimit_.load(); }
    Kind GetKind() const { return kind_; }
    // Reply timeouts from a request's first write to its lost reply, at the most: one for each try, USB's
    // silent ones, and the one more that an answer still arriving at the last is given.
    int TimeoutsUntilLost() const { return RetryLimit() + 1 + SilentTimeouts() + 1; }
    // The last write of the frame in flight got an answer that was none: nothing more is due from the
    // unit until the frame goes again (for the owner and tests).
    bool AnsweredWithNoAnswer() {
        std::lock_guard lock(state_);
        return UnansweredLocked();
    }

    // The worker has work in hand that it has not done yet: input at the port (serial), on its way to
    // it or delivered to it (USB, network), being read or handed over, a frame to write, being written
    // or to ask again at once. For tests that hold time still until the worker has done it.
    bool WorkInHand();

    // Runs a port write of the owner's (a repeat the unit asked for) on the worker, under the critical
    // section, before the worker's next wait. One waits at most: a newer one replaces it. Dropped when
    // the transport is not open.
    void WriteOnWorker(std::function<void()> write);
    // Posts msg to the owner once the worker has written what the owner queued while handling the
    // current frame (GUI thread, from a frame handler): work that can wait lets the next frame leave
    // first. Dropped when the transport closes first.
    void PostAfterNextWrite(TMessage msg);

    // Port writes made off the worker thread, by any transport since the start (a fault: debug builds
    // stop on it, tests read the count).
    static int PortWritesOffWorker();

protected:
    LLink(LinkOwner* owner, Kind kind, TScheduler* scheduler);

    // The rest of Open, once the port (if any) is set up: events and the worker.
    bool StartWorker();
    // Open of the transports without a port of their own (USB, network): only the worker.
    bool OpenWorkerOnly();
    // Their input step: passes what DeliverInput brought to OnByte.
    void FeedInput();
    // Input received on the GUI thread (network): handled there when it may be (HandleInputHere), else
    // left for the worker.
    void InputFromGui(const uint8_t* bytes, uint32_t length) {
        if (!HandleInputHere(bytes, length))
            AppendInput(bytes, length);
    }
    // Input the owner received on the GUI thread, handled there when the worker has nothing in hand
    // (see above); false when it is the worker's to handle.
    virtual bool HandleInputHere(const uint8_t* bytes, uint32_t length) {
        (void)bytes;
        (void)length;
        return false;
    }
    // Worker: the input step wakes for this too (the GUI thread has handed over a read the worker
    // waited for).
    void WakeForInput() { inputEvent_.Set(); }

    // Hooks of the packet layer.
    virtual void OnOpening() {}
    virtual void OnClosing() {}
    // Resends only while this is true (state lock held).
    virtual bool ReplyAwaitedLocked() { return true; }
    // A complete frame, outside every lock: on the worker thread, or on the GUI thread for input handled
    // there. `arrival` is the count of new frames written when its last byte arrived; `found`: how the
    // assembler found it.
    virtual void OnFrameComplete(const BSTM& frame, uint64_t arrival, LFrameFound found) {
        (void)frame;
        (void)arrival;
        (void)found;
    }

    // Port specifics.
    virtual TWaitItem FirstWaitItem() = 0;
    // Whether the port holds input that the worker reads in its input step (serial): taken before a
    // timeout is decided.
    virtual bool PortHoldsInput() { return false; }
    // Whether the owner holds input that it has not handed over yet (network: bytes in the socket, or a
    // read in progress, on the GUI thread); a timeout is decided only once it has been handed over.
    virtual bool OwnerHoldsInput() { return false; }
    // Whether input is on its way from the port to the worker on a thread of the owner's (USB: the HID
    // reader); the at-once re-ask waits for it, and its hand-over wakes the worker.
    virtual bool InputOnItsWay() { return false; }
    // Whether the owner holds input it has not handed over yet, as OwnerHoldsInput but changing nothing
    // of the worker's (any thread, for WorkInHand).
    virtual bool OwnerHasUnread() { return false; }
    // Reads what arrived and passes it to OnByte (called with the critical section held).
    virtual void InputStep() = 0;
    // Writes to the port (called with the critical section held); false when the bytes did not go out
    // whole.
    virtual bool WriteOut(const uint8_t* bytes, uint32_t length) = 0;
    virtual void CloseHandles() {}
    // A forced resend requested from outside, taken once (serial).
    virtual bool TakeForcedResend() { return false; }
    // How many timeouts pass silently once the resend limit is used up (USB).
    virtual int SilentTimeouts() const { return 0; }
    // Logs a frame put into the send buffer (serial).
    virtual void LogSend(const uint8_t* bytes, uint32_t length) {
        (void)bytes;
        (void)length;
    }
    // Logs a received frame (serial).
    virtual void LogReceive(const BSTM& frame) { (void)frame; }
    // Logs a received frame whose check byte does not match, and whether it was taken all the same.
    void LogCheckMismatch(const BSTM& frame, bool taken);
    // The message that carries a complete frame to the owner.
    virtual uint32_t FrameMessage() { return WM_LINK_FRAME; }
    // The worker's reaction to a failed wait or a port that went away (serial raises link events).
    virtual void OnWaitFailed(bool portGone) { (void)portGone; }

    // Any thread, state lock held, after a new frame went into the send buffer: the worker writes it
    // before its next wait (the caller then sets the write event).
    void MarkWritePendingLocked() { writePending_ = true; }
    // Any thread: what came for the frame in flight was no answer to it. It goes again one reply timeout
    // after it last went, while a try is left; after that, the timeouts that follow end it as a lost reply.
    void NoAnswer();
    // Any thread: what came was the answer but for its check byte. The frame goes again as soon as the
    // worker has handed over what arrived with it, as a try of the budget; with none left, as after
    // NoAnswer.
    void AskAgainNow();
    // State lock held: a re-ask waits for the worker.
    bool AskNowLocked() const { return request_.AskNow(); }
    // State lock held, on the thread about to write (the worker): a frame goes out, new (`again` false) or
    // again. A frame the assembler holds in part is dropped, unless the same request goes again and it can
    // still become the answer.
    virtual void DropPartialFrameLocked(bool again) { (void)again; }
    // State lock held (worker): a frame that can still become the awaited answer is part way in.
    virtual bool AnswerArrivingLocked() { return false; }
    // Worker, under the critical section: a delivery of input is about to be fed (USB: one report).
    virtual void DeliveryStarts(const std::vector<uint8_t>& bytes) { (void)bytes; }

    // Worker thread: writes the send buffer now when a new frame waits in it (resend counting starts
    // again). True when it wrote.
    bool WritePending();
    size_t SendCapacity() const { return sendBuf_.size(); }
    // Copies a frame into the send buffer; the state lock must be held. False when it does not fit.
    bool StoreSendLocked(const uint8_t* bytes, uint32_t length);
    uint8_t SendByteLocked(size_t i) const { return sendLen_ > i ? sendBuf_[i] : 0; }
    // Input deliveries (USB, network): appended on the GUI thread, taken whole by the worker. Each
    // keeps the count of new frames written when it came.
    struct Delivery {
        std::vector<uint8_t> bytes;
        uint64_t arrival;
    };
    void AppendInput(const uint8_t* bytes, uint32_t length);
    std::deque<Delivery> TakeInput();
    // The stamp the assembler gives the frames it completes from here on.
    void SetArrival(uint64_t arrival) { rxArrival_ = arrival; }
    // State lock held: whether input waits for the worker, whether a new frame waits to be written,
    // whether messages wait for the worker's next write.
    bool InputWaitingLocked() const { return !input_.empty(); }
    bool InputWaiting() {
        std::lock_guard lock(state_);
        return InputWaitingLocked();
    }
    bool WritePendingLocked() const { return writePending_; }
    bool PostsWaitingLocked() const { return !afterWrite_.empty(); }
    // State lock held: input handed back to the worker, before anything delivered since; arrival as
    // it came with.
    void ReturnInputLocked(const uint8_t* bytes, size_t length, uint64_t arrival);
    bool OnWorker() const { return std::this_thread::get_id() == workerId_.load(); }
    // Frames the assembler completed during an input step, handed over after it.
    void FrameCompleted(const BSTM& frame, LFrameFound found) {
        completed_.push_back({frame, rxArrival_, found});
    }
    // State lock held: new frames written so far (a delivery of input is stamped with it).
    uint64_t WritesLocked() const { return writeSeq_; }
    // State lock held: the frame in the send buffer went out whole before input stamped `arrival` came,
    // so that input may hold its reply.
    bool SentBeforeLocked(uint64_t arrival) const {
        return !writePending_ && !writing_ && sentWhole_ && arrival == writeSeq_;
    }
    // State lock held: the frame in flight got no answer and has not gone again since.
    bool UnansweredLocked() const { return request_.Unanswered(); }
    // State lock held: the worker is writing to the port.
    bool WritingLocked() const { return writing_; }

    LinkOwner* owner_;
    TScheduler& scheduler_;
    TCriticalSection cs_;
    std::mutex state_; // the one lock over the shared state
    TEvent inputEvent_, writeEvent_, stopEvent_;
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> lastWrite_{0}; // counter reading of the last write or timeout
    // Under the state lock: input is being cut into frames and handed to the owner (by the worker, or by
    // the GUI thread for input it received itself); the other side leaves input alone meanwhile.
    bool inputBusy_ = false;
    // False once the transport is destroyed: a frame handler on the GUI thread may destroy it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    void WorkerThread();
    // Worker thread: posts what waited for the next write, unless the GUI thread is handing input over.
    void PostAfterWrite();
    // Worker thread: the port write, under the critical section; false when it did not go out whole.
    bool WriteBytes(const uint8_t* bytes, uint32_t length);
    void RunOwnerWrites();
    // Worker thread: the input step and the hand-over of the frames it completed.
    void RunInputStep();
    // Worker thread, right before the top of its loop does what the write event stands for: takes the
    // event when any of that waits.
    void TakeWriteEvent();
    int64_t TimeoutTicks();
    // The worker's next wait: the reply timeout counted from the last write while a reply is awaited.
    uint32_t WaitTime();
    // Worker thread: a timeout ran out; the request goes again, waits, or is reported lost.
    void TimeoutStep();
    // Worker thread: the re-ask that AskAgainNow asked for, once what arrived with it has been handed over.
    void AskAgainStep();
    // Worker thread: input that has arrived and not yet been handed over (the port's, a report the HID
    // reader has for it, a read the GUI thread holds, or the deliveries').
    bool InputArrived();
    // Worker thread: the reply's time has run out (a reply is awaited and its timeout has passed).
    bool ReplyTimeRunOut();
    // Worker thread: frames read ahead of a write wait to be handed over.
    bool FramesReadAhead();

    const Kind kind_;
    std::atomic<bool> open_{false};
    TThread worker_;
    std::atomic<uint32_t> timeout_{800};
    std::atomic<int> retryLimit_{2};
    LRequest request_; // under the state lock: the frame in the send buffer, its tries and its fate
    std::vector<uint8_t> sendBuf_;
    uint32_t sendLen_ = 0;
    bool writePending_ = false; // a new frame waits in the send buffer
    bool writing_ = false;      // the worker is in a port write
    bool sentWhole_ = true;     // the send buffer's last write went out whole
    uint64_t writeSeq_ = 0;     // new frames written (counted as each write starts)
    std::function<void()> ownerWrite_;
    std::vector<TMessage> afterWrite_; // under the state lock
    std::atomic<std::thread::id> workerId_{};
    std::deque<Delivery> input_; // under the state lock
    size_t inputSize_ = 0;
    uint64_t rxArrival_ = 0; // worker (or the GUI thread handing input over): stamp of the bytes fed
    struct Completed {
        BSTM frame;
        uint64_t arrival;
        LFrameFound found;
    };
    std::vector<Completed> completed_; // under the critical section
};
