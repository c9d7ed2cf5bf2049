/*
 * Shows one message with an OK button. ShowMessage sets the label and then runs the window
 * modally, so the call returns only after the window closes. FormShow sets the title and the
 * button text in the window's language.
 */
#include "app/FInformation.h"

#include "app/LangTables.h"
#include "panels/PkBmpButton.h"
#include "panels/PkPanel.h"
#include "platform/gui/StdPanels.h"

namespace kv {

KV_REGISTER_CLASS(TfmInformation, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmInformation::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmInformation::FormShow);
    b.Method<TNotifyEvent>("btnOKClick", &TfmInformation::btnOKClick);
}

TfmInformation::TfmInformation(TComponent* owner) : TForm(owner) {}

void TfmInformation::FormCreate(TObject*) {
    GroupBox1 = FindAs<TPkGroupBox>(*this, "GroupBox1");
    Image1 = FindAs<TImage>(*this, "Image1");
    lbMessage = FindAs<TLabel>(*this, "lbMessage");
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
    imBase = FindAs<TImage>(*this, "imBase");
}

void TfmInformation::ShowMessage(const std::string& text) {
    // Without lbMessage the window still shows, only without a message.
    if (lbMessage)
        lbMessage->SetCaption(text);
    ShowModal();
}

void TfmInformation::FormShow(TObject*) {
    SetCaption(UiText("SID_INFO_TITLE"));
    if (btnOK)
        btnOK->SetCaption(UiText("SID_EXIT_OK"));
}

void TfmInformation::btnOKClick(TObject*) {
    Close();
}

} // namespace kv
