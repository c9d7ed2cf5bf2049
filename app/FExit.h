#pragma once
// The quit dialog: asks before the editor ends. OK confirms and closes the main window; Cancel leaves
// everything as it was.

#include "app/DialogContext.h"
#include "platform/gui/Forms.h"

namespace kv {

class TLabel;
class TImage;
class TPkBmpButton;

class TfmExit : public TForm, public TDialogOnContext {
    KV_CLASS(TfmExit)
public:
    explicit TfmExit(TComponent* owner);

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void btnOKClick(TObject* sender);
    void btnExitClick(TObject* sender);
    // The dialog belongs to `owner`: the window manager keeps it above it.
    void KeepAbove(TCustomForm& owner);
    // Shown (not modal) above `owner`.
    void ShowOver(TCustomForm& owner);

    TImage* imBase = nullptr;
    TLabel* lbExit = nullptr;
    TPkBmpButton* btnOK = nullptr;
    TPkBmpButton* btnCancel = nullptr;
};

} // namespace kv
