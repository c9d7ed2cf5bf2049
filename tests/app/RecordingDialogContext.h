/*
 * Serves as both interfaces at once: Connection() hands back the object itself, so a dialog's
 * connection calls land on the same fields and the same calls list as its window calls. Setters
 * write the field a later getter reads (link masks, device id and address, channel names) before
 * recording, so a dialog sees its own change. CloseLink clears online and transport, which also
 * makes OpenLinkId return 0 and panel-lock requests return 0 without sending. Tests set the public
 * fields before driving a dialog, then compare calls with the sequence they expect.
 */
#pragma once
// A dialog's context without the main window: the frames go to a recording send host, and every other
// call the dialog makes on the window, the link or the pages is written to one list, in order. The
// state a dialog reads (link masks, channel names, the connection's state) is plain data a test sets.

#include "app/DialogContext.h"
#include "app/LangTables.h"
#include "tests/link/FakeHost.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class RecordingDialogContext : public TDialogContext, public TConnection {
public:
    // Every frame a dialog sends lands here, including panel-lock requests, which are sent with
    // the second argument true.
    FakeHost send;
    std::vector<std::string> calls;

    // What the dialogs read.
    bool updating = false;
    // Read and written through at(), so a channel outside 0..5 throws std::out_of_range rather
    // than touching memory past the array; channelNames is indexed the same way.
    std::array<int, 6> linkMasks{};
    std::array<std::array<uint8_t, 8>, 6> channelNames{};
    std::string language{kv::kLangEnglish};
    // The connection's state.
    bool online = false, transport = false, usbDevice = false, drained = true;
    std::set<uint8_t> queued; // command codes still waiting in the transport's queue
    // The reply timeout a panel-lock request goes with (the online one), and whether the unit asked for
    // its password.
    uint32_t requestTimeoutMs = 1000;
    bool passwordAsked = true;
    uint32_t deviceIp = 0;
    bool storeAcknowledged = true;

    // ---- TDialogContext ----
    LSendHost& SendHost() const override { return const_cast<FakeHost&>(send); }
    TConnection& Connection() const override { return const_cast<RecordingDialogContext&>(*this); }
    bool IsUpdatingView() const override { return updating; }

    int ChannelLinkMask(int channel) const override { return linkMasks.at(static_cast<size_t>(channel)); }
    void SetChannelLinkMask(int channel, int mask) override {
        linkMasks.at(static_cast<size_t>(channel)) = mask;
        Record("SetChannelLinkMask", channel, mask);
    }
    void ShowLinkCaption(int master, int channel) override { Record("ShowLinkCaption", master, channel); }
    void SetOverlayButtonsVisible(int channel, bool visible) override {
        Record("SetOverlayButtonsVisible", channel, visible);
    }
    void CopyChannelSettings(int source, int destination, bool full) override {
        Record("CopyChannelSettings", source, destination, full);
    }
    void ResyncAfterLink() override { Record("ResyncAfterLink"); }
    void ShowGainPage() override { Record("ShowGainPage"); }
    void SendAllPeqBands(int channel) override { Record("SendAllPeqBands", channel); }
    void SendAllGeqBands(int code) override { Record("SendAllGeqBands", code); }

    std::string LangText(const std::string& key) const override {
        return Tables().GetLangText(language, key);
    }
    std::array<uint8_t, 8> ChannelNameOf(int channel) const override {
        return channelNames.at(static_cast<size_t>(channel));
    }
    // Copies exactly 8 bytes into the stored name, but the recorded text builds a std::string from
    // name as a null-terminated C string, so the logged name ends at its first zero byte, not
    // after 8 bytes.
    void ApplyChannelName(int channel, const uint8_t* name) override {
        std::copy(name, name + 8, channelNames.at(static_cast<size_t>(channel)).begin());
        calls.push_back("ApplyChannelName(" + std::to_string(channel) + "," +
                        std::string(reinterpret_cast<const char*>(name)) + ")");
    }
    void AnswerExit(bool yes) override { Record("AnswerExit", yes); }
    void CloseProgressWindow() override { Record("CloseProgressWindow"); }
    void ShowInformation(const std::string& text) override {
        calls.push_back("ShowInformation(" + text + ")");
    }
    void EnableLinkControls() override { Record("EnableLinkControls"); }
    // No unlock prompt here.
    void SearchEndedWithoutUnit() override {}
    void OpenNetworkSetup() override { Record("OpenNetworkSetup"); }
    void ShowDeviceAddress(const std::string& address) override {
        calls.push_back("ShowDeviceAddress(" + address + ")");
    }

    // ---- TConnection ----
    void Connect(ConnectKind kind) override {
        // Any kind other than Usb or Net is recorded as Com.
        calls.push_back(kind == ConnectKind::Usb   ? "Connect(Usb)"
                        : kind == ConnectKind::Net ? "Connect(Net)"
                                                   : "Connect(Com)");
    }
    void ProbeNetworkAddress() override { Record("ProbeNetworkAddress"); }
    void CloseLink() override {
        online = transport = false;
        Record("CloseLink");
    }
    bool IsOnline() const override { return online; }
    bool HasTransport() const override { return transport; }
    // Nonzero only while a transport is up, and then always 1.
    uint32_t OpenLinkId() const override { return transport ? 1 : 0; }
    bool HasUsbDevice() override { return usbDevice; }
    bool IsFrameQueued(uint8_t code) const override { return queued.count(code) != 0; }
    bool IsLinkDrained() const override { return drained; }
    uint32_t SendPanelLockRequest(const LCmd& cmd) override {
        // Without a transport nothing is sent and 0 is returned; otherwise the frame goes to send
        // and the timeout the test set comes back.
        if (!transport)
            return 0;
        send.SendCommand(cmd, true);
        return requestTimeoutMs;
    }
    bool UnitAsksForPassword() const override { return passwordAsked; }
    void SetDeviceId(int id) override {
        send.deviceId = id;
        Record("SetDeviceId", id);
    }
    uint32_t DeviceIp() const override { return deviceIp; }
    void SetDeviceIp(uint32_t ip) override {
        deviceIp = ip;
        Record("SetDeviceIp", static_cast<int>(ip));
    }
    void RetargetSocket(const std::string& address) override {
        calls.push_back("RetargetSocket(" + address + ")");
    }
    void SetAutoIp(bool on) override { Record("SetAutoIp", on); }
    void SetComPortName(const std::string& path) override { calls.push_back("SetComPortName(" + path + ")"); }
    // Records the number and name as given and returns storeAcknowledged, so a test makes a store
    // fail by setting that field false.
    bool StorePresetToDevice(int n, const std::string& name14) override {
        calls.push_back("StorePresetToDevice(" + std::to_string(n) + "," + name14 + ")");
        return storeAcknowledged;
    }
    void RecallPresetFromDevice(int n) override { Record("RecallPresetFromDevice", n); }
    void SendFactoryReset() override { Record("SendFactoryReset"); }
    void SetFrameLogShown(bool on) override { Record("SetFrameLogShown", on); }

private:
    // "Name" or "Name(a,b,..)", numbers and flags as integers.
    template <class... A> void Record(const char* name, A... args) {
        std::string line = name;
        if constexpr (sizeof...(A) > 0) {
            std::string list;
            ((list += (list.empty() ? "" : ",") + std::to_string(static_cast<int>(args))), ...);
            line += "(" + list + ")";
        }
        calls.push_back(line);
    }
    // Built on first use and then shared by every instance; C++11 makes the initialisation of a
    // function-local static thread-safe.
    static const kv::LangTables& Tables() {
        static const kv::LangTables tables = kv::LangTables::Builtin();
        return tables;
    }
};
