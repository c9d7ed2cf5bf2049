// The link side's send path and link messages: sending through the open transport, the dispatch of
// frames and link events, closing the link, the transport setters, the timers that close a broken or
// unwanted link, the network side (socket handlers, the address probe before a search), and the USB
// device's handlers, handed to the view.

#include "app/link/MainLink.h"

#include "app/link/FileMenu.h"
#include "hid/HidControllerClass.h"
#include "link/LUnitControl.h"
#include "link/PresetFiles.h"
#include "link/Product.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

TMainLink::TMainLink(TMainLinkView& view, LWindowHost& windows, TScheduler* scheduler)
    : view_(view), windows_(windows), scheduler_(scheduler) {
    transferWatchdog_ = std::make_unique<::TTimer>(scheduler_);
    transferWatchdog_->SetEnabled(false);
    transferWatchdog_->OnTimer = [this] { EndStalledTransfer(); };
}

TMainLink::~TMainLink() {
    // The workers stop before the HID handlers and the socket they write through go.
    CloseForExit();
}

void TMainLink::Bind() {
    hidController_ = view_.HidController();
    if (hidController_)
        mainHid_.Bind(hidController_);
    netSocket_.Socket.OnConnecting = [this](TClientSocket&) { ClientSocketConnecting(); };
    netSocket_.Socket.OnConnect = [this](TClientSocket&) { ClientSocketConnect(); };
    // Errors stay silent, as before; a refused connection while the network candidate is being tried
    // ends that attempt at once instead of leaving it to the reply timeout.
    netSocket_.Socket.OnError = [this](TClientSocket&, TErrorEvent event, int& code) {
        code = 0;
        if (event == eeConnect && LinkIs(LLink::Kind::Net) && connecting_ && !connected_) {
            FreeTransports();
            connecting_ = 0;
            view_.SearchResult(false);
        }
    };
}

void TMainLink::SetDefaultNetworkAddress() {
    ClientSocket().Port = kUnitTcpPort;
    ClientSocket().Address = DEFAULT_DEVICE_IP;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(DEFAULT_DEVICE_IP, "%u.%u.%u.%u", &a, &b, &c, &d) == 4)
        deviceIp_ = (a << 24) | (b << 16) | (c << 8) | d;
}

void TMainLink::CloseForExit() {
    ReleaseTransport();
}

void TMainLink::SendCommand(const LCmd& cmd, bool force) {
    // Offline editing changes only the model.
    if (link_)
        link_->QueueFrame(LCmd::ToFrame(cmd), force);
}

void TMainLink::HidWrite(const uint8_t* bytes, uint32_t length) {
    mainHid_.HidWrite(bytes, length);
}

bool TMainLink::NetWrite(const uint8_t* bytes, uint32_t length) {
    return netSocket_.NetWrite(bytes, length);
}

void TMainLink::Dispatch(TMessage& msg) {
    switch (msg.Msg) {
    case WM_LINK_FRAME:
        msg.Result = OnLinkFrame(msg.Data, msg.Extra, msg.WParam != LINK_FRAME_CHECK_MISMATCH)
                         ? LINK_FRAME_ANSWER
                         : LINK_FRAME_NO_ANSWER;
        break;
    case WM_LINK_EVENT:
        OnLinkEvent(msg);
        break;
    case WM_LINK_LOG:
        view_.FrameLogLine(msg.Text);
        break;
    case WM_READ_BACK_SHOWN:
        ShowReadBackDone();
        break;
    case WM_READ_BACK_PROGRESS:
        ShowReadBackProgress(static_cast<int>(msg.WParam));
        break;
    default:
        // WM_LINK_BYTE and WM_LINK_FRAME_OTHER have no handler here.
        break;
    }
}

void TMainLink::OnLinkEvent(TMessage& msg) {
    // An event of a transport freed since (an earlier attempt's no-reply) says nothing about the one
    // open now.
    uint32_t generation = 0;
    if (msg.Data.size() == sizeof generation)
        std::memcpy(&generation, msg.Data.data(), sizeof generation);
    if (!Link() || generation != linkGeneration_)
        return;
    const int code = static_cast<int>(msg.WParam);
    if (code == LINK_NO_REPLY && connecting_) {
        FreeTransports();
        connecting_ = 0;
        view_.SearchResult(false);
    }
    if (connected_) {
        CloseLink();
        view_.LinkBroken(true);
    }
}

void TMainLink::ReleaseTransport() {
    if (!link_)
        return;
    // Input read from here on is not the closing transport's.
    if (LinkIs(LLink::Kind::Usb))
        mainHid_.SetLink(nullptr);
    else if (LinkIs(LLink::Kind::Net))
        netSocket_.SetLink(nullptr);
    link_->Link().Close();
    link_.reset();
}

void TMainLink::FreeTransports() {
    // Without a transport nothing waits for a probe reply, and no unit is connected (one that answered
    // the probe but was never identified included).
    connecting_ = 0;
    connected_ = 0;
    const bool net = LinkIs(LLink::Kind::Net);
    ReleaseTransport();
    if (net)
        netSocket_.Socket.SetActive(false);
}

