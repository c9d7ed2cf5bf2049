/*
 * A confirmation dialog for resetting one EQ: FormCreate binds its controls by their layout names,
 * FormShow sets the localized captions, and OK sends the chosen EQ's bands through the dialog's
 * context before closing.
 */
#include "app/FPeqRst.h"

#include "app/LangTables.h"
#include "panels/PkBmpButton.h"
#include "panels/PkPanel.h"
#include "platform/gui/StdCtrls.h"

namespace kv {

KV_REGISTER_CLASS(TfmPeqRst, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmPeqRst::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmPeqRst::FormShow);
    b.Method<TNotifyEvent>("btnOKClick", &TfmPeqRst::btnOKClick);
    b.Method<TNotifyEvent>("btnExitClick", &TfmPeqRst::btnExitClick);
}

TfmPeqRst::TfmPeqRst(TComponent* owner) : TForm(owner) {}

void TfmPeqRst::FormCreate(TObject*) {
    imBase = FindAs<TImage>(*this, "imBase");
    gbReset = FindAs<TPkGroupBox>(*this, "gbReset");
    lbReset = FindAs<TLabel>(*this, "lbReset");
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
    btnCancel = FindAs<TPkBmpButton>(*this, "btnCancel");
}

void TfmPeqRst::FormShow(TObject*) {
    SetCaption(UiText("SID_PEQRST"));
    if (lbReset)
        lbReset->SetCaption(UiText("SID_PEQRST_RESET"));
    if (btnOK)
        btnOK->SetCaption(UiText("SID_PEQRST_OK"));
    if (btnCancel)
        btnCancel->SetCaption(UiText("SID_PEQRST_CANCEL"));
}

void TfmPeqRst::btnOKClick(TObject*) {
    Hide();
    // A target outside 0..7, or a missing context, sends nothing, but the dialog still closes.
    if (auto* context = Context(); context && resetTarget >= 0 && resetTarget <= 7) {
        // Codes 0..5 send that channel's parametric bands; codes 6 and 7 pass the code itself to
        // the graphic EQ send.
        if (resetTarget < 6)
            context->SendAllPeqBands(resetTarget);
        else
            context->SendAllGeqBands(resetTarget);
    }
    Close();
}

void TfmPeqRst::btnExitClick(TObject*) {
    Close();
}

} // namespace kv
