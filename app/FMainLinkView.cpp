// The main window as the link's view: the window side of every link step (the layout's timers, the
// progress bar, the connection search, the captions of the link's state, the levels, the lock dialogs,
// the frame log); the link's handlers published under the layout's names; the link's state the window
// asks for (online, current preset); and the window's own handlers around the link (the link button,
// the start-up search, the preset lists, closing the progress window, the factory default). The
// messages and the modal progress window that the model and the link open are the window host's, in
// FMainText.cpp.

#include "app/FMain.h"

#include "app/FFactory.h"
#include "app/FHidData.h"
#include "app/FLockPassWord.h"
#include "app/FLockSetup.h"
#include "app/FNetwork.h"
#include "app/FProcess.h"
#include "app/FRecallPreset.h"
#include "app/FStorePreset.h"
#include "app/TimerComponent.h"
#include "app/link/MainLink.h"
#include "link/Product.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "styled/StProgressBar.h"

using namespace kv;

namespace {

// Maps each link timer to the name of its timer component in the layout. The level poll is the one
// whose component name ("tmInLevelDet") does not follow its enumerator. A value outside the switch
// yields an empty name, which finds no timer.
const char* TimerName(LinkTimer timer) {
    switch (timer) {
    case LinkTimer::Disconnect:
        return "tmDisconnect";
    case LinkTimer::LinkBroken:
        return "tmLinkBroken";
    case LinkTimer::ComScan:
        return "tmComScan";
    case LinkTimer::LockPrompt:
        return "tmLockPrompt";
    case LinkTimer::ProcessShow:
        return "tmProcessShow";
    case LinkTimer::LevelPoll:
        return "tmInLevelDet";
    case LinkTimer::Upload:
        return "tmUpload";
    }
    return "";
}

// Looks up every control by name on each call instead of keeping pointers to them. A control freed
// while the window lives is then simply not found, and each method skips its step for a missing
// control or dialog.
class TfmMainLinkView final : public TMainLinkView {
public:
    // Holds a reference to the window's dialog set, not a copy. CreateLink makes this view before
    // any dialogs are handed over, so every slot reads null until TakeDialogs fills them, and each
    // method checks its slot.
    explicit TfmMainLinkView(TfmMain& w) : w_(w), dialogs(w.Dialogs()) {}

    std::string StatusText() const override {
        auto* c = w_.Find<TControl>("lbStatus");
        return c ? c->Caption() : std::string();
    }
    void SetStatusText(const std::string& text) override { w_.SetCaptionOf("lbStatus", text); }
    bool MainWindowVisible() const override { return w_.Visible(); }
    THidDeviceController* HidController() override { return w_.Find<THidDeviceController>("HidCtl"); }

    // Finds the timer by name on every start and stop, so a timer missing from the layout is
    // looked up again each time.
    void StartLinkTimer(LinkTimer timer) override { StartTimer(Timer(timer)); }
    void StopLinkTimer(LinkTimer timer) override { StopTimer(Timer(timer)); }
    // A timer missing from the layout reads as stopped, so the link treats it like one that is not
    // running.
    bool LinkTimerRunning(LinkTimer timer) const override {
        auto* t = Timer(timer);
        return t && t->Enabled();
    }

    void SetProgressStatus(const std::string& text) override {
        if (dialogs.process)
            dialogs.process->SetStatus(text);
    }
    // A new range always starts the bar empty. For example, max 100 with the bar at 40 leaves it
    // at 0/100.
    void SetProgressRange(int max) override {
        if (auto* bar = Bar()) {
            bar->SetMax(max);
            bar->SetPosition(0);
        }
    }
    void SetProgressPosition(int position) override {
        if (auto* bar = Bar())
            bar->SetPosition(position);
    }
    // Without a progress window both of these read 0, so callers see 0 of 0 rather than an error.
    int ProgressPosition() const override { return Bar() ? Bar()->Position() : 0; }
    int ProgressMax() const override { return Bar() ? Bar()->Max() : 0; }
    void CloseProgressWindow() override { w_.CloseProgressWindow(); }

    void SearchResult(bool found) override {
        if (dialogs.network)
            dialogs.network->OnScanResult(found ? 1 : 0);
    }
    void SearchProbeAnswered(uint32_t identityTimeoutMs) override {
        if (dialogs.network)
            dialogs.network->OnProbeAnswered(identityTimeoutMs);
    }
    // A unit counts as found only when the dialog's result is 1, the value SearchResult(true)
    // passes to OnScanResult.
    bool SearchFoundUnit() const override { return dialogs.network && dialogs.network->SearchResult() == 1; }
    bool SearchShown() const override { return dialogs.network && dialogs.network->Visible(); }
    void SetSearchStatus(const std::string& text) override {
        if (dialogs.network)
            dialogs.network->SetStatus(text);
    }
    void CloseSearch() override {
        if (dialogs.network)
            dialogs.network->CloseDialog();
    }
    // When reopening, the scan position goes back to 0 before the dialog hears of the broken link,
    // and the dialog is shown again only after that. Without reopen, the dialog is told but not
    // shown.
    void LinkBroken(bool reopen) override {
        if (!dialogs.network)
            return;
        if (reopen)
            dialogs.network->SetScanPosition(0);
        dialogs.network->OnLinkBroken();
        if (reopen)
            dialogs.network->ShowDialog();
    }
    // Starts the search by running the dialog's OK handler with no sender. False tells the link
    // there is no dialog to search with.
    bool BeginSearch() override {
        if (!dialogs.network)
            return false;
        dialogs.network->btnOKClick(nullptr);
        return true;
    }
    void ShowSearch() override {
        if (dialogs.network)
            dialogs.network->ShowDialog();
    }

