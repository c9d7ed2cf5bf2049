// The main window's life cycle: creation, the start-up sequence, closing through the quit dialog.

#include "app/FMain.h"

#include "app/FExit.h"
#include "app/SingleInstance.h"
#include "app/TimerComponent.h"
#include "app/link/MainLink.h"
#include "app/pages/DelayPage.h"
#include "app/pages/DynamicsPage.h"
#include "app/pages/GainPage.h"
#include "app/pages/GeqPage.h"
#include "app/pages/LinkingPage.h"
#include "app/pages/MatrixPage.h"
#include "app/pages/MetersPage.h"
#include "app/pages/OverlaysPage.h"
#include "app/pages/PeqPage.h"
#include "app/pages/RefreshPage.h"
#include "controls/LMyFFTDrawHpLp6dB.h"
#include "link/Product.h"
#include "panels/PkBmpButton.h"
#include "panels/PkPanel.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "styled/StTrackBar.h"

#include <QWidget>

#include <cstdio>

using namespace kv;

// The pages publish their handlers on this class through a publisher of their own (they see no window
// header), made on the class's information.
KV_REGISTER_CLASS_INFO(TfmMain, TForm, i, b) {
    TPagePublisher pageHandlers(
        i, [](TObject& window) -> TPages& { return static_cast<TfmMain&>(window).Pages(); });
    TfmMain::PublishShell(b);
    TfmMain::PublishPages(b);
    TfmMain::PublishLink(b);
    TfmMain::PublishTexts(b);
    TfmMain::PublishResize(b);
    TfmMain::PublishNames(b);
    TMetersPage::Publish(pageHandlers);
    TOverlaysPage::Publish(pageHandlers);
    TGeqPage::Publish(pageHandlers);
    TPeqPage::Publish(pageHandlers);
    TfmMain::PublishDialogs(b);
    TLinkingPage::Publish(pageHandlers);
    TGainPage::Publish(pageHandlers);
    TDynamicsPage::Publish(pageHandlers);
    TMatrixPage::Publish(pageHandlers);
    TDelayPage::Publish(pageHandlers);
}

void TfmMain::PublishShell(TClassBuilder<TfmMain>& b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmMain::FormCreate);
    b.Method<TCloseEvent>("FormClose", &TfmMain::FormClose);
    b.Method<TNotifyEvent>("ExitClick", &TfmMain::ExitClick);
    b.Method<TNotifyEvent>("SettingIDClick", &TfmMain::SettingIDClick);
    b.Method<TNotifyEvent>("BlockDiagramClick", &TfmMain::BlockDiagramClick);
    b.Method<TNotifyEvent>("ConnectHelpClick", &TfmMain::ConnectHelpClick);
}

TfmMain::TfmMain(TComponent* owner) : TForm(owner) {
    CreateLink();
    CreatePages();
}

TfmMain::~TfmMain() {
    ReleaseDialogs();
    Destroying();
    // The controls go while the window's own parts still exist: the HID controller gives the unit's
    // device back through this window's handlers as it goes.
    DestroyComponents();
}

void TfmMain::FormCreate(TObject*) {
    // The layout binds no close query: the window always has this one.
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    pages->BindStrips();
    mainLink->Bind();
    SetCaption(std::string(PROGRAM_TITLE) + " " + PROGRAM_VERSION);
    SetHint(PROGRAM_TITLE);

    // Another editor of this user is running: it comes forward, and this one ends before its window
    // is ever shown. The steps below still run; the message loop then ends at once.
    const std::string key = TSingleInstance::KeyOf(Hint());
    if (TSingleInstance::AskRunningToComeForward(key)) {
        Application->SetShowMainForm(false);
        Application->Terminate();
    } else {
        singleInstance = std::make_unique<TSingleInstance>();
        singleInstance->Listen(key, [this] { ComeForward(); });
    }

    mainLink->SetDeviceId(1);

    currentPage = pgGain;
    Dynamics().ResetPageChannels();

    if (auto* g = Find<TPkGroupBox>("pkgFftInA"))
        g->SetVisible(true);
    if (auto* g = Find<TPkGroupBox>("pkgParamGain"))
        g->SetVisible(true);
    SetWidth(1118);
    SetHeight(720);
    if (auto* g = Find<TPkGroupBox>("pkgPreset"))
        g->SetTop(626);
    extraHeight = 0;

    // The pages find their controls; the PEQ page puts the ten response engines on their graphs.
    pages->BindCurves();
    {
        // The graphs are drawn once, as all of the below leaves them.
        const GraphDrawingHold hold(*pageContext);

        languageName = "English";
        if (auto* item = Find<TMenuItem>("ChineseSimplified"))
            item->SetChecked(false);
        if (auto* item = Find<TMenuItem>("ChineseTraditional"))
            item->SetChecked(false);
        if (auto* item = Find<TMenuItem>("English"))
            item->SetChecked(true);
        ApplyLanguage();

        unitControl = std::make_unique<LUnitControl>(*mainLink, this);
        mainLink->SetModel(unitControl.get());

        // The gain page is the start page.
        if (auto* g = Find<TPkGroupBox>("pkgFftGain"))
            g->BringToFront();
        if (auto* g = Find<TPkGroupBox>("pkgParamGain"))
            g->BringToFront();

        if (auto* t = Find<kv::TTimer>("tmStartConnect"))
            t->SetEnabled(true);

        DrawFixedOverlays();
        // Every page from the model; the link and test-signal dialogs do not exist yet.
        startupRefresh = 1;
        ResetPeqViews();
        RefreshAllPanels();
        startupRefresh = 0;
        Overlays().RedrawGainPageOverlays();
        Dynamics().SeedTransferCurves();
    }

    mainLink->SetDefaultNetworkAddress();

    if (auto* item = Find<TMenuItem>("NetworkSetup"))
        item->SetVisible(true);

    SharePictures();
}

