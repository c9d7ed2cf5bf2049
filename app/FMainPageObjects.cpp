// The window's side of its channel-editor page objects and of its dialogs: the contexts they live in,
// their creation and binding, the controls and dialogs they forget, and the host calls that reach them.

#include "app/FMain.h"

#include "app/FAbout.h"
#include "app/FChNameList.h"
#include "app/FChannelName.h"
#include "app/FCopy.h"
#include "app/FExit.h"
#include "app/FFactory.h"
#include "app/FHidData.h"
#include "app/FInformation.h"
#include "app/FLinkSel.h"
#include "app/FLockPassWord.h"
#include "app/FLockSetup.h"
#include "app/FMemo.h"
#include "app/FNetwork.h"
#include "app/FNetworkSetup.h"
#include "app/FPeqRst.h"
#include "app/FProcess.h"
#include "app/FRecallPreset.h"
#include "app/FRs232CodeDocEnglish.h"
#include "app/FStoreName.h"
#include "app/FStorePreset.h"
#include "app/FTest.h"
#include "app/TimerComponent.h"
#include "app/link/MainLink.h"
#include "app/pages/GeqPage.h"
#include "app/pages/LinkingPage.h"
#include "app/pages/MetersPage.h"
#include "app/pages/OverlaysPage.h"
#include "app/pages/PeqPage.h"
#include "app/pages/RefreshPage.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

using namespace kv;

namespace {

// The pages' view of this window: its controls, the model, the link's send path, its state and the
// dialogs, whose headers only this side includes.
class TMainPageContext final : public TPageContext {
public:
    // Pages reach the window only through this object: every control, model, link and dialog call
    // forwards to the window it was built with.
    explicit TMainPageContext(TfmMain& window) : w(window), dialogs(window.Dialogs()) {}

    TComponent* FindControl(const std::string& name) const override { return w.FindComponent(name); }
    LUnitControl* Model() const override { return w.UnitControl(); }
    LSendHost& SendHost() const override { return w.MainLink(); }
    bool IsUpdatingView() const override { return w.IsUpdatingView(); }
    void SetUpdatingView(bool on) override { w.SetUpdatingView(on); }

    // A component that is not a kv::TTimer is ignored rather than failing.
    void EnableTimer(TComponent* timer, bool on) override {
        if (auto* t = dynamic_cast<kv::TTimer*>(timer))
            t->SetEnabled(on);
    }
    void RestartTimer(TComponent* timer) override { StartTimer(dynamic_cast<kv::TTimer*>(timer)); }

    // Each case opens its dialog only if that dialog exists. Only EqReset uses target, as the
    // channel it resets.
    void OpenDialog(PageDialog dialog, int target) override {
        switch (dialog) {
        case PageDialog::Copy:
            if (dialogs.copy)
                dialogs.copy->ShowModal();
            break;
        case PageDialog::LinkSelection:
            if (dialogs.linkSel)
                dialogs.linkSel->ShowModal();
            break;
        case PageDialog::EqReset:
            if (dialogs.peqRst) {
                dialogs.peqRst->SetChannel(target);
                dialogs.peqRst->ShowModal();
            }
            break;
        case PageDialog::TestSignal: // its menu item opens it; a page only shows the model on it
            break;
        }
    }

    // For LinkSelection, the links are loaded from the model before the overlay buttons and
    // captions are redrawn from them. For TestSignal, nothing happens without a model, since both
    // work mode and sine index come from it.
    void ShowModelOn(PageDialog dialog) override {
        if (dialog == PageDialog::LinkSelection && dialogs.linkSel) {
            dialogs.linkSel->ShowModelLinks();
            dialogs.linkSel->UpdateOverlayButtons();
            dialogs.linkSel->UpdateLinkCaptions();
        } else if (dialog == PageDialog::TestSignal && dialogs.test && w.UnitControl()) {
            dialogs.test->ShowWorkMode(w.UnitControl()->GetWorkMode(), w.UnitControl()->GetSineIndex());
        }
    }

    TPages& Pages() const override { return w.Pages(); }
    std::string LangText(const std::string& key) const override { return w.GetLangText(key); }
    int CurrentPage() const override { return w.CurrentPage(); }
    int ExtraHeight() const override { return w.ExtraHeight(); }
    int CurrentPreset() const override { return w.CurrentPreset(); }
    void RefreshAllPanels() override { w.RefreshAllPanels(); }

private:
    TfmMain& w;
    const TMainDialogs& dialogs;
};

// The link's connection face for the dialogs.
class TMainConnection final : public TConnection {
public:
    // Every call forwards to the window's MainLink(), so the dialogs never hold the link itself.
    explicit TMainConnection(TfmMain& window) : w(window) {}