void TMainLink::CloseLink() {
    // A download or preset file cut off leaves the unit with part of it: the user is told so, once the
    // link is down, and the transfer's window never shows it finished.
    const char* incomplete = IncompleteCopyKey();
    const bool loaded = connected_ && FileLoadAnswered();
    FreeTransports();
    // A link that broke or was closed ends whatever transfer it carried; nothing resumes on the next
    // connection.
    ResetTransfers();
    if (view_.SearchFoundUnit())
        ShowLinkClosed();
    if (incomplete || loaded) {
        view_.CloseProgressWindow();
        view_.SetProgressStatus("");
    }
    if (incomplete)
        windows_.ShowInformation(windows_.GetLangText(incomplete));
}

void TMainLink::ShowLinkClosed() {
    windows_.RestoreProgramFolder();
    connected_ = 0;
    if (hidController_)
        hidController_->DeviceChange();
    view_.ShowOffline();
    online_ = 0;
    windows_.SetMainEnabled(true);
    StopLevelPoll();
    windows_.ResetLevelMeters();
}

void TMainLink::SetLinkTimeout(int ms) {
    if (LLink* link = Link())
        link->SetTimeout(static_cast<uint32_t>(ms));
}

void TMainLink::SetLinkRetryLimit(int n) {
    if (LLink* link = Link())
        link->SetRetryLimit(n);
}

void TMainLink::SetKeepAliveSuspended(bool on) {
    if (link_)
        link_->SetKeepAliveSuspended(on);
}

void TMainLink::SetForcedResend(int n) {
    if (LCommProc* com = ComLink())
        com->SetForcedResend(n);
}

void TMainLink::SetDeviceId(int id) {
    if (id < 1 || id > 254)
        return;
    deviceId_ = id;
    view_.ShowDeviceId(id);
    if (link_)
        link_->SetDeviceId(id);
}

bool TMainLink::IsFrameQueued(uint8_t code) const {
    if (!link_)
        return false;
    const std::deque<BSTM> queued = link_->QueuedFrames();
    return std::any_of(queued.begin(), queued.end(),
                       [code](const BSTM& f) { return f.size() > 5 && f[5] == code; });
}

bool TMainLink::IsLinkDrained() const {
    return link_ && !link_->IsAwaiting() && link_->QueuedFrames().empty();
}

void TMainLink::StopLevelPoll() {
    view_.StopLinkTimer(LinkTimer::LevelPoll);
}

void TMainLink::StartLevelPoll() {
    view_.StartLinkTimer(LinkTimer::LevelPoll);
}

UnitDownload& TMainLink::DownloadBuffers() {
    if (!downloadUnitInfo_)
        downloadUnitInfo_ = std::make_unique<UnitDownload>();
    return *downloadUnitInfo_;
}

void TMainLink::tmDisconnectTimer(kv::TObject*) {
    view_.StopLinkTimer(LinkTimer::Disconnect);
    if (!Link())
        return;
    CloseLink();
    view_.LinkBroken(false);
}

void TMainLink::tmLinkBrokenTimer(kv::TObject*) {
    view_.StopLinkTimer(LinkTimer::LinkBroken);
    if (!Link())
        return;
    CloseLink();
    view_.LinkBroken(true);
}

void TMainLink::tmComScanTimer(kv::TObject*) {
    view_.StopLinkTimer(LinkTimer::ComScan);
    if (!view_.SearchShown())
        return;
    // A unit with another device ID answered the candidate: it is not the one searched for. Once the
    // candidate was found (the dialog is only closing) the link is the user's and stays.
    if (!Link() || online_ || view_.SearchFoundUnit())
        return;
    FreeTransports();
    view_.SearchResult(false);
}

// ---- the USB device's handlers, handed to the view ----

std::string TMainLink::StatusText() const {
    return view_.StatusText();
}
void TMainLink::SetStatusText(const std::string& text) {
    view_.SetStatusText(text);
}
bool TMainLink::MainWindowVisible() const {
    return view_.MainWindowVisible();
}
void TMainLink::StartLinkBrokenTimer() {
    view_.StartLinkTimer(LinkTimer::LinkBroken);
}

// ---- network side ----

void TMainLink::ProbeNetworkAddress() {
    if (autoIp_ == 0)
        netSocket_.Socket.SetActive(true);
    else
        deviceIp_ = 0;
}

void TMainLink::ClientSocketConnecting() {
    view_.SetSearchStatus("Network Connecting");
}

void TMainLink::ClientSocketConnect() {
    view_.SetSearchStatus("Connecting IP:" + netSocket_.Socket.RemoteAddress());
}

void TMainLink::RetargetSocket(const std::string& address) {
    netSocket_.Socket.SetActive(false);
    netSocket_.Socket.Address = address;
    netSocket_.Socket.SetActive(true);
}
