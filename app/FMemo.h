#pragma once
// The message list: a memo beside the main window, emptied only by its Clear button.

#include "app/DialogContext.h"
#include "platform/gui/Forms.h"

namespace kv {

class TMemo;
class TButton;

class TfmMemo : public TForm, public TDialogOnContext {
    KV_CLASS(TfmMemo)
public:
    explicit TfmMemo(TComponent* owner);

    void FormCreate(TObject* sender);
    void bnClearMemoClick(TObject* sender);

    TMemo* Memo = nullptr;
    TButton* bnClearMemo = nullptr;
};

} // namespace kv
