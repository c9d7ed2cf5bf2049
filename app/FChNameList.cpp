/*
 * Edits all six channel names at once. FormCreate binds one edit box per channel, and FormShow
 * fills each box from the context's stored name, decoded from the user's code page. Set turns each
 * box back into the 9-byte buffer, compares it with the model's bytes, and applies only the names
 * that differ before closing. Without a context the boxes stay as the layout left them and Set
 * only closes.
 */
#include "app/FChNameList.h"

#include "app/FChannelName.h"
#include "app/LangTables.h"
#include "link/ChannelSuffix.h"
#include "panels/PkBmpButton.h"
#include "platform/core/CodePage.h"
#include "platform/gui/StdEdits.h"

namespace kv {

KV_REGISTER_CLASS(TfmChNameList, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmChNameList::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmChNameList::FormShow);
    b.Method<TNotifyEvent>("btnOKClick", &TfmChNameList::btnOKClick);
    b.Method<TNotifyEvent>("btnCancelClick", &TfmChNameList::btnCancelClick);
}

TfmChNameList::TfmChNameList(TComponent* owner) : TForm(owner) {}

void TfmChNameList::FormCreate(TObject*) {
    for (int ch = 0; ch < 6; ++ch)
        edNames[ch] = FindAs<TEdit>(*this, "edMatrixChName" + ChannelSuffix(ch));
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
    btnCancel = FindAs<TPkBmpButton>(*this, "btnCancel");
}

void TfmChNameList::FormShow(TObject*) {
    TDialogContext* context = Context();
    for (int ch = 0; ch < 6; ++ch)
        if (edNames[ch] && context)
            edNames[ch]->SetText(FromAnsi(ChannelNameBytes(context->ChannelNameOf(ch).data())));
    SetCaption(UiText("SID_CH_NAME_LIST"));
    if (btnOK)
        btnOK->SetCaption(UiText("SID_SET"));
    if (btnCancel)
        btnCancel->SetCaption(UiText("SID_EXIT"));
}

// Only the names that differ from the model's are stored and sent, in channel order.
void TfmChNameList::btnOKClick(TObject*) {
    TDialogContext* context = Context();
    for (int ch = 0; ch < 6 && context; ++ch) {
        if (!edNames[ch])
            continue;
        // The typed text is cut exactly as it will be sent, so an over-long entry whose first 8
        // bytes equal the stored name counts as unchanged.
        const ChannelNameBuffer name = ChannelNameFromText(edNames[ch]->Text());
        const std::string typed = ChannelNameBytes(name.data());
        if (typed == ChannelNameBytes(context->ChannelNameOf(ch).data()))
            continue;
        // The box is rewritten with the cut text, so it shows what was actually stored and sent.
        edNames[ch]->SetText(FromAnsi(typed));
        context->ApplyChannelName(ch, name.data());
    }
    Close();
}

void TfmChNameList::btnCancelClick(TObject*) {
    Close();
}

} // namespace kv
