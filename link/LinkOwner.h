#pragma once
// The window that owns a transport: it receives the transport's frames and link events, and it does
// the port writes of the USB and network transports (its HID device and its client socket). The main
// window implements it.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/sys/Messages.h"

// Messages to the owner window.
enum : uint32_t {
    WM_LINK_BYTE = 0x54F,        // a received byte from a transport without a packet layer
    WM_LINK_FRAME = 0x550,       // synchronous: Data = the complete frame, LParam = round trip in ms,
                                 // WParam = whether its check byte is to be believed (below), Extra =
                                 // the request in flight when the frame came after it went out whole
                                 // (else empty); Result = what the owner made of it (below)
    WM_LINK_EVENT = 0x551,       // posted: WParam = link-event code, LParam = its parameter
    WM_LINK_FRAME_OTHER = 0x552, // as WM_LINK_FRAME, from a serial port not running at 115200 baud
    WM_LINK_LOG = 0x553,         // posted: Text = one frame-log line
};

// Whether a frame's check byte is to be believed (WM_LINK_FRAME's WParam): it matches, or the frame came
// back byte for byte the same when its request was asked again (LExchange::CheckByteTaken). A frame
// whose byte is not believed holds nothing the unit can be taken to hold.
enum : uintptr_t {
    LINK_FRAME_CHECKED = 0,
    LINK_FRAME_CHECK_MISMATCH = 1,
};

// What the owner made of a frame that came after the request in flight went out (WM_LINK_FRAME's
// Result). An owner that leaves it at 0 takes every such frame as the answer.
enum : intptr_t {
    // The exchange is over: the next queued frame goes out.
    LINK_FRAME_ANSWER = 0,
    // Not the request's answer: the request stays in flight and goes again at its reply timeout, within
    // the resend limit, then ends as a lost reply (LINK_NO_REPLY). A request whose answer is not asked
    // for again (LExchange::AskedAgain) ends all the same.
    LINK_FRAME_NO_ANSWER = 1,
};

// Link-event codes.
enum : int {
    LINK_NO_REPLY = 0,
    LINK_PORT_ERROR = 1,
    LINK_STOP_TIMEOUT = 5,
    LINK_WAIT_FAILED = 6,
};

class LinkOwner : public TMessageTarget {
public:
    // The selected device ID, copied by a transport when it is created (its keep-alive uses it).
    virtual int GetDeviceId() const = 0;

    // Port writes, called on the transport's worker thread under its critical section.
    virtual void HidWrite(const uint8_t* bytes, uint32_t length) {
        (void)bytes;
        (void)length;
    }
    // False when the frame did not go out whole (it counts as lost).
    virtual bool NetWrite(const uint8_t* bytes, uint32_t length) {
        (void)bytes;
        (void)length;
        return true;
    }

    // Set while the frame-log window is shown; transports and port writes build log lines only then.
    std::atomic<bool> FrameLogShown{false};
};

// "<prefix>" followed by "%02X " for each byte.
std::string FrameLogLine(const char* prefix, const uint8_t* bytes, size_t length);

// Hands one frame-log line to the owner's GUI thread as a posted message; a line from a source that
// no longer exists is dropped.
void PostFrameLog(LinkOwner* owner, std::string line, TMessageSource* source = nullptr);
