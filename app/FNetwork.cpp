#include "app/FNetwork.h"

#include "app/LangTables.h"
#include "app/TimerComponent.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/StdBars.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdLists.h"
#include "platform/sys/Scheduler.h"
#include "platform/sys/Serial.h"

namespace kv {

namespace {
// Watchdogs per candidate: USB answers within a few resends, the network's connect may take a while,
// a serial port is given the longest.
constexpr int kUsbWatchdogMs = 6000;
constexpr int kNetWatchdogMs = 2000;
constexpr int kComWatchdogMs = 10000;
} // namespace

KV_REGISTER_CLASS(TfmNetwork, TForm, b) {
    using F = TfmNetwork;
    b.Method<TNotifyEvent>("FormCreate", &F::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &F::FormShow);
    b.Method<TNotifyEvent>("btnOKClick", &F::btnOKClick);
    b.Method<TNotifyEvent>("btnExitClick", &F::btnExitClick);
    b.Method<TNotifyEvent>("btnIdClick", &F::btnIdClick);
    b.Method<TNotifyEvent>("tmConnectTimer", &F::tmConnectTimer);
    b.Method<TNotifyEvent>("tmLinkBrokenTimer", &F::tmLinkBrokenTimer);
    b.Method<TNotifyEvent>("tmWatchDogTimer", &F::tmWatchDogTimer);
    b.Method<TNotifyEvent>("tmRunUsbConnectTimer", &F::tmRunUsbConnectTimer);
    b.Method<TNotifyEvent>("tmRunNetConnectTimer", &F::tmRunNetConnectTimer);
    b.Method<TNotifyEvent>("tmRunComConnectTimer", &F::tmRunComConnectTimer);
}

TfmNetwork::TfmNetwork(TComponent* owner) : TForm(owner) {
    ListPorts = [] { return SerialPortList("/"); };
}

TfmNetwork::~TfmNetwork() {
    Destroying();
}

void TfmNetwork::FormCreate(TObject*) {
    lblScan = FindAs<TLabel>(*this, "lblScan");
    lblDeviceID = FindAs<TLabel>(*this, "lblDeviceID");
    pbScan = FindAs<TProgressBar>(*this, "pbScan");
    cbCOM = FindAs<TComboBox>(*this, "cbCOM");
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
    btnExit = FindAs<TPkBmpButton>(*this, "btnExit");
    btnId = FindAs<TPkBmpButton>(*this, "btnId");
    tmConnect = FindAs<TTimer>(*this, "tmConnect");
    tmLinkBroken = FindAs<TTimer>(*this, "tmLinkBroken");
    tmWatchDog = FindAs<TTimer>(*this, "tmWatchDog");
    tmRunUsbConnect = FindAs<TTimer>(*this, "tmRunUsbConnect");
    tmRunNetConnect = FindAs<TTimer>(*this, "tmRunNetConnect");
    tmRunComConnect = FindAs<TTimer>(*this, "tmRunComConnect");
}

void TfmNetwork::FormShow(TObject*) {
    SetCaption(UiText("SID_CONNECT"));
    if (btnOK)
        btnOK->SetCaption(UiText("SID_START_SCAN"));
    if (btnExit)
        btnExit->SetCaption(UiText("SID_DEMO"));
    if (btnId)
        btnId->SetCaption(UiText("SID_SET"));
}

void TfmNetwork::SetButtonsEnabled(bool on) {
    for (TPkBmpButton* b : {btnOK, btnId, btnExit})
        if (b)
            b->SetEnabled(on);
}

void TfmNetwork::SetStatus(const std::string& text) {
    if (lblScan)
        lblScan->SetCaption(text);
}

std::string TfmNetwork::Status() const {
    return lblScan ? lblScan->Caption() : std::string();
}

void TfmNetwork::SetScanPosition(int p) {
    if (pbScan)
        pbScan->SetPosition(p);
}

void TfmNetwork::ShowPosition() {
    if (lblDeviceID)
        lblDeviceID->SetCaption(std::to_string(position) + "/" + std::to_string(Candidates()));
}

void TfmNetwork::ArmWatchdog(int ms) {
    if (!tmWatchDog)
        return;
    // Stopped first, so that the interval counts from this candidate whatever ran before.
    tmWatchDog->SetEnabled(false);
    tmWatchDog->SetInterval(ms);
    tmWatchDog->SetEnabled(true);
    watchdogDueMs = TScheduler::Or(nullptr).NowMs() + static_cast<uint64_t>(ms);
}

void TfmNetwork::StopSearch() {
    for (TTimer* t : {tmWatchDog, tmConnect, tmRunUsbConnect, tmRunNetConnect, tmRunComConnect})
        StopTimer(t);
}

void TfmNetwork::StartScan() {
    // The link controls were taken for this search: it owes them back unless it finds the unit.
    searchOpen = true;
    extraCount = 0;
    SetButtonsEnabled(false);
    BeginScan();
}

void TfmNetwork::BeginScan() {
    // A new search owns the dialog: nothing of an earlier one may move it on.
    StopSearch();
    StopTimer(tmLinkBroken);
    searchResult = 0;

    portPaths = ListPorts ? ListPorts() : std::vector<std::string>{};
    if (cbCOM) {
        cbCOM->Items()->Clear();
        for (const std::string& path : portPaths)
            cbCOM->Items()->Add(SerialPortShortName(path));
        if (!portPaths.empty())
            cbCOM->SetItemIndex(0);
    }

    TDialogContext* const c = Context();
    const bool usb = c && c->Connection().HasUsbDevice();
    const bool net = c && c->Connection().DeviceIp() != 0;
    extraCount = usb || net ? 1 : 0;
    const int n = Candidates();
    if (usb || net) {
        position = 1;
        ShowPosition();
        SetStatus(UiText(usb ? "SID_SCAN_USB" : "SID_SCAN_NET"));
        if (pbScan) {
            pbScan->SetMax(n);
            pbScan->SetPosition(1);
        }
        ArmWatchdog(usb ? kUsbWatchdogMs : kNetWatchdogMs);
        StartTimer(usb ? tmRunUsbConnect : tmRunNetConnect);
        return;
    }
    if (!portPaths.empty()) {
        position = 1;
        ShowPosition();
        if (pbScan) {
            pbScan->SetMax(n);
            pbScan->SetPosition(1);
        }
        TryPort(0);
        return;
    }
    position = 0;
    NoDevice();
    StartTimer(tmConnect);
}

void TfmNetwork::TryPort(int index) {
    const std::string& path = portPaths[static_cast<size_t>(index)];
    SetStatus(UiText("SID_SCAN") + SerialPortShortName(path) + " ......");
    if (auto* c = Context())
        c->Connection().SetComPortName(path);
    ArmWatchdog(kComWatchdogMs);
    StartTimer(tmRunComConnect);
}

void TfmNetwork::NoDevice() {
    if (pbScan)
        pbScan->SetPosition(pbScan->Max());
    SetStatus(UiText("SID_NO_DEVICE"));
    if (lblDeviceID)
        lblDeviceID->SetCaption("");
}

void TfmNetwork::OnScanResult(int found) {
    searchResult = found;
    if (found == 1) {
        // From here the link gives the controls back: at the end of the read-back, or as it closes.
        searchOpen = false;
        StopTimer(tmWatchDog);
    }
    StartTimer(tmConnect);
}

void TfmNetwork::OnLinkBroken() {
    searchResult = 0;
    StartTimer(tmLinkBroken);
    if (auto* c = Context())
        c->CloseProgressWindow();
}

void TfmNetwork::OnProbeAnswered(uint32_t identityTimeoutMs) {
    if (!tmWatchDog || !tmWatchDog->Enabled())
        return;
    // Only lengthened: a candidate whose own time covers that keeps it.
    const uint64_t wait = TConnection::ReaskWaitMs(identityTimeoutMs);
    if (TScheduler::Or(nullptr).NowMs() + wait > watchdogDueMs)
        ArmWatchdog(static_cast<int>(wait));
}

void TfmNetwork::tmConnectTimer(TObject*) {
    StopTimer(tmConnect);
    if (searchResult == 1) {
        StopTimer(tmWatchDog);
        CloseDialog();
        return;
    }
    if (auto* c = Context())
        c->Connection().CloseLink();
    if (position >= Candidates()) {
        // Exhausted: nothing is left to time.
        StopTimer(tmWatchDog);
        SetButtonsEnabled(true);
        NoDevice();
        return;
    }
    ++position;
    if (pbScan)
        pbScan->SetPosition(position);
    ShowPosition();
    TryPort(position - extraCount - 1);
}

void TfmNetwork::tmLinkBrokenTimer(TObject*) {
    StopTimer(tmLinkBroken);
    SetButtonsEnabled(true);
    SetStatus(UiText("SID_LINK_BROKEN"));
    if (lblDeviceID)
        lblDeviceID->SetCaption("");
}

void TfmNetwork::tmWatchDogTimer(TObject*) {
    // One expiry per candidate: the next candidate arms its own.
    StopTimer(tmWatchDog);
    StartTimer(tmConnect);
}

void TfmNetwork::tmRunUsbConnectTimer(TObject*) {
    StopTimer(tmRunUsbConnect);
    if (auto* c = Context())
        c->Connection().Connect(ConnectKind::Usb);
}

void TfmNetwork::tmRunNetConnectTimer(TObject*) {
    StopTimer(tmRunNetConnect);
    if (auto* c = Context())
        c->Connection().Connect(ConnectKind::Net);
}

void TfmNetwork::tmRunComConnectTimer(TObject*) {
    StopTimer(tmRunComConnect);
    if (auto* c = Context())
        c->Connection().Connect(ConnectKind::Com);
}

void TfmNetwork::btnOKClick(TObject*) {
    if (auto* c = Context())
        c->Connection().ProbeNetworkAddress();
    StartScan();
}

void TfmNetwork::btnExitClick(TObject*) {
    LeaveOffline();
    CloseDialog();
}

void TfmNetwork::btnIdClick(TObject*) {
    if (auto* c = Context())
        c->OpenNetworkSetup();
}

void TfmNetwork::CloseDialog() {
    // Hidden at once: its modal loop may end only after a window opened above it has closed.
    if (Modal())
        SetModalResult(mrCancel);
    Hide();
}

void TfmNetwork::ShowDialog() {
    // Still in its loop, closing (asked to, or its close already answered and the loop not yet
    // returned, a progress window's whole loop run meanwhile): it stays open in that loop instead.
    if (ReopenModal())
        return;
    if (!Visible())
        ShowModal();
}

void TfmNetwork::DoHide() {
    TForm::DoHide();
    // Whatever closed the window (the window manager's close box, Alt+F4), it leaves as Demo does.
    LeaveOffline();
    if (searchResult != 1)
        if (auto* c = Context())
            c->SearchEndedWithoutUnit();
}

void TfmNetwork::LeaveOffline() {
    if (!searchOpen)
        return;
    searchOpen = false;
    // Left before a unit was found: the search ends here, and an attempt the unit has not yet
    // identified is given up, so nothing takes the editor online behind the user's back; the link
    // button and the Connect item come back, so that a unit can be searched for again.
    StopSearch();
    if (auto* c = Context()) {
        TConnection& link = c->Connection();
        if (link.HasTransport() && !link.IsOnline())
            link.CloseLink();
        c->EnableLinkControls();
    }
}

} // namespace kv
