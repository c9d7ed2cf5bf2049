#pragma once
// The main window's link side: the transports and their owner role, the USB device's handlers and the
// client socket; the connection, transfer and post-open state; the send path; the dispatch of every
// reply; the transfer watchdog; the read-back, the preset store and recall, the preset and unit files
// and the whole-unit upload and download. It is the unit model's send host. It reaches the windows only
// through its view (TMainLinkView) and the window host it is handed (LWindowHost), so it runs without
// any window (its tests drive it against the simulated unit).
//
// Implemented in one file per subject: MainLink.cpp (send path, link messages, closing, the network
// side), MainLinkConnect.cpp, MainLinkReply.cpp (dispatch table, transfer states, watchdog),
// MainLinkReadBack.cpp, MainLinkPresets.cpp, MainLinkFiles.cpp (with the File menu's dialogs in
// FileMenu.cpp).

#include <cstdint>
#include <memory>
#include <string>

#include "app/link/MainLinkView.h"
#include "app/link/WindowHost.h"
#include "link/LComm.h"
#include "link/LMainHost.h"
#include "link/LNet.h"
#include "link/LUsb.h"
#include "link/LinkOwner.h"
#include "link/MainHid.h"

// Posted by the transport to the link side after the read-back's keep-alive went out: the pages show
// what was read.
inline constexpr uint32_t WM_READ_BACK_SHOWN = 0x560;
// Posted likewise after the next block's request went out: the progress bar moves to WParam.
inline constexpr uint32_t WM_READ_BACK_PROGRESS = 0x561;

class LUnitControl;
class TFileMenu;
class TScheduler;
struct UnitDownload;
namespace kv {
class TObject;
}

class TMainLink : public LinkOwner, public LSendHost, public LHidHost {
public:
    // User presets 1..20 (0 is the factory preset).
    static constexpr int kUserPresets = 20;

    // `windows` shows what the link's steps tell the user (the main window itself in the program);
    // `scheduler` runs the transports' timers and the watchdog (a virtual clock in tests).
    TMainLink(TMainLinkView& view, LWindowHost& windows, TScheduler* scheduler);
    ~TMainLink() override;
    TMainLink(const TMainLink&) = delete;
    TMainLink& operator=(const TMainLink&) = delete;

    // The model whose send host this is; the window creates it with this object as its send host.
    void SetModel(LUnitControl* model) { model_ = model; }
    LUnitControl* Model() const { return model_; }
    // Binds the view's HID device controller and the client socket's events; the window's FormCreate
    // calls it first.
    void Bind();
    // The client socket's port and the default unit address, also as the device IP.
    void SetDefaultNetworkAddress();
    // Closes and releases the transport (the program ends).
    void CloseForExit();

    // ---- LinkOwner, LSendHost, LHidHost ----
    int GetDeviceId() const override { return deviceId_; }
    void HidWrite(const uint8_t* bytes, uint32_t length) override;
    bool NetWrite(const uint8_t* bytes, uint32_t length) override;
    void Dispatch(TMessage& msg) override;
    void SendCommand(const LCmd& cmd, bool force) override;
    bool IsConnected() const override { return connected_ != 0; }
    void StopLevelPoll() override;
    void SetLinkTimeout(int ms) override;
    void SetTransferState(TransferState state) override;
    void SetPostOpenState(int state) override;
    UnitDownload& DownloadBuffers() override;
    // The USB device's handlers' window calls: the view's, and the window host's message.
    std::string StatusText() const override;
    void SetStatusText(const std::string& text) override;
    bool MainWindowVisible() const override;
    void StartLinkBrokenTimer() override;
    void ShowInformation(const std::string& text) override { windows_.ShowInformation(text); }

    // ---- link messages, closing, the transport setters (MainLink.cpp) ----
    void OnLinkEvent(TMessage& msg);
    void CloseLink();
    void SetLinkRetryLimit(int n);
    void SetKeepAliveSuspended(bool on);
    // The serial transport resends the awaited frame this many more times (a page being built).
    void SetForcedResend(int n);
    void SetDeviceId(int id);
    // The layout's link timers' handlers.
    void tmDisconnectTimer(kv::TObject* sender);
    void tmLinkBrokenTimer(kv::TObject* sender);
    void tmComScanTimer(kv::TObject* sender);
    // The network side: the socket's handlers, the probe of the address before a search, and what the
    // setup dialog changes.
    void ProbeNetworkAddress();
    void ClientSocketConnecting();
    void ClientSocketConnect();
    void RetargetSocket(const std::string& address);
    TClientSocket& ClientSocket() { return netSocket_.Socket; }
    uint32_t DeviceIp() const { return deviceIp_; }
    void SetDeviceIp(uint32_t ip) { deviceIp_ = ip; }
    bool AutoIp() const { return autoIp_ != 0; }
    void SetAutoIp(bool on) { autoIp_ = on ? 1 : 0; }
    THidDevice* HidDevice() { return mainHid_.HidDevice(); }
    LMainHid& MainHid() { return mainHid_; }
    // Whether a frame with this command code still waits in the open transport's queue.
    bool IsFrameQueued(uint8_t code) const;
    // Whether there is a transport and it awaits no reply and holds nothing queued.
    bool IsLinkDrained() const;

