/*
 * Shows the about box: FormCreate binds its image, labels and OK button by their layout names,
 * FormShow sets the title in the window's language, and OK closes it.
 */
#include "app/FAbout.h"

#include "app/LangTables.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/StdPanels.h"

namespace kv {

KV_REGISTER_CLASS(TfmAbout, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmAbout::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmAbout::FormShow);
    b.Method<TNotifyEvent>("btnOKClick", &TfmAbout::btnOKClick);
}

TfmAbout::TfmAbout(TComponent* owner) : TForm(owner) {}

void TfmAbout::FormCreate(TObject*) {
    imBase = FindAs<TImage>(*this, "imBase");
    ProductName = FindAs<TLabel>(*this, "ProductName");
    Version = FindAs<TLabel>(*this, "Version");
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
}

// The title is set at each showing rather than at creation, so it follows the language in force at
// that moment.
void TfmAbout::FormShow(TObject*) {
    SetCaption(UiText("SID_ABOUT"));
}

void TfmAbout::btnOKClick(TObject*) {
    Close();
}

} // namespace kv
