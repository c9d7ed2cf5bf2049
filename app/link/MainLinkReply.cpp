// The dispatch of every reply frame: a table of reply code -> (least payload, online only, handler);
// the transfer states that acknowledgements advance; the transfer watchdog that ends a transfer which
// stopped moving.

#include "app/link/MainLink.h"

#include "app/link/LinkTimeouts.h"
#include "link/PresetFiles.h"

#include <algorithm>

namespace {
// A block of the current settings (its number and 50 bytes), the answer to MCS_READ_PARAM_BLOCK.
constexpr uint8_t kReplyParamBlock = 36;
// A block of a stored preset: its number and 50 bytes.
constexpr size_t kBlockReplyBytes = 51;

// USB lets more timeouts pass once its resends are used up, before it reports a lost reply.
uint32_t SilentTimeouts(const LLink& link) {
    return link.GetKind() == LLink::Kind::Usb ? LUsb::kSilentTimeouts : 0;
}

// The reply timeout in force, never 0.
uint32_t ReplyTimeoutMs(const LLink& link) {
    return std::max<uint32_t>(link.Timeout(), 1);
}
} // namespace

// A reply shorter than its handler reads is ignored whole. Replies of an accepted unit only (online)
// are ignored before the identity check has passed. A block answer reaches its handler only as the
// answer of the block request in flight.
const TMainLink::ReplyRoute TMainLink::kReplyRoutes[] = {
    {MCS_ACK, 0, false, false, &TMainLink::OnAck},
    {MCS_PROBE, 0, false, false, &TMainLink::OnProbeReply},
    {MCS_IDENTITY, 0, false, false, &TMainLink::OnIdentityReply},
    {MCS_CURRENT_PRESET, 1, true, false, &TMainLink::OnCurrentPresetFrame},
    {MCS_READ_PARAMS, 20, true, false, &TMainLink::OnReadParamsReply},
    {kReplyParamBlock, kBlockReplyBytes, true, true, &TMainLink::OnParamBlockReply},
    {MCS_PRESET_NAME, 15, true, false, &TMainLink::OnPresetNameReply},
    {MCS_LOCK_STATUS, 6, true, false, &TMainLink::OnLockStatusReply},
    {MCS_READ_EEPROM, 18, true, false, &TMainLink::OnUnitInfoReply},
    {MCS_READ_PRESET_BLOCK, kBlockReplyBytes, true, true, &TMainLink::OnPresetBlockReply},
    {MCS_DOWNLOAD, 1, true, true, &TMainLink::OnDownloadAck},
    {MCS_PASS_SUBMIT, 2, false, false, &TMainLink::OnPasswordReply},
    {MCS_LEVELS, kLevelsPayload, false, false, &TMainLink::OnLevelsReply},
};

const TMainLink::ReplyRoute* TMainLink::RouteOf(uint8_t code) {
    for (const ReplyRoute& route : kReplyRoutes)
        if (route.code == code)
            return &route;
    return nullptr;
}

void TMainLink::OnLinkFrame(const BSTM& frame) {
    if (!IsWholeFrame(frame))
        return;
    const LCmd reply(frame);
    if (reply.Id() != deviceId_) {
        // Another unit answered: its reply is never interpreted. A block request it came after (the
        // unit's own answer with its ID byte garbled) still awaits its answer.
        view_.StartLinkTimer(LinkTimer::ComScan);
        if (awaitedBlock_ >= 0)
            AskBlockAgainLater();
        return;
    }
    const uint8_t code = reply.Code();
    const ReplyRoute* route = RouteOf(code);
    const bool whole = !route || reply.Payload().size() >= route->leastPayload;
    // Every reply of a running transfer, acknowledgements included, shows that the unit still answers
    // it; level replies and a keep-alive's acknowledgement do not. Decided before the handlers change
    // the state; the watchdog restarts after them, with the timeout they set.
    const bool answers = code != MCS_LEVELS && (code != MCS_ACK || AckIsTransferStep());
    if (awaitedBlock_ >= 0) {
        OnBlockAnswer(reply, route, whole);
        if (answers && transferWatchdog_->Enabled())
            KickTransferWatchdog();
        return;
    }
    // While a preset file goes out, every reply but a level reply answers one of its records, whatever
    // its code byte came to read on the line (the check byte is not verified): the transport has taken
    // it as that record's answer and will not send the record again.
    const bool fileRecord =
        postOpenState_ == kPostOpenSendingFile && connected_ && !(code == MCS_LEVELS && whole);
    if (!whole && !fileRecord)
        return;
    const bool progress = fileRecord || answers;
    if (fileRecord)
        FileRecordAnswered();

    if (whole && route && !route->blockAnswer && (!route->onlineOnly || online_))
        (this->*route->handler)(reply);
    if (progress && transferWatchdog_->Enabled())
        KickTransferWatchdog();
}

