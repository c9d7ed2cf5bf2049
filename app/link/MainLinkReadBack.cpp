// After the unit identified itself: its panel-lock status, then the read-back of the preset-slot flags,
// the current preset, the 20 preset names and the parameter image in 15 blocks.

#include "app/link/MainLink.h"

#include "app/link/LinkTimeouts.h"

#include "link/LUnitControl.h"
#include "link/UnitImage.h"

bool TMainLink::OnLockStatusReply(const LCmd& reply) {
    if (reply.Payload()[5] != 0) {
        transferState_ = tsUnlockWait;
        // The transfer waits for the user now, not for the unit.
        StopTransferWatchdog();
        view_.StartLinkTimer(LinkTimer::LockPrompt);
        return true;
    }
    // A prompt still open from a link that broke under it was for a unit that is not this one.
    view_.DismissLockPrompt();
    SendCommand(CM_MCS_CMD(Id(), MCS_READ_PARAMS), false);
    return true;
}

void TMainLink::tmLockPromptTimer(kv::TObject*) {
    view_.StopLinkTimer(LinkTimer::LockPrompt);
    if (transferState_ != tsUnlockWait)
        return;
    ShowLockPrompt();
}

void TMainLink::ShowLockPrompt() {
    // One prompt per connection: a repeated lock-status reply never opens a second one.
    if (lockPromptShown_)
        return;
    lockPromptShown_ = 1;
    // The dialog sends the read-params request when the password is right and closes the link when
    // the user cancels.
    view_.ShowLockPrompt();
}

uint32_t TMainLink::SendPanelLockRequest(const LCmd& cmd) {
    LLink* const link = Link();
    if (!link)
        return 0;
    // A second try before the first was answered keeps what was in force before the first.
    if (!timeoutBeforeLockRequest_) {
        timeoutBeforeLockRequest_ = link->Timeout();
        resendsBeforeLockRequest_ = link->RetryLimit();
    }
    // A prompt left open from a link that went took this unit's password before its own showing was
    // due: it serves this link already, and showing it afresh would drop the verdict it now waits for.
    if (cmd.Code() == MCS_PASS_SUBMIT && UnitAsksForPassword())
        lockPromptShown_ = 1;
    const int ms = OnlineTimeoutMs();
    SetLinkTimeout(ms);
    // Its tries last as long as the dialog waits for the answer.
    SetLinkRetryLimit(PanelLockResends(ms, resendsBeforeLockRequest_));
    SendCommand(cmd, true);
    return static_cast<uint32_t>(ms);
}

bool TMainLink::OnReadParamsReply(const LCmd& reply) {
    if (model_ && !model_->StorePresetFlags(reply.Payload()))
        return false;
    // The read-back begins: a locked panel was unlocked, the wait for the user is over.
    if (transferState_ == tsUnlockWait)
        transferState_ = tsIdle;
    SendCommand(CM_MCS_CMD(Id(), MCS_CURRENT_PRESET), true);
    if (model_)
        model_->ResetPresetNamesInDialogs();
    PrepareProgress(windows_.GetLangText("SID_UPLOAD_PARAMETER"), img::kPieceCount);
    view_.StartLinkTimer(LinkTimer::ProcessShow);
    return true;
}

bool TMainLink::OnCurrentPresetFrame(const LCmd& reply) {
    return OnCurrentPresetReply(reply.Payload()[0]);
}

bool TMainLink::OnCurrentPresetReply(uint8_t preset) {
    // 0 is the factory preset, 1..20 the user presets; anything else is not a preset number.
    if (preset > kUserPresets)
        return false;
    currentPreset_ = preset;
    SendCommand(CM_MCS_CMD(Id(), MCS_PRESET_NAME, 0), true);
    return true;
}

bool TMainLink::OnPresetNameReply(const LCmd& reply) {
    const BSTM& payload = reply.Payload();
    // The name asked for (nothing else answers its request).
    const int i = payload[0];
    if (i >= kUserPresets || (model_ && !model_->StorePresetNameInDialogs(i + 1, payload)))
        return false;
    if (i + 1 < kUserPresets)
        SendCommand(CM_MCS_CMD(Id(), MCS_PRESET_NAME, static_cast<uint8_t>(i + 1)), true);
    else
        AskParamBlock(0);
    return true;
}

void TMainLink::AskParamBlock(int block) {
    SendCommand(CM_MCS_CMD(Id(), MCS_READ_PARAM_BLOCK, static_cast<uint8_t>(block)), true);
}

bool TMainLink::OnParamBlockReply(const LCmd& reply) {
    const BSTM& payload = reply.Payload();
    // The block asked for, whole (nothing else answers its request).
    const int block = payload[0];
    if (model_ && !model_->DecodeDump(payload))
        return false;
    windows_.RestoreProgramFolder();
    if (block < img::kPieceCount - 1) {
        AskParamBlock(block + 1);
        // The bar paints at once; it does so while the next block is on the line.
        AfterNextWrite(WM_READ_BACK_PROGRESS, static_cast<uintptr_t>(block));
        return true;
    }
    SendCommand(CM_MCS_CMD(Id(), MCS_KEEP_ALIVE), false);
    StopTransferWatchdog();
    // The full bar, the progress window closed, every control from the model just read, then the levels
    // while online. Closing the window and filling the pages take long enough to hold up the keep-alive,
    // so they wait until it has gone out.
    readBackShowPending_ = true;
    AfterNextWrite(WM_READ_BACK_SHOWN);
    StartLevelPoll();
    return true;
}

void TMainLink::AfterNextWrite(uint32_t msg, uintptr_t wParam) {
    LLink* link = Link();
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    if (link && link->IsOpen())
        link->PostAfterNextWrite(std::move(m));
    else
        Dispatch(m);
}

void TMainLink::ShowReadBackProgress(int position) {
    // A read-back that ended meanwhile has closed the window already.
    if (!readBackShowPending_)
        view_.SetProgressPosition(position);
}

void TMainLink::ShowReadBackDone() {
    if (!readBackShowPending_)
        return;
    readBackShowPending_ = false;
    view_.SetProgressPosition(img::kPieceCount);
    view_.CloseProgressWindow();
    view_.ShowReadBackDone();
}
