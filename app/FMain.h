#pragma once
// The main window's shell: life cycle, pages and menus, texts, resize, channel names. It is the model's
// window host, owns the link side (TMainLink, app/link/, which sends for the model and sees the window
// through its view) and the channel editors' page objects (app/pages/, on their page context). Every handler
// name the layout binds is published on this class; most forward to the link or a page
// (TClassBuilder::Forward).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DialogContext.h"
#include "app/ResizeRules.h"
#include "app/TimerComponent.h"
#include "app/link/WindowHost.h"
#include "app/pages/CurveGraphs.h"
#include "app/pages/PageContext.h"
#include "app/pages/Pages.h"
#include "editors/response/Plot.h"
#include "link/LUnitControl.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"

class TMainLink;
class TMainLinkView;
class TSingleInstance;

// Every dialog the window keeps, in the order the program makes them (CreateEditorWindows): its class in
// kv:: and the member of TMainDialogs that holds it. The declarations, the members and the walks below
// all come from this one list, so a dialog added here is made, kept, forgotten and released with the rest.
#define KV_MAIN_DIALOGS(X)                                                                                   \
    X(TfmHidData, hidData)                                                                                   \
    X(TfmPeqRst, peqRst)                                                                                     \
    X(TfmAbout, about)                                                                                       \
    X(TfmRs232Code, rs232Code)                                                                               \
    X(TfmRs232CodeEnglish, rs232CodeEnglish)                                                                 \
    X(TfmLockPassWord, lockPassWord)                                                                         \
    X(TfmLockSetup, lockSetup)                                                                               \
    X(TfmNetwork, network)                                                                                   \
    X(TfmProcess, process)                                                                                   \
    X(TfmInformation, information)                                                                           \
    X(TfmExit, exit)                                                                                         \
    X(TfmMemo, memo)                                                                                         \
    X(TfmRecallPreset, recallPreset)                                                                         \
    X(TfmChannelName, channelName)                                                                           \
    X(TfmStorePreset, storePreset)                                                                           \
    X(TfmFactory, factory)                                                                                   \
    X(TfmTest, test)                                                                                         \
    X(TfmLinkSel, linkSel)                                                                                   \
    X(TfmChNameList, chNameList)                                                                             \
    X(TfmStoreName, storeName)                                                                               \
    X(TfmNetworkSetup, networkSetup)                                                                         \
    X(TfmCopy, copy)

namespace kv {
#define KV_DIALOG_CLASS(Class, member) class Class;
KV_MAIN_DIALOGS(KV_DIALOG_CLASS)
#undef KV_DIALOG_CLASS
} // namespace kv

// The dialogs the window opens and keeps up to date, handed to it by whoever makes them; any of them
// may be missing.
struct TMainDialogs {
#define KV_DIALOG_MEMBER(Class, member) kv::Class* member = nullptr;
    KV_MAIN_DIALOGS(KV_DIALOG_MEMBER)
#undef KV_DIALOG_MEMBER

    // Calls f with each member pointer (&TMainDialogs::about, ...), in the list's order.
    template <class F> static void ForEachSlot(F&& f) {
#define KV_DIALOG_SLOT(Class, member) f(&TMainDialogs::member);
        KV_MAIN_DIALOGS(KV_DIALOG_SLOT)
#undef KV_DIALOG_SLOT
    }
    // Calls f with a reference to each pointer.
    template <class F> void ForEach(F&& f) {
        ForEachSlot([this, &f](auto slot) { f(this->*slot); });
    }
};
#undef KV_MAIN_DIALOGS

class TfmMain : public kv::TForm, public LWindowHost {
    KV_CLASS(TfmMain)
public:
    explicit TfmMain(kv::TComponent* owner);
    ~TfmMain() override;

    void FormCreate(kv::TObject* sender);
    void FormClose(kv::TObject* sender, kv::TCloseAction& action);
    void FormCloseQuery(kv::TObject* sender, bool& canClose);

    void pkbMenuInAClick(kv::TObject* sender);
    void lbMatrixHpLpInAClick(kv::TObject* sender);
    void lbMatrixGainInAClick(kv::TObject* sender);
    void lbMatrixDelayInAClick(kv::TObject* sender);
    void lbMatrixCompOut1Click(kv::TObject* sender);
    void lbMatrixPhaseOut1Click(kv::TObject* sender);
    void lbMatrixGeqInAClick(kv::TObject* sender);
    void lbMatrixGateInAClick(kv::TObject* sender);
    void lbMatrixChNameInAMouseMove(kv::TObject* sender, kv::TShiftState shift, int x, int y);
    void lbMatrixChNameInAMouseLeave(kv::TObject* sender);
    int GetChannelLinkMask(int channel) const;