    // Each kind picks one transport. Any kind outside the three cases does nothing.
    void Connect(ConnectKind kind) override {
        switch (kind) {
        case ConnectKind::Usb:
            w.MainLink().ConnectUsb();
            break;
        case ConnectKind::Net:
            w.MainLink().ConnectNet();
            break;
        case ConnectKind::Com:
            w.MainLink().ConnectCom();
            break;
        }
    }
    void ProbeNetworkAddress() override { w.MainLink().ProbeNetworkAddress(); }
    void CloseLink() override { w.MainLink().CloseLink(); }
    bool IsOnline() const override { return w.MainLink().IsOnline(); }
    bool HasTransport() const override { return w.MainLink().Link() != nullptr; }
    // Without a transport this reads 0 rather than asking the link for its generation.
    uint32_t OpenLinkId() const override { return HasTransport() ? w.MainLink().LinkGeneration() : 0; }
    bool HasUsbDevice() override { return w.MainLink().HidDevice() != nullptr; }
    bool IsFrameQueued(uint8_t code) const override { return w.MainLink().IsFrameQueued(code); }
    bool IsLinkDrained() const override { return w.MainLink().IsLinkDrained(); }
    uint32_t SendPanelLockRequest(const LCmd& cmd) override { return w.MainLink().SendPanelLockRequest(cmd); }
    bool UnitAsksForPassword() const override { return w.MainLink().UnitAsksForPassword(); }
    void SetDeviceId(int id) override { w.MainLink().SetDeviceId(id); }
    uint32_t DeviceIp() const override { return w.MainLink().DeviceIp(); }
    void SetDeviceIp(uint32_t ip) override { w.MainLink().SetDeviceIp(ip); }
    void RetargetSocket(const std::string& address) override { w.MainLink().RetargetSocket(address); }
    void SetAutoIp(bool on) override { w.MainLink().SetAutoIp(on); }
    void SetComPortName(const std::string& path) override { w.MainLink().SetComPortName(path); }
    bool StorePresetToDevice(int n, const std::string& name14) override {
        return w.MainLink().StorePresetToDevice(n, name14);
    }
    void RecallPresetFromDevice(int n) override { w.MainLink().RecallPresetFromDevice(n); }
    void SendFactoryReset() override { w.MainLink().SendFactoryReset(); }
    // A plain field on the link, set directly with no call.
    void SetFrameLogShown(bool on) override { w.MainLink().FrameLogShown = on; }

private:
    TfmMain& w;
};

// The dialogs' view of this window: the link's send path and connection face, the few page calls they
// make and the window's own values.
class TMainDialogContext final : public TDialogContext {
public:
    // The connection face is built from the same window, so both talk to one link.
    explicit TMainDialogContext(TfmMain& window) : w(window), connection(window) {}

    LSendHost& SendHost() const override { return w.MainLink(); }
    // connection is mutable, which lets this const getter hand out a non-const reference.
    TConnection& Connection() const override { return connection; }
    bool IsUpdatingView() const override { return w.IsUpdatingView(); }

    int ChannelLinkMask(int channel) const override { return w.GetChannelLinkMask(channel); }
    // The mask is read from the window but written through the linking page, which owns the
    // change.
    void SetChannelLinkMask(int channel, int mask) override { w.Linking().SetChannelLinkMask(channel, mask); }
    void ShowLinkCaption(int master, int channel) override { w.Linking().ShowLinkCaption(master, channel); }
    void SetOverlayButtonsVisible(int channel, bool visible) override {
        w.Linking().SetOverlayButtonsVisible(channel, visible);
    }
    void CopyChannelSettings(int source, int destination, bool full) override {
        w.Linking().CopyChannelSettings(source, destination, full);
    }
    void ResyncAfterLink() override { w.Linking().ResyncAfterLink(); }
    // The click runs the gain button's own handler. SetDown(true) then leaves it drawn as pressed.
    void ShowGainPage() override {
        if (auto* gain = w.Find<TPkBmpButton>("pkbMenuGain")) {
            gain->Click();
            gain->SetDown(true);
        }
    }
    void SendAllPeqBands(int channel) override { w.Peq().SendAllPeqBands(channel); }
    void SendAllGeqBands(int code) override { w.Geq().SendAllGeqBands(code); }