// While a block request is in flight, what comes is taken for its answer, as the transport takes it for
// the reply. Only the answer the request awaits, its reply code with the block asked for, reaches a
// handler, so that a garbled code byte can neither put a block in another's place nor start another
// step (a preset block read as a block of the current settings would turn an upload into a read-back).
// The check byte is not verified, so anything else is taken for no answer.
void TMainLink::OnBlockAnswer(const LCmd& reply, const ReplyRoute* route, bool whole) {
    if (reply.Code() != awaitedAnswer_ || !whole || reply.Payload()[0] != awaitedBlock_) {
        AskBlockAgainLater();
        return;
    }
    StopBlockReask();
    if (!route->onlineOnly || online_)
        (this->*route->handler)(reply);
}

void TMainLink::OnAck(const LCmd&) {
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
        AskBlock(CM_MCS_CMD(Id(), MCS_READ_PRESET_BLOCK, 0), 0);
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
    default:
        transferState_ = tsIdle;
        break;
    }
}

void TMainLink::OnPasswordReply(const LCmd& reply) {
    // Lock number 0 is the panel lock; the unit's other locks are not the editor's.
    if (reply.Payload()[0] == 0)
        view_.PasswordVerdict(reply.Payload()[1]);
}

// A level request queued once the unit has answered as many frames as the file has records waits
// behind whatever of the file is still unanswered, so its reply follows the last record and ends the
// load; a poll sent before the file was opened is answered before the file's first record.
void TMainLink::FileRecordAnswered() {
    AdvanceProgress(1);
    if (++postOpenAnswers_ == kPresetFileRecords)
        SendCommand(CM_MCS_CMD(Id(), MCS_LEVELS), false);
}

void TMainLink::OnLevelsReply(const LCmd& reply) {
    view_.ShowLevels(reply.Payload());
    // The post-open step is the send path's.
    if (postOpenState_ == kPostOpenSendingFile && postOpenAnswers_ >= kPresetFileRecords) {
        postOpenState_ = 0;
        SendCommand(CM_MCS_CMD(Id(), MCS_KEEP_ALIVE), false);
        view_.CloseProgressWindow();
        StopTransferWatchdog();
    }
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
    if (postOpenState_ == kPostOpenSendingFile)
        return "SID_INFO_LOAD_INCOMPLETE";
    return nullptr;
}

// ---- transfer watchdog ----

uint32_t TMainLink::TransferWatchdogMs() const {
    const LLink* link = Link();
    if (!link)
        return 0;
    const uint32_t tries = static_cast<uint32_t>(link->RetryLimit() + 1) + SilentTimeouts(*link);
    // Longer than the transport's own no-reply report, which comes first when the unit falls silent.
    return ReplyTimeoutMs(*link) * tries + kTransferWatchdogMarginMs;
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

// ---- the block in flight ----

void TMainLink::AskBlock(const LCmd& request, int block) {
    blockRequest_ = request;
    // The current settings' blocks come back under their own code; a stored preset's block and a
    // download block's acknowledgement under the request's.
    awaitedAnswer_ = request.Code() == MCS_READ_PARAM_BLOCK ? kReplyParamBlock : request.Code();
    awaitedBlock_ = block;
    blockReasks_ = 0;
    SendCommand(request, true);
}

// The transport has taken the frame as the reply and will not send the request again: once the reply
// timeout has run the same request goes again, as often as the transport resends for a lost reply;
// when that does not help, the timeout after ends the transfer as a lost reply does.
void TMainLink::AskBlockAgainLater() {
    const LLink* link = Link();
    if (!link || blockReask_->Enabled())
        return;
    const uint32_t timeouts = 1 + (blockReasks_ < link->RetryLimit() ? 0 : SilentTimeouts(*link));
    // Nothing else goes out meanwhile, as while a reply is awaited: a keep-alive would set its own
    // timeout for the rest of the transfer.
    SetKeepAliveSuspended(true);
    blockReask_->SetInterval(ReplyTimeoutMs(*link) * timeouts);
    blockReask_->SetEnabled(true);
}

void TMainLink::BlockReaskDue() {
    StopBlockReask();
    const LLink* link = Link();
    if (!link || awaitedBlock_ < 0)
        return;
    if (blockReasks_ >= link->RetryLimit()) {
        EndStalledTransfer();
        return;
    }
    ++blockReasks_;
    SendCommand(blockRequest_, true);
    KickTransferWatchdog();
}

void TMainLink::StopBlockReask() {
    if (!blockReask_->Enabled())
        return;
    blockReask_->SetEnabled(false);
    SetKeepAliveSuspended(false);
}
