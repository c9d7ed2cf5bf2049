#pragma once
// What a dialog may ask of the window that serves it: the send path and the link's connection face; the few
// calls it makes on the pages (the linking page's captions, masks, copy and resync, the PEQ and graphic EQ's
// "send all bands"); and the window's own values (language texts, channel names, the exit confirmation, the
// progress and information windows, the link controls). The window's shell implements it and hands it to each
// dialog as the dialog is made; a dialog sees no header of the window, of its link side or of its pages.

#include "link/AnswerWait.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class LCmd;
class LSendHost;

enum class ConnectKind { Usb, Net, Com };

// The link side as the dialogs see it: connecting by kind and closing, its state, the unit's ID and
// address, the serial port of the next attempt, the preset store and recall, the factory default and the
// frame log.
class TConnection {
public:
    virtual ~TConnection() = default;

    // Opens a transport of that kind to the unit; the search waits for the probe's reply.
    virtual void Connect(ConnectKind kind) = 0;
    // Readies the network side of a search: under the manual address setting it opens the socket to the
    // unit's address, under the automatic one it forgets the unit's address.
    virtual void ProbeNetworkAddress() = 0;
    virtual void CloseLink() = 0;

    // The unit took the identity check.
    virtual bool IsOnline() const = 0;
    // A transport is open (online or not yet).
    virtual bool HasTransport() const = 0;
    // Tells the open transport from any other: a new number for each one opened, 0 while none is open.
    virtual uint32_t OpenLinkId() const = 0;
    // Whether a matching USB device was found and is held.
    virtual bool HasUsbDevice() = 0;
    // Whether a frame with this command code still waits in the open transport's queue, and whether the
    // transport awaits no reply and holds nothing queued.
    virtual bool IsFrameQueued(uint8_t code) const = 0;
    virtual bool IsLinkDrained() const = 0;
    // Sends a request of the panel-lock dialogs (the new lock, the unlock password), forced, with the
    // reply timeout of an online edit, whatever an earlier step (a store, an idle keep-alive) left in
    // force, and tries that last as long as the dialog waits for it (PanelLockWaitMs); what was in force
    // is back once the request is answered. Returns the request's timeout (ms); 0, and nothing sent,
    // without a transport.
    virtual uint32_t SendPanelLockRequest(const LCmd& cmd) = 0;
    // Whether the open link's unit asked for its panel password and the read-back has not begun: only
    // then may the unlock prompt answer it.
    virtual bool UnitAsksForPassword() const = 0;
    // How long a dialog waits for the answer to a request that goes with `timeoutMs`, an answer that may
    // come garbled once: the transport asks again one reply timeout after the request went, and the
    // unit's answer to that comes well within this margin.
    static constexpr uint32_t kReaskAnswerMs = ::kReaskAnswerMs;
    static constexpr uint32_t ReaskWaitMs(uint32_t timeoutMs) { return timeoutMs + kReaskAnswerMs; }

    // The unit's device ID (1..254) and network address; the address the socket goes to next.
    virtual void SetDeviceId(int id) = 0;
    virtual uint32_t DeviceIp() const = 0;
    virtual void SetDeviceIp(uint32_t ip) = 0;
    virtual void RetargetSocket(const std::string& address) = 0;
    virtual void SetAutoIp(bool on) = 0;
    // The serial port of the next attempt, by its path.
    virtual void SetComPortName(const std::string& path) = 0;

    // True once the unit acknowledged the store; the name is the 14 bytes of the user's code page.
    virtual bool StorePresetToDevice(int n, const std::string& name14) = 0;
    virtual void RecallPresetFromDevice(int n) = 0;
    virtual void SendFactoryReset() = 0;
    // Whether frames are written to the frame log as they go and come.
    virtual void SetFrameLogShown(bool on) = 0;
};

class TDialogContext {
public:
    virtual ~TDialogContext() = default;

    // The link's send path (frames for the unit, the device ID, the connected state) and the link's
    // connection face.
    virtual LSendHost& SendHost() const = 0;
    virtual TConnection& Connection() const = 0;
    // Set while the window fills its controls from the model: what a dialog shows then sends nothing.
    virtual bool IsUpdatingView() const = 0;

    // The linking page: a channel's link mask, the caption that names a linked channel's master, the
    // overlay buttons of a master, the settings copy (full: also the frames), the resync after links
    // changed; and the overview's gain page, shown after that.
    virtual int ChannelLinkMask(int channel) const = 0;
    virtual void SetChannelLinkMask(int channel, int mask) = 0;
    virtual void ShowLinkCaption(int master, int channel) = 0;
    virtual void SetOverlayButtonsVisible(int channel, bool visible) = 0;
    virtual void CopyChannelSettings(int source, int destination, bool full) = 0;
    virtual void ResyncAfterLink() = 0;
    virtual void ShowGainPage() = 0;
    // Sends every band of a channel's PEQ (0..5), or of an input's graphic EQ (its code, 6 or 7).
    virtual void SendAllPeqBands(int channel) = 0;
    virtual void SendAllGeqBands(int code) = 0;

    // The text of a SID_ key in the window's language.
    virtual std::string LangText(const std::string& key) const = 0;
    // Channel names: 8 bytes in the user's code page, zero-padded; Apply shows, stores and sends one
    // (9 bytes: 8 and a zero).
    virtual std::array<uint8_t, 8> ChannelNameOf(int channel) const = 0;
    virtual void ApplyChannelName(int channel, const uint8_t* name) = 0;
    // The exit question's answer: yes closes the window, no leaves it open.
    virtual void AnswerExit(bool yes) = 0;
    // The progress window closed, also one whose deferred showing is still due; the information window
    // with one message, modally.
    virtual void CloseProgressWindow() = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // The link button and the Connect item usable again; the network setup opened as its menu item
    // does; the unit's address shown on the window ("IP : 192.168.1.10").
    virtual void EnableLinkControls() = 0;
    // The connection search's window left without a unit: an unlock prompt whose link is gone goes.
    virtual void SearchEndedWithoutUnit() = 0;
    virtual void OpenNetworkSetup() = 0;
    virtual void ShowDeviceAddress(const std::string& address) = 0;
};

namespace kv {

// A dialog's hold on its context: handed by whoever makes the dialog, before its layout loads; none
// for a dialog made alone, which then reaches nothing and takes its texts from the free UiText (the
// main window's language while there is one, else English).
class TDialogOnContext {
public:
    void SetContext(TDialogContext* context) { context_ = context; }
    TDialogContext* Context() const { return context_; }

protected:
    ~TDialogOnContext() = default;
    // The text of a SID_ key in the window's language. Within a dialog's members it stands in for the
    // free UiText, so a dialog's texts follow the window it serves.
    std::string UiText(std::string_view key) const;

private:
    TDialogContext* context_ = nullptr;
};

} // namespace kv