    // The button is set down only after its caption and the menu caption change. The menu item now
    // offers SID_DISCONNECT, and the interface label shows interfaceName.
    void ShowOnline(const std::string& interfaceName) override {
        auto* link = LinkButton();
        if (link)
            link->SetCaption(w_.GetLangText("SID_ONLINE"));
        if (auto* item = ConnectItem())
            item->SetCaption(w_.GetLangText("SID_DISCONNECT"));
        w_.SetCaptionOf("lbConInterface", interfaceName);
        if (link)
            link->SetDown(true);
    }
    // Turns the Connect item back into SID_CONNECT and puts the window title back to program title
    // and version. It clears the interface label and leaves the link button enabled and up.
    void ShowOffline() override {
        w_.SetCaptionOf("Connect", w_.GetLangText("SID_CONNECT"));
        auto* link = LinkButton();
        if (link)
            link->SetCaption(w_.GetLangText("SID_OFFLINE"));
        w_.SetCaption(std::string(PROGRAM_TITLE) + " " + PROGRAM_VERSION);
        w_.SetCaptionOf("lbConInterface", "");
        if (link) {
            link->SetEnabled(true);
            link->SetDown(false);
        }
        if (auto* item = ConnectItem())
            item->SetEnabled(true);
    }
    // While the link is busy, the button and the menu item are both disabled, so neither can start
    // a second connect or disconnect.
    void ShowLinkBusy() override {
        if (auto* link = LinkButton()) {
            link->SetEnabled(false);
            link->SetDown(false);
        }
        if (auto* item = ConnectItem())
            item->SetEnabled(false);
    }
    void ShowConnectCaption(bool disconnect) override {
        if (auto* item = ConnectItem())
            item->SetCaption(w_.GetLangText(disconnect ? "SID_DISCONNECT" : "SID_CONNECT"));
    }
    // Hides the graphic EQ's pending band and refreshes every panel before the controls are
    // enabled again. Setting the button up and then down leaves it down, whatever state it was in
    // before.
    void ShowReadBackDone() override {
        w_.HidePendingGeqBand();
        w_.RefreshAllPanels();
        auto* link = LinkButton();
        if (link)
            link->SetEnabled(true);
        if (auto* item = ConnectItem())
            item->SetEnabled(true);
        if (link) {
            link->SetDown(false);
            link->SetDown(true);
        }
    }
    // For example, id 3 shows "ID : 3".
    void ShowDeviceId(int id) override { w_.SetCaptionOf("lbShowIdNumber", "ID : " + std::to_string(id)); }
    void ShowPreset(const std::string& number, const std::string& name) override {
        w_.SetCaptionOf("lbPstNum", number);
        w_.SetCaptionOf("lbPstName", name);
    }
    // SetFocus is skipped whenever the window reports it cannot take focus.
    void FocusMain() override {
        if (w_.CanFocus())
            w_.SetFocus();
    }

    void ShowLevels(const BSTM& payload) override { w_.OnLevelsReply(payload); }
    // An acknowledgement reaches the lock-setup dialog only while that dialog is waiting for one.
    // Any other acknowledgement is dropped.
    void LockAcknowledged() override {
        if (dialogs.lockSetup && dialogs.lockSetup->Waiting())
            dialogs.lockSetup->OnAck();
    }
    void PasswordVerdict(uint8_t verdict) override {
        if (dialogs.lockPassWord)
            dialogs.lockPassWord->SetReplyState(verdict);
    }
    void ShowLockPrompt() override {
        if (dialogs.lockPassWord)
            dialogs.lockPassWord->ServeLink();
    }
    void DismissLockPrompt() override {
        if (dialogs.lockPassWord)
            dialogs.lockPassWord->Dismiss();
    }
    void FrameLogLine(const std::string& line) override {
        if (dialogs.hidData)
            dialogs.hidData->AddLine(line);
    }

private:
    // Each helper looks up its control again on every call, returning null when it is missing or
    // of another class.
    kv::TTimer* Timer(LinkTimer timer) const { return w_.Find<kv::TTimer>(TimerName(timer)); }
    TStProgressBar* Bar() const { return dialogs.process ? dialogs.process->ProgressBar : nullptr; }
    TPkBmpButton* LinkButton() const { return w_.Find<TPkBmpButton>("pkbMenuLink"); }
    TMenuItem* ConnectItem() const { return w_.Find<TMenuItem>("Connect"); }

