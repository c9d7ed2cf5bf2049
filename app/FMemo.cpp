/*
 * Binds the memo form's two controls by name when it is created, and empties the memo's lines when
 * the clear button is clicked.
 */
#include "app/FMemo.h"

#include "app/LangTables.h"
#include "platform/gui/StdButtons.h"
#include "platform/gui/StdEdits.h"

namespace kv {

KV_REGISTER_CLASS(TfmMemo, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmMemo::FormCreate);
    b.Method<TNotifyEvent>("bnClearMemoClick", &TfmMemo::bnClearMemoClick);
}

TfmMemo::TfmMemo(TComponent* owner) : TForm(owner) {}

void TfmMemo::FormCreate(TObject*) {
    Memo = FindAs<TMemo>(*this, "Memo");
    bnClearMemo = FindAs<TButton>(*this, "bnClearMemo");
}

void TfmMemo::bnClearMemoClick(TObject*) {
    // Memo stays null before FormCreate runs, or when the form has no such control.
    if (Memo)
        Memo->Lines()->Clear();
}

} // namespace kv
