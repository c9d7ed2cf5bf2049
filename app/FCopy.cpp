/*
 * Copies one channel's settings onto another on the same side. One handler serves both copy
 * buttons. The button's Tag picks the inputs (channels 0..1) or the outputs (channels 2..5). Both
 * combo indexes are checked against that side's count, and the context then performs a full copy
 * between the absolute channel numbers.
 */
#include "app/FCopy.h"

#include "app/LangTables.h"
#include "link/LMainHost.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/StdLists.h"

namespace kv {

KV_REGISTER_CLASS(TfmCopy, TForm, b) {
    using F = TfmCopy;
    b.Method<TNotifyEvent>("FormCreate", &F::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &F::FormShow);
    b.Method<TNotifyEvent>("bnInChCopyClick", &F::bnInChCopyClick);
    b.Method<TNotifyEvent>("bnExitClick", &F::bnExitClick);
}

TfmCopy::TfmCopy(TComponent* owner) : TForm(owner) {}

void TfmCopy::FormCreate(TObject*) {
    cbInSource = FindAs<TComboBox>(*this, "cbInSource");
    cbInDestination = FindAs<TComboBox>(*this, "cbInDestination");
    cbOutSource = FindAs<TComboBox>(*this, "cbOutSource");
    cbOutDestination = FindAs<TComboBox>(*this, "cbOutDestination");
    bnInChCopy = FindAs<TPkBmpButton>(*this, "bnInChCopy");
    bnOutChCopy = FindAs<TPkBmpButton>(*this, "bnOutChCopy");
    bnExit = FindAs<TPkBmpButton>(*this, "bnExit");
}

void TfmCopy::FormShow(TObject*) {
    SetCaption(UiText("SID_COPY_TITLE"));
    for (TPkBmpButton* copy : {bnInChCopy, bnOutChCopy})
        if (copy)
            copy->SetCaption(UiText("SID_COPY"));
    if (bnExit)
        bnExit->SetCaption(UiText("SID_EXIT"));
}

void TfmCopy::bnInChCopyClick(TObject* sender) {
    auto* button = dynamic_cast<TPkBmpButton*>(sender);
    TDialogContext* context = Context();
    if (!button || !context)
        return;
    // Tag 1 selects the outputs; any other tag is treated as the inputs.
    const bool outputs = button->Tag() == 1;
    TComboBox* source = outputs ? cbOutSource : cbInSource;
    TComboBox* destination = outputs ? cbOutDestination : cbInDestination;
    if (!source || !destination)
        return;
    // Only a channel of the list's own side: no selection never falls back to some other channel.
    const int count = outputs ? 4 : 2;
    const int from = source->ItemIndex(), to = destination->ItemIndex();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    // Example: output index 1 onto output index 3 gives first = 2, so channel 3 is copied onto
    // channel 5.
    const int first = outputs ? 2 : 0;
    // The poll pauses only for a copy that the unit makes and the read-back after it restarts.
    if (from != to && context->SendHost().IsConnected())
        context->SendHost().StopLevelPoll();
    // A copy of a channel onto itself still reaches the context; only the poll stop is skipped for
    // it.
    context->CopyChannelSettings(first + from, first + to, true);
}

void TfmCopy::bnExitClick(TObject*) {
    Close();
}

} // namespace kv
