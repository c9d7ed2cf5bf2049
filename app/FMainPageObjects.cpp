// The window's side of its channel-editor page objects: the context they live in, their creation and
// binding, the controls they forget, and the host calls that reach them.

#include "app/FMain.h"

#include "app/FCopy.h"
#include "app/FLinkSel.h"
#include "app/FPeqRst.h"
#include "app/FTest.h"
#include "app/TimerComponent.h"
#include "app/link/MainLink.h"
#include "app/pages/GeqPage.h"
#include "app/pages/MetersPage.h"
#include "app/pages/OverlaysPage.h"
#include "app/pages/PeqPage.h"
#include "app/pages/RefreshPage.h"

using namespace kv;

namespace {

// The pages' view of this window: its controls, the model, the link's send path, its state and the
// dialogs, whose headers only this side includes.
class TMainPageContext final : public TPageContext {
public:
    explicit TMainPageContext(TfmMain& window) : w(window) {}

    TComponent* FindControl(const std::string& name) const override { return w.FindComponent(name); }
    LUnitControl* Model() const override { return w.UnitControl(); }
    LSendHost& SendHost() const override { return w.MainLink(); }
    bool IsUpdatingView() const override { return w.IsUpdatingView(); }
    void SetUpdatingView(bool on) override { w.SetUpdatingView(on); }

    void EnableTimer(TComponent* timer, bool on) override {
        if (auto* t = dynamic_cast<kv::TTimer*>(timer))
            t->SetEnabled(on);
    }
    void RestartTimer(TComponent* timer) override { StartTimer(dynamic_cast<kv::TTimer*>(timer)); }

    void OpenDialog(PageDialog dialog, int target) override {
        switch (dialog) {
        case PageDialog::Copy:
            if (fmCopy)
                fmCopy->ShowModal();
            break;
        case PageDialog::LinkSelection:
            if (fmLinkSel)
                fmLinkSel->ShowModal();
            break;
        case PageDialog::EqReset:
            if (fmPeqRst) {
                fmPeqRst->SetChannel(target);
                fmPeqRst->ShowModal();
            }
            break;
        case PageDialog::TestSignal:
            if (fmTest)
                fmTest->ShowModal();
            break;
        }
    }

    void ShowModelOn(PageDialog dialog) override {
        if (dialog == PageDialog::LinkSelection && fmLinkSel) {
            fmLinkSel->ShowModelLinks();
            fmLinkSel->UpdateOverlayButtons();
            fmLinkSel->UpdateLinkCaptions();
        } else if (dialog == PageDialog::TestSignal && fmTest && w.UnitControl()) {
            fmTest->ShowWorkMode(w.UnitControl()->GetWorkMode(), w.UnitControl()->GetSineIndex());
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
};

} // namespace

// Before the layout binds its handlers: the forwards reach the pages from the first event on. The link
// exists already: the pages send through it.
void TfmMain::CreatePages() {
    pageContext = std::make_unique<TMainPageContext>(*this);
    pages = std::make_unique<TPages>(*pageContext);
}

void TfmMain::Notification(TComponent* component, TOperation operation) {
    TForm::Notification(component, operation);
    if (operation == TOperation::opRemove && pages)
        pages->Forget(component);
}

void TfmMain::RefreshAllPanels() {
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
