#pragma once
// The about box: the program's name, version and year.

#include "app/DialogContext.h"
#include "platform/gui/Forms.h"

namespace kv {

class TImage;
class TLabel;
class TPkBmpButton;

class TfmAbout : public TForm, public TDialogOnContext {
    KV_CLASS(TfmAbout)
public:
    explicit TfmAbout(TComponent* owner);

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void btnOKClick(TObject* sender);

    TImage* imBase = nullptr;
    TLabel* ProductName = nullptr;
    TLabel* Version = nullptr;
    TPkBmpButton* btnOK = nullptr;
};

} // namespace kv