    // ---- connect and handshake (MainLinkConnect.cpp) ----
    void ConnectCom();
    void ConnectUsb();
    void ConnectNet();
    // The link button: closes an open link, else starts the search.
    void pkbMenuLinkClick(kv::TObject* sender);
    // The serial port of the next attempt, by its path.
    void SetComPortName(const std::string& path) { comPortName_ = path; }
    const std::string& ComPortName() const { return comPortName_; }

    // ---- replies and transfer states (MainLinkReply.cpp) ----
    // A frame the transport hands over, with the request in flight it came after (empty: it came before
    // that request went out, or nothing is awaited), and whether its check byte is believed. True when
    // it was taken as the request's answer; anything else is no answer, and the transport asks again.
    bool OnLinkFrame(const BSTM& frame, const BSTM& request, bool checkByteBelieved = true);
    TransferState GetTransferState() const { return transferState_; }
    int PostOpenState() const { return postOpenState_; }
    // The transfer watchdog: a transfer that makes no progress for this long closes the progress
    // window and the link.
    uint32_t TransferWatchdogMs() const;
    bool TransferWatchdogRunning() const;

    // ---- lock status and read-back (MainLinkReadBack.cpp) ----
    void tmLockPromptTimer(kv::TObject* sender);
    // A request of the panel-lock dialogs (the new lock, the unlock password), sent forced with the
    // online reply timeout, which the last step may have left at another value (a store's 10000 ms),
    // and tries enough to last as long as the dialog waits (PanelLockWaitMs); the timeout and resend
    // limit in force before are back once the request has its answer. The request's timeout (ms); 0,
    // and nothing sent, without a transport.
    uint32_t SendPanelLockRequest(const LCmd& cmd);
    // The open link's unit said its panel is locked, and the read-back has not begun.
    bool UnitAsksForPassword() const { return Link() && online_ && transferState_ == tsUnlockWait; }
    // The unit's current preset (0 factory, 1..20 user); the read-back goes on with the preset names.
    // False for a number that is no preset's: no answer.
    bool OnCurrentPresetReply(uint8_t preset);
    int CurrentPreset() const { return currentPreset_; }

    // ---- presets, files and whole-unit transfers (MainLinkPresets.cpp, MainLinkFiles.cpp) ----
    // True once the unit acknowledged the store; the preset bar and the model change only then.
    // Names travel as the 14 bytes of the user's code page, padded with blanks.
    bool StorePresetToDevice(int n, const std::string& name14);
    void RecallPresetFromDevice(int n);
    void SendFactoryReset();
    void OpenClick(kv::TObject* sender);
    void SaveClick(kv::TObject* sender);
    void UploadClick(kv::TObject* sender);
    void DownloadClick(kv::TObject* sender);
    void tmUploadTimer(kv::TObject* sender);
    void UploadUnit();
    int UploadPreset() const { return uploadPreset_; }
    int DownloadRecord() const { return downloadRecord_; }

    // ---- state for the dialogs and tests ----
    bool IsOnline() const { return online_ != 0; }
    bool IsConnecting() const { return connecting_ != 0; }
    // The open transport (at most one exists); none when offline.
    LLink* Link() const { return link_ ? &link_->Link() : nullptr; }
    LPacketLink* Transport() const { return link_.get(); }
    // The open transport when it is of that kind.
    LCommProc* ComLink() const { return dynamic_cast<LCommProc*>(link_.get()); }
    LUsbProc* UsbLink() const { return dynamic_cast<LUsbProc*>(link_.get()); }
    LNetProc* NetLink() const { return dynamic_cast<LNetProc*>(link_.get()); }
    // Generation of the transport that exists now; every new transport gets the next one.
    uint32_t LinkGeneration() const { return linkGeneration_; }

private:
    // One reply the dispatch acts on, once it was taken as the answer to the request in flight (what
    // answers which request, and its size, is LExchange's): whether only an accepted unit's counts, and
    // the handler, false when the answer is refused (the model does not take it).
    enum class Accepts { AnyUnit, OnlineOnly };
    struct ReplyRoute {
        uint8_t code;
        Accepts accepts;
        bool (TMainLink::*handler)(const LCmd& reply);
    };
    static const ReplyRoute* RouteOf(uint8_t code);
    static const ReplyRoute kReplyRoutes[];

