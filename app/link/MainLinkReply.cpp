// The dispatch of every reply frame: only the whole answer to the request in flight is acted on, by a
// table of reply code -> (online only, handler); the transfer states that acknowledgements advance; the
// transfer watchdog that ends a transfer which stopped moving.

#include "app/link/MainLink.h"

#include "app/link/LinkTimeouts.h"
#include "link/LExchange.h"
#include "link/PresetFiles.h"

#include <algorithm>

namespace {
// The reply timeout in force, never 0.
uint32_t ReplyTimeoutMs(const LLink& link) {
    return std::max<uint32_t>(link.Timeout(), 1);
}
} // namespace

// Replies of an accepted unit only (online) are ignored before the identity check has passed.
const TMainLink::ReplyRoute TMainLink::kReplyRoutes[] = {
    {MCS_ACK, Accepts::AnyUnit, &TMainLink::OnAck},
    {MCS_PROBE, Accepts::AnyUnit, &TMainLink::OnProbeReply},
    {MCS_IDENTITY, Accepts::AnyUnit, &TMainLink::OnIdentityReply},
    {MCS_CURRENT_PRESET, Accepts::OnlineOnly, &TMainLink::OnCurrentPresetFrame},
    {MCS_READ_PARAMS, Accepts::OnlineOnly, &TMainLink::OnReadParamsReply},
    {MCS_PARAM_BLOCK, Accepts::OnlineOnly, &TMainLink::OnParamBlockReply},
    {MCS_PRESET_NAME, Accepts::OnlineOnly, &TMainLink::OnPresetNameReply},
    {MCS_LOCK_STATUS, Accepts::OnlineOnly, &TMainLink::OnLockStatusReply},
    {MCS_READ_EEPROM, Accepts::OnlineOnly, &TMainLink::OnUnitInfoReply},
    {MCS_READ_PRESET_BLOCK, Accepts::OnlineOnly, &TMainLink::OnPresetBlockReply},
    {MCS_DOWNLOAD, Accepts::OnlineOnly, &TMainLink::OnDownloadAck},
    {MCS_PASS_SUBMIT, Accepts::AnyUnit, &TMainLink::OnPasswordReply},
    {MCS_LEVELS, Accepts::AnyUnit, &TMainLink::OnLevelsReply},
};

const TMainLink::ReplyRoute* TMainLink::RouteOf(uint8_t code) {
    for (const ReplyRoute& route : kReplyRoutes)
        if (route.code == code)
            return &route;
    return nullptr;
}