    void ExitClick(kv::TObject* sender);
    void SettingIDClick(kv::TObject* sender);
    void BlockDiagramClick(kv::TObject* sender);
    void ConnectHelpClick(kv::TObject* sender);

    // A channel's suffix "InA", "InB", "Out1".."Out4", and its mark "A".."4"; empty outside 0..5.
    static std::string ChannelSuffix(int channel) { return ::ChannelSuffix(channel); }
    static std::string ChannelMark(int channel) { return ::ChannelMark(channel); }
    // A control of this window by name and class; none when the name is missing or of another class.
    template <class T> T* Find(const std::string& name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }

    // The model, and the response engine of graph `index` (kCurveGraphNames; the PEQ page owns them).
    LUnitControl* UnitControl() const { return unitControl.get(); }
    Plot* CurvePlot(int index) const;
    int CurrentPage() const { return currentPage; }
    bool ExitConfirmed() const { return exitConfirmed != 0; }
    void SetExitConfirmed(bool on) { exitConfirmed = on ? 1 : 0; }

    // The window host (LWindowHost) of the model and the link.
    bool IsUpdatingView() const override { return updatingView != 0; }
    void SetUpdatingView(bool on) override { updatingView = on ? 1 : 0; }
    void SetMainEnabled(bool on) override;
    void RestoreProgramFolder() override;
    std::optional<std::string> RunFileDialog(FileDialog which) override;
    // The channel editors and preset lists.
    void SetOverlaysDirty(int ch) override;
    void ResetPeqViews() override;
    void RefreshAllPanels() override;
    void RepaintChannelGraphs() override;
    void ResetLevelMeters() override;
    void SetRecallPresetName(int row, const std::string& name) override;
    void SetStorePresetName(int row, const std::string& name) override;

    static void PublishShell(kv::TClassBuilder<TfmMain>& b);
    static void PublishPages(kv::TClassBuilder<TfmMain>& b);

    // Brings the window forward (restored when minimised), as a second start asks.
    void ComeForward();

    // What the dialogs are handed (app/FMainPageObjects.cpp), and the dialogs made on it: the window
    // keeps them, forgets one that is freed, and takes its context back from the others as it goes.
    TDialogContext& DialogContext() const { return *dialogContext; }
    void TakeDialogs(const TMainDialogs& made);
    const TMainDialogs& Dialogs() const { return dialogs; }

private:
    void SharePictures();
    void DrawFixedOverlays();
    // Runs the page button's click, sets it down and the matrix button up.
    void GoToPage(const std::string& buttonName);

    std::unique_ptr<LUnitControl> unitControl;
    std::string languageName;
    uint8_t startupRefresh = 0;
    uint8_t exitConfirmed = 0;
    int currentPage = pgGain;
    uint8_t updatingView = 0;
    int extraHeight = 0;
    std::unique_ptr<TSingleInstance> singleInstance;

    // ---- link (app/link/: TMainLink; its view on this window in app/FMainLinkView.cpp) ----
public:
    TMainLink& MainLink() const { return *mainLink; }
    static void PublishLink(kv::TClassBuilder<TfmMain>& b);
    // What the window's own code asks of the link: online for the language's captions, the current
    // preset for the pages' context.
    bool IsOnline() const;
    int CurrentPreset() const;
    // The link's handlers that open windows: Connect, the preset lists, the factory-default question.
    void ConnectedClick(kv::TObject* sender);
    void tmStartConnectTimer(kv::TObject* sender);
    void bStoreClick(kv::TObject* sender);
    void bRecallClick(kv::TObject* sender);
    void FactoryDefaultClick(kv::TObject* sender);
    void CloseProgressWindow(); // also one whose deferred showing is still due

private:
    // The link and its view on this window; the constructor makes them, before the layout binds.
    void CreateLink();
    std::unique_ptr<TMainLinkView> linkView;
    std::unique_ptr<TMainLink> mainLink;