// The gain page's first input and first output and the two graphic-EQ totals, in their channels'
// colours.
void TfmMain::DrawFixedOverlays() {
    constexpr CurveColour purple = 0x800080, red = 0x0000FF, olive = 0x008080;
    if (Plot* p = CurvePlot(6))
        p->ShowOverlay(0, purple);
    if (Plot* p = CurvePlot(7))
        p->ShowOverlay(2, red);
    if (Plot* p = CurvePlot(8))
        p->ShowOverlay(SECTION_TOTAL, purple);
    if (Plot* p = CurvePlot(9))
        p->ShowOverlay(SECTION_TOTAL, olive);
}

namespace {

enum Pictures : unsigned { pUp = 1, pDown = 2, pHot = 4, pStayDown = 8 };

// Copies the chosen pictures of one button's set into another's.
void CopyPictures(TPkBmpButton& to, const TPkBmpButton& from, unsigned which) {
    if (&to == &from)
        return;
    TPkButtonBitmaps* d = to.Bitmaps();
    const TPkButtonBitmaps* s = from.Bitmaps();
    if (which & pDown)
        d->SetDown(s->Down());
    if (which & pHot)
        d->SetHot(s->Hot());
    if (which & pStayDown)
        d->SetStayDown(s->StayDown());
}

// Gives a fader's thumb the source's picture. A thumb that already shows the same bytes keeps its own:
// taking a picture decodes it again to learn its size, and the layout gives every fader the same thumb.
void ShareThumbPicture(TTrackBarThumb& to, const TTrackBarThumb& from,
                       TGDIPPicture* (TTrackBarThumb::*get)() const,
                       void (TTrackBarThumb::*set)(const TGDIPPicture*)) {
    const TGDIPPicture* mine = (to.*get)();
    const TGDIPPicture* theirs = (from.*get)();
    if (mine->GetEmpty() == theirs->GetEmpty() && mine->Bytes() == theirs->Bytes())
        return;
    (to.*set)(theirs);
}

} // namespace

