#include "app/FLockPassWord.h"

#include "app/LangTables.h"
#include "app/TimerComponent.h"
#include "link/LCmd.h"
#include "link/LMainHost.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdPanels.h"
#include "styled/RoundControls.h"

namespace kv {

namespace {
constexpr const char* kHiddenPassword = "****";
} // namespace

KV_REGISTER_CLASS(TfmLockPassWord, TPanelLockForm, b) {
    using F = TfmLockPassWord;
    b.Method<TNotifyEvent>("FormShow", &F::FormShow);
    b.Method<TNotifyEvent>("PkBmpButton1Click", &F::PkBmpButton1Click);
    b.Method<TNotifyEvent>("bnCancelClick", &F::bnCancelClick);
    b.Method<TCloseEvent>("FormClose", &F::FormClose);
    b.Method<TNotifyEvent>("tmCheckTimer", &F::tmCheckTimer);
    b.Method<TNotifyEvent>("tmCmdTimer", &F::tmCmdTimer);
}

TfmLockPassWord::TfmLockPassWord(TComponent* owner) : TPanelLockForm(owner) {}

void TfmLockPassWord::BindControls() {
    bnCancel = FindAs<TPkBmpButton>(*this, "bnCancel");
    tmCheck = FindAs<TTimer>(*this, "tmCheck");
    tmCmd = FindAs<TTimer>(*this, "tmCmd");
}

namespace {
void ShowHiddenPassword(TEmptyEdit* box) {
    if (!box)
        return;
    box->SetText(kHiddenPassword);
    box->SetFocus();
    box->SelectAll();
}
} // namespace

void TfmLockPassWord::FormShow(TObject*) {
    StopTimer(tmCheck);
    StopTimer(tmCmd);
    ended = false;
    ShowTexts("SID_UNLOCK_TITLE", "SID_UNLOCK_PASSWORD", bnCancel, kHiddenPassword);
}

void TfmLockPassWord::PkBmpButton1Click(TObject*) {
    TDialogContext* const c = Context();
    const auto password = PanelPasswordBytes(edName ? edName->Text() : std::string());
    std::uint32_t timeoutMs = 0;
    verdictLink = 0;
    // A prompt left open from a link that went sends to nobody until a unit asks for its password: its
    // wait for a verdict then ends as an unanswered one does.
    if (c && c->Connection().UnitAsksForPassword()) {
        timeoutMs = c->Connection().SendPanelLockRequest(
            CM_MCS_PASS_SUBMIT(static_cast<std::uint8_t>(c->SendHost().GetDeviceId()), 0, password.data()));
        verdictLink = c->Connection().OpenLinkId();
    }
    checkCount = 0;
    checkLimit = AnswerChecks(timeoutMs);
    replyState = kWaiting;
    StartTimer(tmCheck);
}

void TfmLockPassWord::tmCheckTimer(TObject*) {
    ++checkCount;
    StopTimer(tmCheck);
    switch (replyState) {
    case 0:
        MessageDlg("Password Error!!", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        ShowHiddenPassword(edName);
        break;
    case 1:
        StartTimer(tmCmd);
        break;
    case kWaiting:
        // The wait went with the link the password went to: the prompt stays for the next link, which
        // serves it afresh or dismisses it, and nothing of the lost password reaches that link.
        if (VerdictLinkGone())
            break;
        if (checkCount > checkLimit) {
            // The link goes before the message: while the user reads it, the password's last try would
            // otherwise run out and be reported as well.
            bnCancelClick(bnCancel);
            MessageDlg("Check Time Out!", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        } else {
            StartTimer(tmCheck);
        }
        break;
    default:
        break;
    }
}

bool TfmLockPassWord::VerdictLinkGone() const {
    const TDialogContext* const c = Context();
    return verdictLink && (!c || c->Connection().OpenLinkId() != verdictLink);
}

void TfmLockPassWord::tmCmdTimer(TObject*) {
    StopTimer(tmCmd);
    if (auto* c = Context()) {
        LSendHost& host = c->SendHost();
        host.SendCommand(CM_MCS_CMD(static_cast<std::uint8_t>(host.GetDeviceId()), MCS_READ_PARAMS), false);
    }
    ended = true;
    Close();
}

void TfmLockPassWord::bnCancelClick(TObject*) {
    StopTimer(tmCheck);
    StopTimer(tmCmd);
    ended = true;
    // The locked unit's link is not left up; a link whose unit asked for nothing is not this prompt's.
    if (auto* c = Context(); c && c->Connection().UnitAsksForPassword())
        c->Connection().CloseLink();
    Close();
}

void TfmLockPassWord::Dismiss() {
    if (!Modal())
        return;
    StopTimer(tmCheck);
    StopTimer(tmCmd);
    ended = true;
    Close();
    // Gone at once: its loop may end only after a window opened above it (the search) has closed.
    Hide();
}

void TfmLockPassWord::ServeLink() {
    if (!Modal()) {
        ShowModal();
        return;
    }
    // Still in its loop: up again, or still up, for this link's unit, and shown afresh either way (a
    // wait begun for the link that went ends; the box takes the keys).
    const bool shown = Visible();
    ReopenModal();
    if (shown)
        FormShow(this);
}

void TfmLockPassWord::SearchEndedWithoutUnit() {
    TDialogContext* const c = Context();
    if (!c || !c->Connection().HasTransport())
        Dismiss();
}

void TfmLockPassWord::FormClose(TObject*, TCloseAction&) {
    if (!ended)
        bnCancelClick(bnCancel);
}

} // namespace kv
