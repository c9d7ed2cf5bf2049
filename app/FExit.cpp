#include "app/FExit.h"

#include "app/LangTables.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/StdCtrls.h"

#include <QWidget>
#include <QWindow>

namespace kv {

KV_REGISTER_CLASS(TfmExit, TForm, b) {
    b.Method<TNotifyEvent>("FormCreate", &TfmExit::FormCreate);
    b.Method<TNotifyEvent>("FormShow", &TfmExit::FormShow);
    b.Method<TNotifyEvent>("btnOKClick", &TfmExit::btnOKClick);
    b.Method<TNotifyEvent>("btnExitClick", &TfmExit::btnExitClick);
}

TfmExit::TfmExit(TComponent* owner) : TForm(owner) {}

void TfmExit::FormCreate(TObject*) {
    imBase = FindAs<TImage>(*this, "imBase");
    lbExit = FindAs<TLabel>(*this, "lbExit");
    btnOK = FindAs<TPkBmpButton>(*this, "btnOK");
    btnCancel = FindAs<TPkBmpButton>(*this, "btnCancel");
}

void TfmExit::FormShow(TObject*) {
    SetCaption(UiText("SID_INFO_TITLE"));
    if (lbExit)
        lbExit->SetCaption(UiText("SID_EXIT_QUIT"));
    if (btnOK)
        btnOK->SetCaption(UiText("SID_EXIT_OK"));
    if (btnCancel)
        btnCancel->SetCaption(UiText("SID_EXIT_CANCEL"));
}

// A dialog that no window owns can open behind the window whose close box asked for it.
void TfmExit::KeepAbove(TCustomForm& owner) {
    QWidget* dialog = Widget();
    QWidget* main = owner.Widget();
    if (!dialog || !main)
        return;
    // Both need their native windows to name one the other's owner.
    dialog->winId();
    main->winId();
    if (dialog->windowHandle() && main->windowHandle())
        dialog->windowHandle()->setTransientParent(main->windowHandle());
}

void TfmExit::ShowOver(TCustomForm& owner) {
    KeepAbove(owner);
    Show();
}

// The dialog goes away with the main window, which now closes for good.
void TfmExit::btnOKClick(TObject*) {
    if (auto* c = Context())
        c->AnswerExit(true);
    Close();
}

void TfmExit::btnExitClick(TObject*) {
    Close();
    if (auto* c = Context())
        c->AnswerExit(false);
}

} // namespace kv