    std::string LangText(const std::string& key) const override { return w.GetLangText(key); }
    std::array<uint8_t, 8> ChannelNameOf(int channel) const override { return w.ChannelNameOf(channel); }
    void ApplyChannelName(int channel, const uint8_t* name) override { w.ApplyChannelName(channel, name); }
    // The answer is stored first. Only a yes then closes the window; a no leaves it open.
    void AnswerExit(bool yes) override {
        w.SetExitConfirmed(yes);
        if (yes)
            w.Close();
    }
    void CloseProgressWindow() override { w.CloseProgressWindow(); }
    void ShowInformation(const std::string& text) override { w.ShowInformation(text); }
    // Re-enables both the link button and the Connect menu item; either one may be missing from
    // the layout.
    void EnableLinkControls() override {
        if (auto* link = w.Find<TPkBmpButton>("pkbMenuLink"))
            link->SetEnabled(true);
        if (auto* item = w.Find<TMenuItem>("Connect"))
            item->SetEnabled(true);
    }
    void SearchEndedWithoutUnit() override {
        if (auto* prompt = w.Dialogs().lockPassWord)
            prompt->SearchEndedWithoutUnit();
    }
    // Goes through the menu item's Click rather than the dialog, so the same handler runs as for a
    // user's choice.
    void OpenNetworkSetup() override {
        if (auto* item = w.Find<TMenuItem>("NetworkSetup"))
            item->Click();
    }
    void ShowDeviceAddress(const std::string& address) override {
        if (auto* label = w.Find<TLabel>("lbShowIp"))
            label->SetCaption("IP : " + address);
    }

private:
    TfmMain& w;
    mutable TMainConnection connection;
};

} // namespace

// Before the layout binds its handlers: the forwards reach the pages from the first event on. The link
// exists already: the pages send through it.
void TfmMain::CreatePages() {
    // The page context is made before TPages, which is given it by reference. The dialog context
    // comes after.
    pageContext = std::make_unique<TMainPageContext>(*this);
    pages = std::make_unique<TPages>(*pageContext);
    dialogContext = std::make_unique<TMainDialogContext>(*this);
}

// The set is copied, then each present dialog is asked to notify this window when it is freed, so
// Notification can clear its slot.
void TfmMain::TakeDialogs(const TMainDialogs& made) {
    dialogs = made;
    dialogs.ForEach([this](auto*& dialog) {
        if (dialog)
            dialog->FreeNotification(this);
    });
}

// Dialogs that outlive the window keep no context that points into it.
void TfmMain::ReleaseDialogs() {
    // Every slot ends null, even an empty one. Present dialogs also lose their context and their
    // free notification first.
    dialogs.ForEach([this](auto*& dialog) {
        if (dialog) {
            dialog->SetContext(nullptr);
            dialog->RemoveFreeNotification(this);
        }
        dialog = nullptr;
    });
}

// The base class runs first. Only removals matter here: the pages drop the component, and any
// dialog slot holding it is nulled, so no slot keeps pointing at a freed dialog.
void TfmMain::Notification(TComponent* component, TOperation operation) {
    TForm::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // pages is null until CreatePages has run.
    if (pages)
        pages->Forget(component);
    dialogs.ForEach([component](auto*& dialog) {
        if (dialog == component)
            dialog = nullptr;
    });
}

void TfmMain::RefreshAllPanels() {
    // Any nonzero startupRefresh is passed on as true.
    Refresh().RefreshAllPanels(startupRefresh != 0);
}

void TfmMain::ResetLevelMeters() {
    Meters().ResetLevelMeters();
}

void TfmMain::OnLevelsReply(const BSTM& payload) {
    Meters().OnLevelsReply(payload);
}

// The window's own names for what the model and the link ask of the curve pages.
Plot* TfmMain::CurvePlot(int index) const {
    // Returns null before CreatePages has made the pages.
    return pages ? Peq().CurvePlot(index) : nullptr;
}

void TfmMain::ResetPeqViews() {
    Peq().ResetPeqViews();
}

void TfmMain::HidePendingGeqBand() {
    Geq().HidePendingGeqBand();
}

void TfmMain::SetOverlaysDirty(int ch) {
    Overlays().SetOverlaysDirty(ch);
}

void TfmMain::RepaintChannelGraphs() {
    Overlays().RepaintChannelGraphs();
}