    TfmMain& w_;
    const TMainDialogs& dialogs; // the window's, handed to it after the link is made
};

// Gives Forward the object to call on, so each handler published through it runs on the window's
// TMainLink instead of on the window.
TMainLink* LinkOf(TfmMain& w) {
    return &w.MainLink();
}

} // namespace

// The view must exist first because the link is built on a reference to it. The window goes in as
// the link's window host.
void TfmMain::CreateLink() {
    linkView = std::make_unique<TfmMainLinkView>(*this);
    mainLink = std::make_unique<TMainLink>(*linkView, *this, TScheduler::Default());
}

// Most names forward straight to the link. The start-connect timer, Connect, the preset lists and
// the factory default stay on the window, because they open its dialogs or press its button.
void TfmMain::PublishLink(TClassBuilder<TfmMain>& b) {
    b.Forward<TNotifyEvent>("tmDisconnectTimer", LinkOf, &TMainLink::tmDisconnectTimer);
    b.Forward<TNotifyEvent>("tmLinkBrokenTimer", LinkOf, &TMainLink::tmLinkBrokenTimer);
    b.Forward<TNotifyEvent>("tmComScanTimer", LinkOf, &TMainLink::tmComScanTimer);
    b.Method<TNotifyEvent>("tmStartConnectTimer", &TfmMain::tmStartConnectTimer);
    b.Forward<TNotifyEvent>("tmLockPromptTimer", LinkOf, &TMainLink::tmLockPromptTimer);
    b.Forward<TNotifyEvent>("pkbMenuLinkClick", LinkOf, &TMainLink::pkbMenuLinkClick);
    b.Method<TNotifyEvent>("ConnectedClick", &TfmMain::ConnectedClick);
    b.Method<TNotifyEvent>("bStoreClick", &TfmMain::bStoreClick);
    b.Method<TNotifyEvent>("bRecallClick", &TfmMain::bRecallClick);
    b.Method<TNotifyEvent>("FactoryDefaultClick", &TfmMain::FactoryDefaultClick);
    b.Forward<TNotifyEvent>("OpenClick", LinkOf, &TMainLink::OpenClick);
    b.Forward<TNotifyEvent>("SaveClick", LinkOf, &TMainLink::SaveClick);
    b.Forward<TNotifyEvent>("UploadClick", LinkOf, &TMainLink::UploadClick);
    b.Forward<TNotifyEvent>("DownloadClick", LinkOf, &TMainLink::DownloadClick);
    b.Forward<TNotifyEvent>("tmUploadTimer", LinkOf, &TMainLink::tmUploadTimer);
}

bool TfmMain::IsOnline() const {
    return mainLink->IsOnline();
}
int TfmMain::CurrentPreset() const {
    return mainLink->CurrentPreset();
}

// When the link button exists, this clicks it, so a menu Connect takes the same path as a press of
// the button. Without the button, it calls the link's handler directly.
void TfmMain::ConnectedClick(TObject*) {
    if (auto* link = Find<TPkBmpButton>("pkbMenuLink"))
        link->Click();
    else
        mainLink->pkbMenuLinkClick(nullptr);
}

// Disables its timer before connecting, so the start-up connect runs only once.
void TfmMain::tmStartConnectTimer(TObject*) {
    if (auto* t = Find<kv::TTimer>("tmStartConnect"))
        t->SetEnabled(false);
    ConnectedClick(nullptr);
}

// Both lists work offline too: the names the editor knows can be looked at and edited any time.
void TfmMain::bStoreClick(TObject*) {
    // A list that is already visible is not opened a second time.
    if (dialogs.storePreset && !dialogs.storePreset->Visible())
        dialogs.storePreset->ShowModal();
}

void TfmMain::bRecallClick(TObject*) {
    if (dialogs.recallPreset && !dialogs.recallPreset->Visible())
        dialogs.recallPreset->ShowModal();
}

// Ends the transfer first. Close runs only for a modal window, and Hide covers a window shown
// modeless.
void TfmMain::CloseProgressWindow() {
    // A showing still due would otherwise open a window that nothing closes any more.
    StopTimer(Find<kv::TTimer>("tmProcessShow"));
    if (!dialogs.process)
        return;
    dialogs.process->EndTransfer();
    if (dialogs.process->Modal())
        dialogs.process->Close();
    dialogs.process->Hide();
}

void TfmMain::SetRecallPresetName(int row, const std::string& name) {
    if (dialogs.recallPreset)
        dialogs.recallPreset->SetPresetName(row, name);
}

void TfmMain::SetStorePresetName(int row, const std::string& name) {
    if (dialogs.storePreset)
        dialogs.storePreset->SetPresetName(row, name);
}

// When not connected, shows SID_INFO_CON_FIRST and opens no dialog. A factory dialog that is
// already visible is not opened again.
void TfmMain::FactoryDefaultClick(TObject*) {
    if (!mainLink->IsConnected()) {
        ShowInformation(GetLangText("SID_INFO_CON_FIRST"));
        return;
    }
    if (dialogs.factory && !dialogs.factory->Visible())
        dialogs.factory->ShowModal();
}