// The page and matrix buttons share one set of pictures per look, and the graphic-EQ faders one thumb,
// so that each picture is drawn once. A name that finds nothing ends the sharing there.
void TfmMain::SharePictures() {
    auto* gain = Find<TPkBmpButton>("pkbMenuGain");
    if (!gain)
        return;
    for (const char* name : {"pkbMenuComp", "pkbMenuDelay"}) {
        auto* b = Find<TPkBmpButton>(name);
        if (!b)
            return;
        CopyPictures(*b, *gain, pDown | pHot | pStayDown);
    }
    auto* matrix = Find<TPkBmpButton>("pkbMenuMatrix");
    if (!matrix)
        return;
    CopyPictures(*matrix, *gain, pHot | pStayDown);
    for (const char* name : {"pkbMenuGate", "pkbMenuLimit", "pkbMenuGeq"}) {
        auto* b = Find<TPkBmpButton>(name);
        if (!b)
            return;
        b->Bitmaps()->SetDown(matrix->Bitmaps()->Down());
        CopyPictures(*b, *gain, pHot | pStayDown);
    }

    auto* inA = Find<TPkBmpButton>("pkbMenuInA");
    auto* thumbSource = Find<TStTrackBar>("isGeqCh01InA");
    for (int ch = 0; ch <= 1; ++ch) {
        auto* b = Find<TPkBmpButton>("pkbMenu" + ChannelSuffix(ch));
        if (!inA || !b)
            return;
        b->Bitmaps()->SetDisabled(inA->Bitmaps()->StayDown());
        CopyPictures(*b, *inA, pDown | pHot | pStayDown);
        for (int band = 1; band <= 31; ++band) {
            char name[32];
            std::snprintf(name, sizeof name, "isGeqCh%02d%s", band, ChannelSuffix(ch).c_str());
            auto* fader = Find<TStTrackBar>(name);
            if (!thumbSource || !fader)
                return;
            if (fader == thumbSource)
                continue;
            TTrackBarThumb& to = *fader->Thumb();
            const TTrackBarThumb& from = *thumbSource->Thumb();
            ShareThumbPicture(to, from, &TTrackBarThumb::Picture, &TTrackBarThumb::SetPicture);
            ShareThumbPicture(to, from, &TTrackBarThumb::PictureHot, &TTrackBarThumb::SetPictureHot);
            ShareThumbPicture(to, from, &TTrackBarThumb::PictureDown, &TTrackBarThumb::SetPictureDown);
        }
    }

    auto* matrixA1 = Find<TPkBmpButton>("pkbAMatrixOut1");
    for (int ch = 2; ch <= 5; ++ch) {
        const std::string suffix = ChannelSuffix(ch);
        if (ch != 5) { // Out4 keeps its own
            auto* b = Find<TPkBmpButton>("pkbMenu" + suffix);
            if (!b)
                return;
            b->Bitmaps()->SetDisabled(gain->Bitmaps()->StayDown());
            CopyPictures(*b, *gain, pDown | pHot | pStayDown);
        }
        for (const char* input : {"pkbAMatrix", "pkbBMatrix"}) {
            auto* b = Find<TPkBmpButton>(input + suffix);
            if (!matrixA1 || !b)
                return;
            CopyPictures(*b, *matrixA1, pDown | pHot | pStayDown);
        }
    }
}

void TfmMain::ComeForward() {
    QWidget* window = Widget() ? Widget()->window() : nullptr;
    if (window && window->isMinimized())
        window->showNormal();
    BringToFront();
}

// A close request while a transfer runs does nothing, as on the progress window: quitting would cut the
// transfer off and leave the unit half-written. A quit confirmed meanwhile is forgotten, so that the
// next request asks again.
void TfmMain::FormCloseQuery(TObject*, bool& canClose) {
    if (!mainLink->TransferWatchdogRunning())
        return;
    canClose = false;
    exitConfirmed = 0;
}

void TfmMain::FormClose(TObject*, TCloseAction& action) {
    if (dialogs.exit)
        dialogs.exit->ShowOver(*this);
    if (exitConfirmed != 1) {
        action = TCloseAction::caNone;
        return;
    }
    action = TCloseAction::caHide;
    // Each transport stops its worker before it is released, serial first, then USB, then network.
    mainLink->CloseForExit();
}

void TfmMain::ExitClick(TObject*) {
    if (dialogs.exit) {
        dialogs.exit->KeepAbove(*this);
        dialogs.exit->ShowModal();
    }
}

void TfmMain::SettingIDClick(TObject*) {}

void TfmMain::BlockDiagramClick(TObject*) {}

void TfmMain::ConnectHelpClick(TObject*) {}

void TfmMain::SetMainEnabled(bool on) {
    SetEnabled(on);
}

// Qt's file dialogs leave the current folder as it was: nothing to restore.
void TfmMain::RestoreProgramFolder() {}

std::optional<std::string> TfmMain::RunFileDialog(FileDialog which) {
    const char* name = "odOpenPreset";
    switch (which) {
    case FileDialog::OpenPreset:
        name = "odOpenPreset";
        break;
    case FileDialog::SavePreset:
        name = "sdSavePreset";
        break;
    case FileDialog::SaveUnit:
        name = "sdSaveUnit";
        break;
    case FileDialog::OpenUnit:
        name = "odOpenUnit";
        break;
    }
    auto* dialog = Find<TOpenDialog>(name);
    if (!dialog)
        return std::nullopt;
    if (which == FileDialog::SavePreset)
        dialog->SetFileName("");
    if (!dialog->Execute())
        return std::nullopt;
    return dialog->FileName();
}
