// Connecting to one candidate of the connection search and the handshake that follows: the probe, the
// identity check, going online and the lock-status request; the link button.

#include "app/link/MainLink.h"

#include "app/link/LinkTimeouts.h"
#include "platform/sys/Serial.h"

#include <cstring>

namespace {

// A transport whose link events carry its generation, so that the link side can tell an event of a
// transport freed since from one of the transport open now.
template <class P> class LGenLink : public P {
public:
    LGenLink(LinkOwner* owner, TScheduler* scheduler, uint32_t generation)
        : P(owner, scheduler), generation_(generation) {}
    ~LGenLink() override { this->Close(); }

    void Notify(int code, intptr_t parameter) override {
        TMessage msg;
        msg.Msg = WM_LINK_EVENT;
        msg.WParam = static_cast<uintptr_t>(code);
        msg.LParam = parameter;
        msg.Data.resize(sizeof generation_);
        std::memcpy(msg.Data.data(), &generation_, sizeof generation_);
        TMessageBridge::Post(this->owner_, std::move(msg), this);
    }

private:
    const uint32_t generation_;
};

constexpr char kUnitModel[] = "Tirnel";
constexpr char kUnitModelVersion[] = "Tirnel V010";

} // namespace

template <class P> P* TMainLink::NewTransport() {
    ReleaseTransport();
    ++linkGeneration_;
    auto made = std::make_unique<LGenLink<P>>(this, scheduler_, linkGeneration_);
    P* transport = made.get();
    link_ = std::move(made);
    return transport;
}

// Every attempt starts without a transfer of an earlier connection: a half-done transfer or an offline
// recall never resumes on the unit now answering.
void TMainLink::ResetTransfers() {
    // A read-back that ended just before the link went away still shows what it read.
    ShowReadBackDone();
    StopTransferWatchdog();
    transferState_ = tsIdle;
    postOpenState_ = 0;
    uploadPreset_ = 0;
    downloadRecord_ = 0;
    lockPromptShown_ = 0;
    timeoutBeforeLockRequest_ = 0;
    resendsBeforeLockRequest_ = 0;
    storePreset_ = 0;
}

void TMainLink::ConnectCom() {
    connected_ = 0;
    ResetTransfers();
    LCommProc* com = NewTransport<LCommProc>();
    // The port is the path the search listed; nothing is read from its name.
    if (com->Open(comPortName_, 115200, 8, NOPARITY, ONESTOPBIT)) {
        com->SetTimeout(kSerialProbe.timeoutMs);
        com->SetRetryLimit(kSerialProbe.resends);
        connecting_ = 1;
        SendCommand(CM_MCS_CMD(Id(), MCS_PROBE), true);
        return;
    }
    ReleaseTransport();
    view_.LinkBroken(false);
}

void TMainLink::ConnectUsb() {
    connected_ = 0;
    ResetTransfers();
    LUsbProc* usb = NewTransport<LUsbProc>();
    mainHid_.SetLink(usb);
    if (usb->Open()) {
        usb->SetTimeout(kUsbProbe.timeoutMs);
        usb->SetRetryLimit(kUsbProbe.resends);
        connecting_ = 1;
        SendCommand(CM_MCS_CMD(Id(), MCS_PROBE), true);
        return;
    }
    ReleaseTransport();
    view_.SearchResult(false);
}

void TMainLink::ConnectNet() {
    connected_ = 0;
    ResetTransfers();
    LNetProc* net = NewTransport<LNetProc>();
    netSocket_.SetLink(net);
    // An address the socket refuses outright (outside loopback under KORVANE_LOOPBACK_ONLY) is no
    // candidate: the search moves on at once instead of waiting for the watchdog.
    const bool allowed = TClientSocket::AddressAllowed(netSocket_.Socket.Address);
    if (allowed && net->Open()) {
        net->SetTimeout(kNetProbe.timeoutMs);
        net->SetRetryLimit(kNetProbe.resends);
        connecting_ = 1;
        SendCommand(CM_MCS_CMD(Id(), MCS_PROBE), true);
        return;
    }
    ReleaseTransport();
    view_.SearchResult(false);
}

bool TMainLink::OnProbeReply(const LCmd&) {
    // Only the attempt that sent the probe waits for its answer.
    if (!connecting_)
        return true;
    connecting_ = 0;
    connected_ = 1;
    SendCommand(CM_MCS_CMD(Id(), MCS_IDENTITY), true);
    SetKeepAliveSuspended(false);
    SetLinkRetryLimit(kIdentityResends);
    const int identityMs = LinkIs(LLink::Kind::Net) ? kNetIdentityTimeoutMs : kIdentityTimeoutMs;
    SetLinkTimeout(identityMs);
    view_.SearchProbeAnswered(static_cast<uint32_t>(identityMs));
    return true;
}

bool TMainLink::OnIdentityReply(const LCmd& reply) {
    if (!connected_ || online_)
        return true;
    // Answered: the network's shorter wait for it ends here (a refused unit's release goes with the
    // identity's own).
    SetLinkTimeout(kIdentityTimeoutMs);
    view_.SearchResult(true);
    std::string text;
    for (uint8_t b : reply.Payload())
        if (b != 0)
            text += static_cast<char>(b);
    std::string refusal;
    if (!text.starts_with(kUnitModel))
        refusal = windows_.GetLangText("SID_INFO_ERROR_UNIT");
    else if (!text.starts_with(kUnitModelVersion))
        refusal = windows_.GetLangText("SID_INFO_ERROR_VERSION");

    if (!refusal.empty()) {
        SendCommand(CM_MCS_CMD(255, MCS_RELEASE), true);
        SetKeepAliveSuspended(true);
        view_.CloseSearch();
        connected_ = 0;
        // Inside the frame handler: the transport's worker waits until the message is closed.
        windows_.ShowInformation(refusal);
        view_.StartLinkTimer(LinkTimer::Disconnect);
        return true;
    }

    view_.ShowOnline(LinkIs(LLink::Kind::Serial) ? SerialPortShortName(comPortName_)
                     : LinkIs(LLink::Kind::Usb)  ? "USB"
                                                 : "NET");
    online_ = 1;
    SetLinkTimeout(OnlineTimeoutMs());
    // The read-back starts here; the watchdog sees that it keeps moving.
    KickTransferWatchdog();
    SendCommand(CM_MCS_CMD(Id(), MCS_LOCK_STATUS), true);
    return true;
}

int TMainLink::OnlineTimeoutMs() const {
    return LinkIs(LLink::Kind::Usb) ? kOnlineTimeoutUsbMs : kOnlineTimeoutSerialNetMs;
}

void TMainLink::pkbMenuLinkClick(kv::TObject*) {
    view_.ShowLinkBusy();
    if (online_) {
        view_.ShowConnectCaption(false);
        view_.StartLinkTimer(LinkTimer::Disconnect);
        return;
    }
    if (!view_.BeginSearch())
        return;
    view_.ShowConnectCaption(true);
    view_.ShowSearch();
}
