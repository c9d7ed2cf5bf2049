#pragma once
// USB transport (LUsb) and its packet layer (LUsbProc). The transport owns no device: the owner window
// writes each frame to the unit's HID device (LinkOwner::HidWrite, which lays the report out with
// HidOutputReport) and delivers the input reports its HID reader reads with DeliverInput, on the reader's
// thread, so that a reply reaches the worker however busy the window is.

#include "link/LLink.h"
#include "link/LLinkProc.h"
#include "link/LPacketLink.h"

#include <functional>
#include <mutex>
#include <vector>

// The unit's USB identity.
inline constexpr uint16_t kUnitVendorId = 0x0168;
inline constexpr uint16_t kUnitProductId = 0x0821;

// One frame as one output report of `reportLength` bytes (the device's output report length, report
// ID included): report ID 0, the frame, zero padding. Empty when the frame does not fit: nothing is
// cut off.
std::vector<uint8_t> HidOutputReport(const uint8_t* frame, size_t length, size_t reportLength);

class LUsb : public LLink {
public:
    static constexpr bool kAlwaysFramed = false;
    // Once the resend limit is used up, this many more timeouts pass before the link is reported
    // without reply.
    static constexpr int kSilentTimeouts = 4;

    explicit LUsb(LinkOwner* owner, TScheduler* scheduler = nullptr);
    ~LUsb() override;

    // Starts the worker; no device is opened.
    virtual bool Open() { return OpenWorkerOnly(); }
    // Received data (any thread); appended to what the worker has not taken yet.
    virtual void DeliverInput(const uint8_t* bytes, uint32_t length) { AppendInput(bytes, length); }
    // How the worker learns whether a report is on its way from the device to DeliverInput (the HID
    // reader holds one, or the device has one to read); none: never.
    void SetReportProbe(std::function<bool()> probe) {
        std::lock_guard lock(probeLock_);
        probe_ = std::move(probe);
    }
    // A report the probe told of has been handed over, or dropped (any thread): wakes a worker that
    // waits for it.
    void ReportHandedOver() { WakeForInput(); }

protected:
    TWaitItem FirstWaitItem() override { return TWaitItem::Of(inputEvent_); }
    // A report is on its way: the at-once re-ask waits until it has been handed over (ReportHandedOver
    // wakes the worker then).
    bool InputOnItsWay() override {
        std::lock_guard lock(probeLock_);
        return probe_ && probe_();
    }
    void InputStep() override { FeedInput(); }
    bool WriteOut(const uint8_t* bytes, uint32_t length) override {
        owner_->HidWrite(bytes, length);
        return true; // the reply timeout tells a write that the device did not take
    }
    int SilentTimeouts() const override { return kSilentTimeouts; }

private:
    std::mutex probeLock_;
    std::function<bool()> probe_;
};

class LUsbProc : public LPacketLinkOf<LLinkProc<LUsb>> {
public:
    using LPacketLinkOf::LPacketLinkOf;
};