    // ---- texts: GetLangText, ApplyLanguage (app/FMainText.cpp) ----
public:
    static void PublishTexts(kv::TClassBuilder<TfmMain>& b);
    // The text of a SID_ key in the current language; a language without a table reads English.
    std::string GetLangText(const std::string& key) const override;
    void ApplyLanguage();
    // The caption of the control or menu item `name`; false when the name finds neither.
    bool SetCaptionOf(const std::string& name, const std::string& text);
    const std::string& LanguageName() const { return languageName; }
    void ChineseSimplifiedClick(kv::TObject* sender);
    void EnglishClick(kv::TObject* sender);
    void NetworkSetupClick(kv::TObject* sender);
    void tmProcessShowTimer(kv::TObject* sender);
    // The information and progress windows, for the model and the link.
    void ShowInformation(const std::string& text) override;
    void ShowProgressModal() override;
    void ShowProgress(const std::string& status, int position, int max) override;

    // ---- panel lock, test signal and small windows (app/FMainDialogs.cpp) ----
    static void PublishDialogs(kv::TClassBuilder<TfmMain>& b);
    void LockClick(kv::TObject* sender);
    void LockSetupClick(kv::TObject* sender);
    void TestToneClick(kv::TObject* sender);
    void AboutClick(kv::TObject* sender);
    void Rs232CodeClick(kv::TObject* sender);
    void MemoShowClick(kv::TObject* sender);
    void HidDataClick(kv::TObject* sender);

    // ---- layout on resize and channel names (app/FMainResize.cpp, app/FMainNames.cpp) ----
    static void PublishResize(kv::TClassBuilder<TfmMain>& b);
    static void PublishNames(kv::TClassBuilder<TfmMain>& b);

    void FormResize(kv::TObject* sender); // the layout of 1118 x 720 kept larger, scrolled below
    // The window height above 720 at the last resize that was at least that high.
    int ExtraHeight() const { return extraHeight; }
    // The rules for dH pixels above the design height and dW beyond the design width.
    static ResizeRules HeightRules(int dH);
    static ResizeRules WidthRules(int dW);
    // The controls the last resize looked for and did not find; empty with a complete layout.
    const std::vector<std::string>& ResizeMissing() const { return resizeMissing; }

    // Channel names: 8 bytes in the user's code page, zero-padded.
    std::array<uint8_t, 8> ChannelNameOf(int channel) const;
    // Shows a name (9 bytes: 8 and a zero) on the overview and as its page button's hint; Apply also
    // stores and sends it. Show is false when either control is missing.
    void ApplyChannelName(int channel, const uint8_t* name);
    bool ShowChannelName(int channel, const uint8_t* name);
    void ShowChannelNames();
    // The overview's name labels open the one-name dialog; the menu item the dialog of all six.
    void lbMatrixChNameInAClick(kv::TObject* sender);
    void ChNameListClick(kv::TObject* sender);

private:
    void ApplyResizeRules(const ResizeRules& rules);
    std::vector<std::string> resizeMissing;

    // ---- channel editors (app/pages/): one object per block, made before the layout binds; they reach
    // the window through their context (app/FMainPageObjects.cpp) ----
public:
    TPages& Pages() const { return *pages; }
    TPeqPage& Peq() const { return pages->Peq(); }
    TGeqPage& Geq() const { return pages->Geq(); }
    TOverlaysPage& Overlays() const { return pages->Overlays(); }
    TGainPage& Gain() const { return pages->Gain(); }
    TDelayPage& Delay() const { return pages->Delay(); }
    TDynamicsPage& Dynamics() const { return pages->Dynamics(); }
    TMatrixPage& Matrix() const { return pages->Matrix(); }
    TMetersPage& Meters() const { return pages->Meters(); }
    TLinkingPage& Linking() const { return pages->Linking(); }
    TRefreshPage& Refresh() const { return pages->Refresh(); }
    // The read-back's end hides the graphic EQ's band display; the levels reply is the meters'.
    void HidePendingGeqBand();
    void OnLevelsReply(const BSTM& payload);

    // The updating-view flag for a scope; a nested fill leaves the flag of the fill around it.
    using UpdatingViewGuard = TFlagGuard<TfmMain, &TfmMain::IsUpdatingView, &TfmMain::SetUpdatingView>;
    // A companion control: stem + the channel's suffix ("cvdEqFreq" + "Out2"); none outside 0..5.
    template <class T> T* Companion(const std::string& stem, int channel) const {
        const std::string suffix = ChannelSuffix(channel);
        return suffix.empty() ? nullptr : Find<T>(stem + suffix);
    }

protected:
    // A control freed while the window lives is forgotten by the pages that found it.
    void Notification(kv::TComponent* component, kv::TOperation operation) override;

private:
    void CreatePages();
    void ReleaseDialogs();
    std::unique_ptr<TPageContext> pageContext;
    std::unique_ptr<TPages> pages;
    std::unique_ptr<TDialogContext> dialogContext;
    TMainDialogs dialogs;
};