    // Replaces the transport with a new one of kind P (with the next generation) and returns it; the
    // caller opens it.
    template <class P> P* NewTransport();
    // Closes and frees the transport, after taking it from the HID handlers or the socket.
    void ReleaseTransport();
    // As ReleaseTransport, and nothing waits for a probe reply; the socket is deactivated when it was the
    // network transport.
    void FreeTransports();
    bool LinkIs(LLink::Kind kind) const { return link_ && link_->Link().GetKind() == kind; }
    // Back to no transfer: state, cursors, the post-open step and the lock prompt.
    void ResetTransfers();
    // The link's side of a closed link, and the window's captions and meters.
    void ShowLinkClosed();
    uint8_t Id() const { return static_cast<uint8_t>(deviceId_); }

    // Reply handlers of the dispatch table.
    bool OnAck(const LCmd& reply);
    bool OnProbeReply(const LCmd& reply);
    bool OnIdentityReply(const LCmd& reply);
    bool OnCurrentPresetFrame(const LCmd& reply);
    bool OnReadParamsReply(const LCmd& reply);
    bool OnParamBlockReply(const LCmd& reply);
    bool OnPresetNameReply(const LCmd& reply);
    bool OnLockStatusReply(const LCmd& reply);
    bool OnUnitInfoReply(const LCmd& reply);
    bool OnPresetBlockReply(const LCmd& reply);
    bool OnDownloadAck(const LCmd& reply);
    bool OnPasswordReply(const LCmd& reply);
    bool OnLevelsReply(const LCmd& reply);

    // The transfer watchdog: (re)started by every transfer step, stopped when it ends.
    void KickTransferWatchdog();
    // Whether an acknowledgement now answers a step of a running transfer (a keep-alive's does not).
    bool AckIsTransferStep() const;
    // The text key of what an interrupted transfer leaves on the unit, null when nothing is running
    // that leaves it incomplete.
    const char* IncompleteCopyKey() const;
    void StopTransferWatchdog();
    // A transfer that stopped moving: the progress window and the link close, as after a lost reply.
    void EndStalledTransfer();
    // A block of the current settings, in a read-back.
    void AskParamBlock(int block);
    // The lock status is asked again only after the prompt has been answered.
    void ShowLockPrompt();
    // The reply timeout of an online edit on the open link's kind.
    int OnlineTimeoutMs() const;
    // The store's acknowledgement: the new number and name take effect.
    void ApplyStoredPreset();
    // The level poll on again at the end of a transfer.
    void StartLevelPoll();
    // The end of the read-back on the windows (every page from the model), once; posted by the
    // transport after the keep-alive has left, or run before the link goes away.
    void ShowReadBackDone();
    // Posts msg to this side once the request just queued has gone out (the painting it stands for
    // waits while the line is busy, not the request); handled at once without an open link.
    void AfterNextWrite(uint32_t msg, uintptr_t wParam = 0);
    void ShowReadBackProgress(int position);
    // The progress window's status, range and position, before it is shown.
    void PrepareProgress(const std::string& status, int max);
    void AdvanceProgress(int step);
    // One of a preset file's records answered: the bar moves, and after the last the levels are asked.
    void FileRecordAnswered();
    // A connected preset-file load whose records the unit has all answered: what comes for the level
    // request after them ends it.
    bool FileLoadAnswered() const;
    // The load ends complete: the keep-alive goes, the progress window closes.
    void EndFileLoad();
    void RequestPreset(int n);
    void DownloadNextPreset();
    void FinishDownload();
    TFileMenu& FileMenu();

    TMainLinkView& view_;
    LWindowHost& windows_;
    TScheduler* scheduler_;
    LUnitControl* model_ = nullptr;
    THidDeviceController* hidController_ = nullptr;
    std::unique_ptr<LPacketLink> link_; // serial, USB or network; none offline
    LNetSocket netSocket_{this};
    LMainHid mainHid_{this, this};
    std::string comPortName_;
    int deviceId_ = 1;
    uint8_t connecting_ = 0;
    uint8_t connected_ = 0;
    uint8_t online_ = 0;
    uint32_t deviceIp_ = 0;
    int autoIp_ = 0;
    uint32_t linkGeneration_ = 0;
    TransferState transferState_ = tsIdle;
    int postOpenState_ = 0;
    // The unit's answers to a connected preset-file load's records since it began.
    int postOpenAnswers_ = 0;
    int currentPreset_ = 0;
    int uploadPreset_ = 0;
    int downloadRecord_ = 0;
    std::unique_ptr<UnitDownload> downloadUnitInfo_;
    std::unique_ptr<TFileMenu> fileMenu_;
    // The unlock prompt serves this connection: shown for it, or its password already went to this unit.
    uint8_t lockPromptShown_ = 0;
    // The reply timeout and resend limit in force before a panel-lock request set its own, until it is
    // answered; timeout 0 when none is under way.
    uint32_t timeoutBeforeLockRequest_ = 0;
    int resendsBeforeLockRequest_ = 0;
    bool readBackShowPending_ = false;
    std::unique_ptr<::TTimer> transferWatchdog_;
    // A store under way: the preset number (1..20, 0 = none) and the 14 name bytes it stores, and
    // whether the unit acknowledged it.
    int storePreset_ = 0;
    BSTM storeName_;
    bool storeAcked_ = false;
};
