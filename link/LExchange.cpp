#include "link/LExchange.h"

#include <utility>

namespace {

// Offsets of the frame's header (see LCmd.h).
constexpr size_t kSenderByte = 2;
constexpr size_t kReceiverByte = 3;
constexpr size_t kLengthByte = 4;
constexpr size_t kCodeByte = 5;
constexpr size_t kPayloadByte = 6;

// A block of the current settings or of a stored preset: its number and 50 bytes.
constexpr size_t kBlockAnswer = 51;
// The answer to a block of a download: the block's number.
constexpr size_t kDownloadAnswer = 1;
// The current preset's number.
constexpr size_t kCurrentPresetAnswer = 1;
// One flag for each of the 20 preset slots.
constexpr size_t kSlotFlagsAnswer = 20;
// The name's index and its 14 bytes.
constexpr size_t kPresetNameAnswer = 15;
// The lock states; byte 5 is the panel lock.
constexpr size_t kLockStatusAnswer = 6;
// The lock number and the verdict.
constexpr size_t kPasswordAnswer = 2;
// The unit's model and version text.
constexpr size_t kIdentityAnswer = 11;
// The count byte of a device-memory read: its answer carries that many bytes.
constexpr size_t kReadCountByte = kPayloadByte + 2;

LAwaitedAnswer Own(uint8_t code, size_t size) {
    LAwaitedAnswer a;
    a.code = code;
    a.size = size;
    a.sent = size;
    return a;
}

LAwaitedAnswer Numbered(uint8_t code, size_t size, LAwaitedAnswer::Size rule) {
    LAwaitedAnswer a = Own(code, size);
    a.sameNumber = true;
    a.sizeRule = rule;
    return a;
}

} // namespace

LExchange::LExchange(BSTM request) : request_(std::move(request)), awaited_(AwaitedAnswerOf(request_)) {}

LAwaitedAnswer LExchange::AwaitedAnswerOf(const BSTM& request) {
    using Size = LAwaitedAnswer::Size;
    LAwaitedAnswer none;
    none.answered = false;
    if (request.size() <= kCodeByte)
        return none;
    switch (request[kCodeByte]) {
    case MCS_PROBE: {
        LAwaitedAnswer a = Own(MCS_PROBE, 0);
        a.checkByteCounts = false;
        return a;
    }
    case MCS_IDENTITY: {
        LAwaitedAnswer a = Own(MCS_IDENTITY, 0);
        a.sent = kIdentityAnswer;
        return a;
    }
    case MCS_CURRENT_PRESET:
        return Own(MCS_CURRENT_PRESET, kCurrentPresetAnswer);
    case MCS_READ_PARAMS:
        return Own(MCS_READ_PARAMS, kSlotFlagsAnswer);
    case MCS_LOCK_STATUS:
        return Own(MCS_LOCK_STATUS, kLockStatusAnswer);
    case MCS_READ_EEPROM:
        return Own(MCS_READ_EEPROM, request.size() > kReadCountByte ? request[kReadCountByte] : 0);
    case MCS_READ_PARAM_BLOCK:
        return Numbered(MCS_PARAM_BLOCK, kBlockAnswer, Size::Exactly);
    case MCS_READ_PRESET_BLOCK:
        return Numbered(MCS_READ_PRESET_BLOCK, kBlockAnswer, Size::Exactly);
    case MCS_DOWNLOAD:
        return Numbered(MCS_DOWNLOAD, kDownloadAnswer, Size::Exactly);
    case MCS_PRESET_NAME:
        return Numbered(MCS_PRESET_NAME, kPresetNameAnswer, Size::AtLeast);
    case MCS_PASS_SUBMIT:
        return Numbered(MCS_PASS_SUBMIT, kPasswordAnswer, Size::AtLeast);
    case MCS_LEVELS: {
        LAwaitedAnswer a = Own(MCS_LEVELS, kLevelsPayload);
        a.askedAgain = false;
        return a;
    }
    case MCS_MCU_RESET:
    case MCS_RELEASE:
        return none;
    default:
        // Every other command, the keep-alive included, is acknowledged.
        return Own(MCS_ACK, 0);
    }
}

bool LExchange::Answers(const BSTM& frame) const {
    if (!InFlight() || !awaited_.answered || !FramedRight(frame))
        return false;
    const LCmd reply(frame);
    if (reply.Id() != request_[kReceiverByte] || reply.Code() != awaited_.code)
        return false;
    const BSTM& payload = reply.Payload();
    if (awaited_.sizeRule == LAwaitedAnswer::Size::Exactly ? payload.size() != awaited_.size
                                                           : payload.size() < awaited_.size)
        return false;
    if (awaited_.sameNumber &&
        (payload.empty() || request_.size() <= kPayloadByte || payload[0] != request_[kPayloadByte]))
        return false;
    return true;
}

bool LExchange::MayBecomeAnswer(const BSTM& partial) const {
    if (!InFlight() || !awaited_.answered)
        return false;
    const auto has = [&](size_t i) { return partial.size() > i; };
    if (has(kSenderByte) && partial[kSenderByte] != request_[kReceiverByte])
        return false;
    if (has(kLengthByte) && partial[kLengthByte] != awaited_.sent + 1)
        return false;
    if (has(kCodeByte) && partial[kCodeByte] != awaited_.code)
        return false;
    if (awaited_.sameNumber && has(kPayloadByte) &&
        (request_.size() <= kPayloadByte || partial[kPayloadByte] != request_[kPayloadByte]))
        return false;
    return true;
}

bool LExchange::CheckByteTaken(const BSTM& frame, bool askedSince, bool remember) {
    // A frame that is not whole is no answer whatever its last byte.
    if (!IsWholeFrame(frame) || CheckByteMatches(frame) || (!awaited_.checkByteCounts && Answers(frame)))
        return true;
    if (!awaited_.askedAgain)
        return false;
    if (askedSince && frame == mismatched_)
        return true;
    // Another frame (one found among the bytes of a frame not framed right, say, or one that ran into the
    // answer to a later try) must not take the place of the answer whose copy is due.
    if (remember && InFlight() && FramedRight(frame) && frame[kSenderByte] == request_[kReceiverByte])
        mismatched_ = frame;
    return false;
}
