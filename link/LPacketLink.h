#pragma once
// What the owner window asks of its transport, whichever of the three it is: at most one exists at a
// time, so the owner holds it through this one face. LCommProc, LUsbProc and LNetProc implement it
// (through LPacketLinkOf); what only one kind has (the serial forced resend, the USB and network input)
// stays on its own class.

#include <deque>

#include "link/LCmd.h"

class LLink;

class LPacketLink {
public:
    virtual ~LPacketLink() = default;

    // The transport itself: open, close, reply timeout, resend limit, kind.
    virtual LLink& Link() = 0;
    // Writes the frame when no reply is awaited, else queues it (a frame without force may give way
    // to a newer one of the same target).
    virtual void QueueFrame(const BSTM& frame, bool force) = 0;
    // The frames waiting behind the reply in flight, in the order they will be written.
    virtual std::deque<BSTM> QueuedFrames() = 0;
    // A frame was written and its reply not yet handled.
    virtual bool IsAwaiting() = 0;
    // What came for the frame in flight was no answer, and the frame has not gone again since.
    virtual bool AnsweredWithNoAnswer() = 0;
    // The device ID of the keep-alive.
    virtual void SetDeviceId(int id) = 0;
    virtual void SetKeepAliveSuspended(bool on) = 0;

protected:
    LPacketLink() = default;
    LPacketLink(const LPacketLink&) = default;
    LPacketLink& operator=(const LPacketLink&) = default;
};

// A packet layer (LLinkProc<transport>) with the face above.
template <class Proc> class LPacketLinkOf : public Proc, public LPacketLink {
public:
    using Proc::Proc;

    LLink& Link() override { return *this; }
    void QueueFrame(const BSTM& frame, bool force) override { Proc::QueueFrame(frame, force); }
    std::deque<BSTM> QueuedFrames() override { return Proc::QueuedFrames(); }
    bool IsAwaiting() override { return Proc::IsAwaiting(); }
    bool AnsweredWithNoAnswer() override { return Proc::AnsweredWithNoAnswer(); }
    void SetDeviceId(int id) override { Proc::SetDeviceId(id); }
    void SetKeepAliveSuspended(bool on) override { Proc::SetKeepAliveSuspended(on); }
};
