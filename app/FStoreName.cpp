/*
 * A name dialog shared by the store and recall preset lists. The list that opens it sets the name,
 * index, title and mode and passes it both lists through SetPresetLists, and FormActivate then
 * enables the edit box only in store mode. OK turns the typed name into the unit's fixed-width
 * field and, through the context's connection, either stores it under the index and updates both
 * lists or recalls the preset, closing this dialog and its list first.
 */
#include "app/FStoreName.h"

#include "app/FRecallPreset.h"
#include "app/FStorePreset.h"
#include "app/LangTables.h"
#include "link/LMainHost.h"
#include "panels/PkBmpButton.h"
#include "platform/core/CodePage.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdEdits.h"

namespace kv {

KV_REGISTER_CLASS(TfmStoreName, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmStoreName::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmStoreName::FormShow);
    b.Method<TNotifyEvent>("FormActivate", &TfmStoreName::FormActivate);
    b.Method<TNotifyEvent>("btnOKClick", &TfmStoreName::btnOKClick);
    b.Method<TNotifyEvent>("bnCancelClick", &TfmStoreName::bnCancelClick);
    b.Method<TKeyEvent>("edNameKeyDown", &TfmStoreName::edNameKeyDown);
}

TfmStoreName::TfmStoreName(TComponent* owner) : TForm(owner) {}

void TfmStoreName::SetPresetLists(TfmStorePreset* store, TfmRecallPreset* recall) {
    storeList = store;
    recallList = recall;
    // Both lists report their destruction here, so Notification can drop a pointer before it
    // dangles.
    for (TComponent* list : {static_cast<TComponent*>(store), static_cast<TComponent*>(recall)})
        if (list)
            list->FreeNotification(this);
}

void TfmStoreName::Notification(TComponent* component, TOperation operation) {
    // The base handler runs first; after that, only removals matter.
    TForm::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (component == storeList)
        storeList = nullptr;
    if (component == recallList)
        recallList = nullptr;
}

void TfmStoreName::FormCreate(TObject*) {
    edName = FindAs<TEdit>(*this, "edName");
    lblPresetName = FindAs<TLabel>(*this, "lblPresetName");
    lTitle = FindAs<TLabel>(*this, "lTitle");
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
    bnCancel = FindAs<TPkBmpButton>(*this, "bnCancel");
    imBase = FindAs<TImage>(*this, "imBase");
}

void TfmStoreName::SetDefaultName(const std::string& name) {
    // Worked example: "Live      \r" becomes "Live", and a name made only of blanks and CRs leaves
    // the box empty.
    const size_t end = name.find_last_not_of(" \r");
    if (edName)
        edName->SetText(end == std::string::npos ? std::string() : name.substr(0, end + 1));
}

void TfmStoreName::SetTitle(const std::string& text) {
    if (lTitle)
        lTitle->SetCaption(text);
}

std::string TfmStoreName::NameField(const std::string& utf8) {
    constexpr size_t kWidth = TPresetListForm::kNameWidth;
    std::string field = ToAnsiCut(utf8, kWidth);
    // resize pads a short result with blanks and cuts a longer one, so the field always has
    // exactly kNameWidth bytes.
    field.resize(kWidth, ' ');
    return field;
}

void TfmStoreName::FormShow(TObject*) {
    SetCaption(UiText("SID_PST_NAME"));
    if (lblPresetName)
        lblPresetName->SetCaption(UiText("SID_PST_NAME"));
    if (btnOK)
        btnOK->SetCaption(UiText("SID_EXIT_OK"));
    if (bnCancel)
        bnCancel->SetCaption(UiText("SID_EXIT_CANCEL"));
}

void TfmStoreName::FormActivate(TObject*) {
    if (!edName)
        return;
    // Storing: typing replaces the name; recalling: the name is only shown.
    edName->SetEnabled(storeMode != 0);
    // In recall mode the name is only shown, so focus and selection are skipped.
    if (storeMode == 0)
        return;
    if (edName->CanFocus())
        edName->SetFocus();
    // With all the text selected, the first keystroke replaces the old name.
    edName->SelectAll();
}

void TfmStoreName::btnOKClick(TObject*) {
    // Without an edit box, an all-blank field is sent.
    const std::string field = NameField(edName ? edName->Text() : std::string());
    // What the unit gets, as the user sees it.
    const std::string shown = FromAnsi(field);
    if (edName)
        edName->SetText(shown);
    TDialogContext* context = Context();
    // Without a context, the dialog counts as offline.
    const bool connected = context && context->SendHost().IsConnected();
    if (storeMode != 0) {
        // Only the progress window shows while the unit stores.
        if (connected && storeList)
            storeList->Hide();
        Close();
        if (storeList)
            storeList->Close();
        const int index = presetIndex;
        const bool stored = context && context->Connection().StorePresetToDevice(index, field);
        // A store the unit never acknowledged leaves the lists as they were; offline they learn the
        // name all the same.
        if (connected && !stored)
            return;
        // Worked example: index 2 is row 3 of the recall list and row 2 of the store list, both
        // labelled U03, because row 0 of the recall list is F00.
        if (recallList)
            recallList->SetPresetName(index + 1, shown);
        if (storeList)
            storeList->SetPresetName(index, shown);
        return;
    }
    if (connected && recallList)
        recallList->Hide();
    Close();
    if (recallList)
        recallList->Close();
    // Here presetIndex is the recall list's row, so 0 recalls the row labelled F00.
    if (context)
        context->Connection().RecallPresetFromDevice(presetIndex);
}

void TfmStoreName::bnCancelClick(TObject*) {
    Close();
}

void TfmStoreName::edNameKeyDown(TObject*, std::uint16_t& key, TShiftState) {
    // Key 13 (Enter) in the edit box acts as OK.
    if (key == 13 && btnOK)
        btnOK->Click();
}

} // namespace kv