// The unit's answers name no request, so a frame is acted on only as the whole answer to the request in
// flight (LExchange): a garbled code, number or length can then neither put a value in the model nor
// start a step nobody asked for (a level reply read as the current preset would start a read-back; a
// preset block read as a block of the current settings would turn an upload into one). A frame whose
// check byte the transport does not believe is not read at all, its device ID included: any of its bytes
// may be the garbled one. Anything else, an answer the model refuses included, is no answer: the
// transport keeps the request in flight and asks again at its timeout, then reports a lost reply. What
// answers nothing moves nothing: it is no progress for the transfer watchdog, so a unit that streams
// such frames while it never answers the transfer still has the transfer ended in the watchdog's time.
bool TMainLink::OnLinkFrame(const BSTM& frame, const BSTM& request, bool checkByteBelieved) {
    const LExchange exchange(request);
    // The level request that closes a preset-file load is not asked again: whatever came in its place
    // ends its exchange, and with it the load, whose records were all answered (a unit whose level
    // replies are never believed still has the file).
    if (exchange.RequestCode() == MCS_LEVELS && FileLoadAnswered() &&
        !(checkByteBelieved && exchange.Answers(frame)))
        EndFileLoad();
    if (!IsWholeFrame(frame))
        return false;
    const LCmd reply(frame);
    const bool foreign = checkByteBelieved && reply.Id() != deviceId_;
    // Another unit's reply is never interpreted.
    if (foreign)
        view_.StartLinkTimer(LinkTimer::ComScan);
    if (!checkByteBelieved || foreign || !exchange.Answers(frame))
        return false;
    const uint8_t code = reply.Code();
    const ReplyRoute* route = RouteOf(code);
    if (!route || (route->accepts == Accepts::OnlineOnly && !online_))
        return true;
    // Every answer of a running transfer, acknowledgements included, shows that the unit still answers
    // it; level replies and a keep-alive's acknowledgement do not. Decided before the handlers change
    // the state; the watchdog restarts after them, with the timeout they set.
    const bool answers = code != MCS_LEVELS && (code != MCS_ACK || AckIsTransferStep());
    // While a preset file goes out, every answer but to a level request or a keep-alive is one of its
    // records' (each acknowledged, never refused).
    const uint8_t asked = exchange.RequestCode();
    const bool fileRecord = postOpenState_ == kPostOpenSendingFile && connected_ && asked != MCS_LEVELS &&
                            asked != MCS_KEEP_ALIVE;
    if (fileRecord)
        FileRecordAnswered();
    if (!(this->*route->handler)(reply))
        return false;
    // A panel-lock request went with the online timeout and its dialog's tries only for itself.
    if ((asked == MCS_SET_LOCK || asked == MCS_PASS_SUBMIT) && timeoutBeforeLockRequest_) {
        SetLinkTimeout(static_cast<int>(timeoutBeforeLockRequest_));
        SetLinkRetryLimit(resendsBeforeLockRequest_);
        timeoutBeforeLockRequest_ = 0;
    }
    if ((fileRecord || answers) && transferWatchdog_->Enabled())
        KickTransferWatchdog();
    return true;
}

bool TMainLink::OnAck(const LCmd&) {
    view_.LockAcknowledged();
    const TransferState state = transferState_;
    switch (state) {
    case tsRecall:
        SetLinkTimeout(kReadBackTimeoutMs);
        AskParamBlock(0);
        transferState_ = tsIdle;
        KickTransferWatchdog();
        break;
    case tsStoreName:
        SetLinkTimeout(kStoreTimeoutMs);
        // The number being stored; a store step without one (never begun here) stores the current.
        SendCommand(
            CM_MCS_CMD(Id(), MCS_STORE_PRESET,
                       static_cast<uint8_t>((storePreset_ > 0 ? storePreset_ : currentPreset_) & 0xFF)),
            true);
        view_.SetProgressPosition(1);
        transferState_ = tsStore;
        KickTransferWatchdog();
        break;
    case tsStore:
        ApplyStoredPreset();
        view_.SetProgressPosition(view_.ProgressMax());
        SendCommand(CM_MCS_CMD(Id(), MCS_KEEP_ALIVE), false);
        view_.CloseProgressWindow();
        StartLevelPoll();
        transferState_ = tsIdle;
        StopTransferWatchdog();
        break;
    case tsFactoryReset:
    case tsResync:
        SetLinkTimeout(kReadBackTimeoutMs);
        SendCommand(CM_MCS_CMD(Id(), MCS_READ_PARAMS), true);
        transferState_ = tsIdle;
        KickTransferWatchdog();
        break;
    case tsReadPreset:
        SetLinkTimeout(kPresetReadTimeoutMs);
        SendCommand(CM_MCS_CMD(Id(), MCS_READ_PRESET_BLOCK, 0), true);
        transferState_ = tsIdle;
        KickTransferWatchdog();
        break;
    case tsDownloadStart: {
        transferState_ = tsDownloadPresets;
        const UnitDownload& download = DownloadBuffers();
        SendCommand(CM_MCS_WRITE_EEPROM(Id(), 1, 17, download.unitInfo.data() + 1), true);
        KickTransferWatchdog();
        break;
    }
    case tsDownloadPresets:
        DownloadNextPreset();
        transferState_ = tsIdle;
        break;
    case tsUnlockWait:
        // The unlock prompt waits for the user, not for the unit: an idle keep-alive's acknowledgement
        // does not end that wait (its answer may follow a re-asked lock status within the prompt's delay).
        break;
    default:
        transferState_ = tsIdle;
        break;
    }
    return true;
}

