#include "link/LComm.h"

LComm::LComm(LinkOwner* owner, TScheduler* scheduler) : LLink(owner, Kind::Serial, scheduler) {}

LComm::~LComm() {
    LComm::Close();
}

bool LComm::Open(const std::string& port, uint32_t baudRate, int byteSize, int parity, int stopBits) {
    if (IsOpen() || port_.IsOpen())
        return false;
    OnOpening();
    {
        std::lock_guard lock(cs_);
        if (!port_.Open(port))
            return false;
        if (!port_.Configure(baudRate, byteSize, parity, stopBits)) {
            CloseHandles();
            return false;
        }
        port_.Purge();
        baudRate_ = port_.BaudRate();
    }
    // Read on the GUI thread of the program's event loop; a test's virtual clock keeps it on the worker,
    // whose waits that clock runs.
    const bool gui =
        &scheduler_ == &TScheduler::Real() && TPortWatch::Available() && TMessageBridge::OnGuiThread();
    guiReads_ = gui;
    if (!StartWorker()) {
        std::lock_guard lock(cs_);
        CloseHandles();
        return false;
    }
    if (gui)
        watch_ = std::make_unique<TPortWatch>(port_.Fd(), [this] { ReadOnGui(); });
    return true;
}

void LComm::ReadOnGui() {
    const std::shared_ptr<bool> alive = alive_;
    uint8_t buffer[256];
    for (bool first = true;; first = false) {
        const size_t n = port_.Read(buffer, sizeof buffer);
        if (n == 0) {
            if (!first)
                return;
            // Readable with nothing to read: the port hung up or failed. The worker watches it again
            // and reports it.
            guiReads_ = false;
            watch_->SetEnabled(false);
            inputEvent_.Set();
            return;
        }
        InputFromGui(buffer, static_cast<uint32_t>(n));
        // A frame handler may have closed or destroyed the transport.
        if (!*alive || !guiReads_ || !IsOpen() || n < sizeof buffer)
            return;
    }
}

void LComm::InputStep() {
    // What the GUI thread left over comes before anything still in the port.
    FeedInput();
    if (guiReads_)
        return;
    uint8_t buffer[256];
    for (;;) {
        const size_t n = port_.Read(buffer, sizeof buffer);
        for (size_t i = 0; i < n; ++i)
            OnByte(buffer[i]);
        // A short read took all there was; anything newer wakes the next wait.
        if (n < sizeof buffer)
            return;
    }
}

void LComm::WriteOut(const uint8_t* bytes, uint32_t length) {
    port_.Write(bytes, length);
}

void LComm::CloseHandles() {
    watch_.reset();
    guiReads_ = false;
    if (port_.IsOpen()) {
        port_.Purge();
        port_.Close();
    }
}

bool LComm::TakeForcedResend() {
    int n = forcedResend_.load();
    while (n > 0) {
        if (forcedResend_.compare_exchange_weak(n, n - 1))
            return true;
    }
    return false;
}

void LComm::LogSend(const uint8_t* bytes, uint32_t length) {
    if (!owner_->FrameLogShown)
        return;
    PostFrameLog(owner_, FrameLogLine("COM W ", bytes, length), this);
}

void LComm::LogReceive(const BSTM& frame) {
    if (!owner_->FrameLogShown)
        return;
    PostFrameLog(owner_, FrameLogLine("COM R ", frame.data(), frame.size()), this);
}

uint32_t LComm::FrameMessage() {
    // Read once at Open, not asked of the driver for every frame.
    return baudRate_.load() == 115200 ? WM_LINK_FRAME : WM_LINK_FRAME_OTHER;
}

void LComm::OnWaitFailed(bool portGone) {
    uint8_t b2, b3;
    {
        std::lock_guard lock(state_);
        b2 = SendByteLocked(2);
        b3 = SendByteLocked(3);
    }
    if (portGone)
        Notify(LINK_PORT_ERROR, b2);
    else
        Notify(LINK_WAIT_FAILED, b3);
}
