/*
 * Asks for confirmation before the factory default. OK sends the reset through the context's
 * connection and closes; Cancel only closes. All texts are set at each showing from the window's
 * language.
 */
#include "app/FFactory.h"

#include "app/LangTables.h"
#include "panels/PkBmpButton.h"
#include "panels/PkPanel.h"
#include "platform/gui/StdPanels.h"

namespace kv {

KV_REGISTER_CLASS(TfmFactory, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmFactory::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmFactory::FormShow);
    b.Method<TNotifyEvent>("btnOKClick", &TfmFactory::btnOKClick);
    b.Method<TNotifyEvent>("bnCancelClick", &TfmFactory::bnCancelClick);
}

TfmFactory::TfmFactory(TComponent* owner) : TForm(owner) {}

void TfmFactory::FormCreate(TObject*) {
    GroupBox1 = FindAs<TPkGroupBox>(*this, "GroupBox1");
    Image1 = FindAs<TImage>(*this, "Image1");
    lbMessage = FindAs<TLabel>(*this, "lbMessage");
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
    bnCancel = FindAs<TPkBmpButton>(*this, "bnCancel");
    imBase = FindAs<TImage>(*this, "imBase");
}

// The message label takes its SID_FACTORY_DEFAULT text at each showing, replacing whatever text
// the layout gave it.
void TfmFactory::FormShow(TObject*) {
    SetCaption(UiText("SID_INFO_TITLE"));
    if (lbMessage)
        lbMessage->SetCaption(UiText("SID_FACTORY_DEFAULT"));
    if (btnOK)
        btnOK->SetCaption(UiText("SID_EXIT_OK"));
    if (bnCancel)
        bnCancel->SetCaption(UiText("SID_EXIT_CANCEL"));
}

void TfmFactory::btnOKClick(TObject*) {
    // Without a context, OK closes the dialog and sends nothing.
    if (auto* c = Context())
        c->Connection().SendFactoryReset();
    Close();
}

void TfmFactory::bnCancelClick(TObject*) {
    Close();
}

} // namespace kv