bool TMainLink::OnPasswordReply(const LCmd& reply) {
    // Lock number 0 is the panel lock; the unit's other locks are not the editor's.
    if (reply.Payload()[0] == 0)
        view_.PasswordVerdict(reply.Payload()[1]);
    return true;
}

// A level request queued once the unit has answered as many frames as the file has records waits
// behind whatever of the file is still unanswered, so its reply follows the last record and ends the
// load; a poll sent before the file was opened is answered before the file's first record.
void TMainLink::FileRecordAnswered() {
    AdvanceProgress(1);
    if (++postOpenAnswers_ == kPresetFileRecords)
        SendCommand(CM_MCS_CMD(Id(), MCS_LEVELS), false);
}

bool TMainLink::OnLevelsReply(const LCmd& reply) {
    view_.ShowLevels(reply.Payload());
    // The post-open step is the send path's.
    if (FileLoadAnswered())
        EndFileLoad();
    return true;
}

bool TMainLink::FileLoadAnswered() const {
    return postOpenState_ == kPostOpenSendingFile && postOpenAnswers_ >= kPresetFileRecords;
}

void TMainLink::EndFileLoad() {
    postOpenState_ = 0;
    SendCommand(CM_MCS_CMD(Id(), MCS_KEEP_ALIVE), false);
    view_.CloseProgressWindow();
    StopTransferWatchdog();
}

bool TMainLink::AckIsTransferStep() const {
    return transferState_ != tsIdle && transferState_ != tsUnlockWait;
}

void TMainLink::SetTransferState(TransferState state) {
    transferState_ = state;
    if (state != tsIdle && state != tsUnlockWait)
        KickTransferWatchdog();
}

void TMainLink::SetPostOpenState(int state) {
    postOpenState_ = state;
    postOpenAnswers_ = 0;
    if (state != kPostOpenSendingFile || !connected_)
        return;
    // The bar counts the file's records as the unit answers them; it is full only when all are.
    view_.SetProgressRange(kPresetFileRecords);
    KickTransferWatchdog();
}

void TMainLink::AdvanceProgress(int step) {
    view_.SetProgressPosition(std::min(view_.ProgressPosition() + step, view_.ProgressMax()));
}

const char* TMainLink::IncompleteCopyKey() const {
    if (!connected_)
        return nullptr;
    // A download begins with the factory default: from its first step the unit's presets are gone.
    if (downloadRecord_ >= 1 || transferState_ == tsDownloadStart || transferState_ == tsDownloadPresets)
        return "SID_INFO_DOWNLOAD_INCOMPLETE";
    // A load whose records were all answered left the whole file on the unit, whatever became of the
    // level request after them.
    if (postOpenState_ == kPostOpenSendingFile && !FileLoadAnswered())
        return "SID_INFO_LOAD_INCOMPLETE";
    return nullptr;
}

// ---- transfer watchdog ----

uint32_t TMainLink::TransferWatchdogMs() const {
    const LLink* link = Link();
    if (!link)
        return 0;
    // Longer than the transport takes to report a silent unit, so that its report comes first: frames
    // that answer nothing do not restart the watchdog.
    return ReplyTimeoutMs(*link) * static_cast<uint32_t>(link->TimeoutsUntilLost()) +
           kTransferWatchdogMarginMs;
}

bool TMainLink::TransferWatchdogRunning() const {
    return transferWatchdog_->Enabled();
}

void TMainLink::KickTransferWatchdog() {
    if (!Link())
        return;
    transferWatchdog_->SetEnabled(false);
    transferWatchdog_->SetInterval(TransferWatchdogMs());
    transferWatchdog_->SetEnabled(true);
}

void TMainLink::StopTransferWatchdog() {
    transferWatchdog_->SetEnabled(false);
}

void TMainLink::EndStalledTransfer() {
    StopTransferWatchdog();
    view_.CloseProgressWindow();
    if (!Link())
        return;
    CloseLink();
    view_.LinkBroken(true);
}
