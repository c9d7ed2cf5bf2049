/*
 * Simulates the unit at the byte level. FrameAssembler cuts incoming bytes into frames and
 * ParseFrame checks them. HandleFrame logs each frame addressed to the unit, and Execute or
 * ApplyParameter then changes the current set, the preset slots, the unit-information bytes or the
 * lock, and picks a reply code. Emit wraps the reply in a frame, applies the matching ReplyFaults
 * and queues it as timed chunks in pending_. Pump delivers those chunks in order once the virtual
 * or installed clock reaches their due time. All state sits under mu_; whenever both locks are
 * taken, outMu_ comes first, and the output callback runs with only outMu_ held.
 */
#include "tests/sim/SimUnit.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <utility>

namespace kv::sim {

namespace {

// Frames open with DLE STX and close with DLE ETX before the check byte; no byte stuffing is done,
// so frames are found by their length byte.
constexpr std::uint8_t DLE = 0x10, STX = 0x02, ETX = 0x03;

// Channels 0 and 1 are inputs and 2 to 5 are outputs; link masks, mute and bypass bits are
// numbered within each side.
bool IsInput(int ch) {
    return ch == 0 || ch == 1;
}
bool IsOutput(int ch) {
    return ch >= 2 && ch <= 5;
}
bool IsChannel(int ch) {
    return ch >= 0 && ch <= 5;
}
// A channel's position within its side: inputs 0,1 stay 0,1 and outputs 2..5 become 0..3, the bit
// used in the mute and EQ-bypass words.
int SideIndex(int ch) {
    return IsInput(ch) ? ch : ch - 2;
}

// Offset of a channel's link-mask word, which inputs and outputs keep at different places in their
// records.
std::size_t LinkOffset(int ch) {
    return off::ChannelRecord(ch) + (IsInput(ch) ? off::InLink : off::OutLink);
}

// The channels an edit of `ch` reaches: its link group, the same rule the editor's model follows, so
// that both sides stay equal without a read-back. The group is ch's own mask when that holds ch's bit,
// else the mask of the first lower channel of its side that holds it (ch is a member of that master),
// else ch alone.
// With `ownMaskOnly` the group is ch's own mask, whatever it holds.
std::vector<int> Linked(const Dump& d, int ch, bool ownMaskOnly) {
    const int count = IsInput(ch) ? 2 : 4;
    const int base = IsInput(ch) ? 0 : 2;
    // Example: output 3 has base 2, so its bit is 1 << 1 = 0b0010.
    const unsigned bit = 1u << (ch - base);
    unsigned mask = GetWord(d, LinkOffset(ch));
    // With ownMaskOnly, a mask lacking ch's own bit is used as it is: mask 0 yields no channels,
    // so the edit changes nothing, and a mask naming only other channels edits only them.
    if (!(mask & bit) && !ownMaskOnly) {
        mask = bit;
        for (int c = base; c < ch; ++c)
            if (GetWord(d, LinkOffset(c)) & bit) {
                // Example: output 3 has mask 0 and output 2 has mask 0b0011; bit 0b0010 is found
                // in output 2's mask, so the group is {2, 3}. A channel in no mask keeps mask =
                // bit and is edited alone.
                mask = GetWord(d, LinkOffset(c));
                break;
            }
    }
    std::vector<int> out;
    // Only bits below the side's count are read, so a stray high bit cannot reach a channel of the
    // other side.
    for (int i = 0; i < count; ++i)
        if (mask & (1u << i))
            out.push_back(base + i);
    return out;
}

// Sets or clears one bit of the word at `at`, keeping its other bits.
void SetBit(Dump& d, std::size_t at, int bit, bool on) {
    unsigned w = GetWord(d, at);
    w = on ? (w | (1u << bit)) : (w & ~(1u << bit));
    PutWord(d, at, w);
}

// Copies n payload bytes from p[from] into the dump at `at`; callers check the payload length with
// need() first and must keep the range inside the dump.
void CopyBytes(Dump& d, std::size_t at, const Bytes& p, std::size_t from, std::size_t n) {
    std::memcpy(&d[at], &p[from], n);
}

// Little-endian word, low byte first, so bytes 0x34 0x12 give 0x1234.
std::uint16_t WordOf(const Bytes& p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

// A never-stored slot holds the factory contents with header bytes 0 and 1 zeroed, so byte 0 is
// not 0xFF and SlotUsed and ReadParams report the slot empty.
Dump EmptySlot() {
    Dump d = DefaultDump();
    d[0] = 0;
    d[1] = 0;
    return d;
}

} // namespace

// Example: an empty payload gives 9 bytes with LEN 1. The check byte is the XOR of every byte
// before it, delimiters included, and the length byte holds payload size + 1 in eight bits.
Bytes BuildFrame(std::uint8_t source, std::uint8_t dest, std::uint8_t cmd, const Bytes& payload) {
    Bytes f;
    // Nine fixed bytes: two two-byte delimiters, plus source, dest, LEN, code and check.
    f.reserve(payload.size() + 9);
    for (std::uint8_t b : {DLE, STX, source, dest, static_cast<std::uint8_t>(payload.size() + 1), cmd})
        f.push_back(b);
    for (std::uint8_t b : payload)
        f.push_back(b);
    f.push_back(DLE);
    f.push_back(ETX);
    std::uint8_t x = 0;
    for (std::uint8_t b : f)
        x ^= b;
    f.push_back(x);
    return f;
}

// Rejects a frame with LEN 0, with a size other than LEN + 8, or without DLE ETX just before the
// check byte. A wrong check byte does not reject the frame; it only leaves checkOk false, and
// callers decide what to do.
std::optional<Frame> ParseFrame(const Bytes& f) {
    if (f.size() < 9 || f[0] != DLE || f[1] != STX || f[4] == 0 || f.size() != f[4] + 8u ||
        f[f.size() - 3] != DLE || f[f.size() - 2] != ETX)
        return std::nullopt;
    Frame out;
    out.source = f[2];
    out.dest = f[3];
    out.code = f[5];
    // The payload lies between the code at index 5 and the closing DLE ETX plus check byte.
    out.payload.assign(f.begin() + 6, f.end() - 3);
    std::uint8_t x = 0;
    for (std::size_t i = 0; i + 1 < f.size(); ++i)
        x ^= f[i];
    out.checkOk = x == f.back();
    return out;
}

// buf_ keeps a partial frame across calls, so one frame may arrive over several Push calls and
// several frames may complete in one call.
std::vector<Bytes> FrameAssembler::Push(const std::uint8_t* data, std::size_t n) {
    std::vector<Bytes> frames;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = data[i];
        // Outside a frame, every byte up to the next DLE is skipped.
        if (buf_.empty() && b != DLE)
            continue;
        // After a DLE, only STX continues the frame: 10 10 02 keeps the second DLE as the start,
        // while a DLE followed by any other byte drops both.
        if (buf_.size() == 1 && b != STX) {
            if (b != DLE) // a second DLE may itself start the frame
                buf_.clear();
            continue;
        }
        buf_.push_back(b);
        if (buf_.size() == 5 && buf_[4] == 0) { // no code: cannot be a frame
            buf_.clear();
            continue;
        }
        // The frame is complete once its size reaches LEN + 8; for example, LEN 3 (two payload
        // bytes) ends at 11 bytes. The closing bytes are not checked here; ParseFrame does that.
        if (buf_.size() >= 5 && buf_.size() == buf_[4] + 8u) {
            frames.push_back(std::move(buf_));
            buf_.clear();
        }
    }
    return frames;
}

// Every slot starts empty and the current set starts at factory values; unitInfo_ and levels_ get
// their fixed sizes here, and SetUnitInfo and SetLevels keep them.
SimUnit::SimUnit()
    : current_(DefaultDump()), unitInfo_(kUnitInfoSize), password_{'8', '0', '5', '2'}, levels_(kLevelsSize) {
    stored_.fill(EmptySlot());
    // No meaning is known for these bytes; a recognisable pattern lets tests see that they travel.
    for (std::size_t i = 0; i < kUnitInfoSize; ++i)
        unitInfo_[i] = static_cast<std::uint8_t>(0xA0 + i);
}

// ---- wire and time ------------------------------------------------------------------------------

void SimUnit::SetOutput(Output out) {
    // Takes outMu_ before mu_, in the same order as Pump, so a new callback waits until a running
    // Pump has finished delivering.
    std::lock_guard outLock(outMu_);
    std::lock_guard lock(mu_);
    out_ = std::move(out);
}

// Frames are handled under mu_, and Pump runs only after mu_ is released, because Pump takes
// outMu_ first and taking it while holding mu_ would reverse the lock order.
void SimUnit::Feed(const std::uint8_t* data, std::size_t n) {
    {
        std::lock_guard lock(mu_);
        for (Bytes& f : assembler_.Push(data, n))
            HandleFrame(f);
    }
    Pump();
}

std::vector<Bytes> SimUnit::TakeSent() {
    std::lock_guard lock(mu_);
    // Hands over the collected chunks and leaves sent_ empty.
    return std::exchange(sent_, {});
}

void SimUnit::UseRealTime() {
    // Milliseconds of the steady clock, which never runs backward.
    SetClock([] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    });
}

void SimUnit::SetClock(std::function<std::int64_t()> ms) {
    std::lock_guard lock(mu_);
    clock_ = std::move(ms);
    // Emit and SendUnasked queue nothing earlier than lastDue_; a value left from the old clock
    // would be compared against the new clock's times, so the floor starts again at 0.
    lastDue_ = 0;
}

void SimUnit::AdvanceTime(std::int64_t ms) {
    {
        std::lock_guard lock(mu_);
        // Only the virtual clock moves here; once SetClock or UseRealTime has installed a clock,
        // NowLocked ignores virtualNow_ and this call only pumps.
        virtualNow_ += ms;
    }
    Pump();
}

std::int64_t SimUnit::NowLocked() const {
    // The caller holds mu_; an installed clock takes precedence over the virtual one.
    return clock_ ? clock_() : virtualNow_;
}

std::int64_t SimUnit::NowMs() const {
    std::lock_guard lock(mu_);
    return NowLocked();
}

void SimUnit::Pump() {
    std::lock_guard outLock(outMu_);
    // Each round takes one due chunk from the front under mu_ and delivers it after releasing mu_.
    // The loop ends at the first chunk not yet due, so nothing behind that chunk leaves early.
    for (;;) {
        Output out;
        Bytes chunk;
        {
            std::lock_guard lock(mu_);
            if (pending_.empty() || pending_.front().due > NowLocked())
                return;
            chunk = std::move(pending_.front().bytes);
            // The last chunk of a reply settles one owed reply, which MostUnanswered counts
            // against.
            if (pending_.front().endsReply)
                --owed_;
            pending_.pop_front();
            lastSentMs_ = NowLocked();
            // Without a callback, the chunk collects in sent_ and the loop goes on to the next
            // one.
            if (!out_) {
                sent_.push_back(std::move(chunk));
                continue;
            }
            // A copy of the callback, so it can be called after mu_ is released.
            out = out_;
        }
        out(chunk);
    }
}

bool SimUnit::HasPending() const {
    std::lock_guard lock(mu_);
    return !pending_.empty();
}

std::int64_t SimUnit::LastSentMs() const {
    std::lock_guard lock(mu_);
    return lastSentMs_;
}

// Looks only at the front chunk, the one Pump sends next.
bool SimUnit::HasDue() const {
    std::lock_guard lock(mu_);
    return !pending_.empty() && pending_.front().due <= NowLocked();
}

void SimUnit::DiscardPending() {
    std::lock_guard lock(mu_);
    // Drops queued chunks without sending them and clears every owed reply.
    pending_.clear();
    owed_ = 0;
}

// ---- configuration and state ---------------------------------------------------------------------

void SimUnit::SetDeviceId(std::uint8_t id) {
    std::lock_guard lock(mu_);
    id_ = id;
}
std::uint8_t SimUnit::DeviceId() const {
    std::lock_guard lock(mu_);
    return id_;
}
void SimUnit::SetIdentity(const std::string& text) {
    std::lock_guard lock(mu_);
    identity_ = text;
}
void SimUnit::SetAddressedMaskOnly(bool on) {
    std::lock_guard lock(mu_);
    addressedMaskOnly_ = on;
}
void SimUnit::SetVerifyCheckByte(bool on) {
    std::lock_guard lock(mu_);
    verifyCheck_ = on;
}
Dump SimUnit::Current() const {
    std::lock_guard lock(mu_);
    return current_;
}
void SimUnit::SetCurrent(const Dump& d) {
    std::lock_guard lock(mu_);
    current_ = d;
}
std::uint16_t SimUnit::Word(std::size_t offset) const {
    std::lock_guard lock(mu_);
    // Offsets whose second byte would fall outside the dump read as 0, and SetWord ignores them.
    return offset + 1 < kDumpSize ? GetWord(current_, offset) : 0;
}
void SimUnit::SetWord(std::size_t offset, unsigned value) {
    std::lock_guard lock(mu_);
    if (offset + 1 < kDumpSize)
        PutWord(current_, offset, value);
}
Dump SimUnit::Stored(int preset) const {
    std::lock_guard lock(mu_);
    // Preset 0 is the factory set, built afresh each time; numbers past the slots give an empty
    // Dump{}.
    if (preset == 0)
        return DefaultDump();
    return preset >= 1 && preset <= kPresetSlots ? stored_[static_cast<std::size_t>(preset - 1)] : Dump{};
}
void SimUnit::SetStored(int preset, const Dump& d) {
    std::lock_guard lock(mu_);
    if (preset >= 1 && preset <= kPresetSlots)
        stored_[static_cast<std::size_t>(preset - 1)] = d;
}
bool SimUnit::SlotUsed(int preset) const {
    std::lock_guard lock(mu_);
    // A slot counts as used only when its byte 0 is 0xFF, the mark Store sets.
    return preset >= 1 && preset <= kPresetSlots && stored_[static_cast<std::size_t>(preset - 1)][0] == 0xFF;
}
int SimUnit::CurrentPreset() const {
    std::lock_guard lock(mu_);
    return currentPreset_;
}
void SimUnit::SetCurrentPreset(int preset) {
    std::lock_guard lock(mu_);
    currentPreset_ = preset;
}
Bytes SimUnit::UnitInfo() const {
    std::lock_guard lock(mu_);
    return unitInfo_;
}
void SimUnit::SetUnitInfo(const Bytes& info) {
    std::lock_guard lock(mu_);
    // Zero-filled to kUnitInfoSize first, so a short input leaves zeros and a long one is cut.
    unitInfo_.assign(kUnitInfoSize, 0);
    std::copy_n(info.begin(), std::min(info.size(), kUnitInfoSize), unitInfo_.begin());
}
bool SimUnit::PanelLocked() const {
    std::lock_guard lock(mu_);
    return locked_;
}
void SimUnit::SetPanelLock(bool locked, const std::string& password) {
    std::lock_guard lock(mu_);
    locked_ = locked;
    // The password is kept at 4 bytes: shorter text is padded with zeros and longer text is cut.
    password_.assign(4, 0);
    std::copy_n(password.begin(), std::min<std::size_t>(password.size(), 4), password_.begin());
}
Bytes SimUnit::Password() const {
    std::lock_guard lock(mu_);
    return password_;
}
void SimUnit::SetLevels(const Bytes& payload) {
    std::lock_guard lock(mu_);
    levels_.assign(kLevelsSize, 0);
    std::copy_n(payload.begin(), std::min(payload.size(), kLevelsSize), levels_.begin());
}
Bytes SimUnit::EncodeLevel(float linear) {
    // Takes the float's 32-bit pattern and sends bits 16-23, then 24-31, then 8-15, dropping the
    // lowest byte. For example, 1.0f is 0x3F800000 and encodes as 0x80 0x3F 0x00.
    const auto bits = std::bit_cast<std::uint32_t>(linear);
    return {static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24),
            static_cast<std::uint8_t>(bits >> 8)};
}
std::vector<Command> SimUnit::Received() const {
    std::lock_guard lock(mu_);
    return received_;
}
std::vector<std::uint8_t> SimUnit::ReceivedCodes() const {
    std::lock_guard lock(mu_);
    std::vector<std::uint8_t> codes;
    for (const Command& c : received_)
        codes.push_back(c.code);
    return codes;
}
void SimUnit::ClearReceived() {
    std::lock_guard lock(mu_);
    received_.clear();
    // The peak of unanswered commands restarts along with the log.
    mostUnanswered_ = 0;
}
int SimUnit::ResetCount() const {
    std::lock_guard lock(mu_);
    return resets_;
}
int SimUnit::ReleaseCount() const {
    std::lock_guard lock(mu_);
    return releases_;
}
int SimUnit::RejectedCount() const {
    std::lock_guard lock(mu_);
    return rejected_;
}
int SimUnit::MostUnanswered() const {
    std::lock_guard lock(mu_);
    return mostUnanswered_;
}

int SimUnit::BadCheckCount() const {
    std::lock_guard lock(mu_);
    return badChecks_;
}

// ---- faults --------------------------------------------------------------------------------------

void SimUnit::AddFault(const ReplyFault& f) {
    std::lock_guard lock(mu_);
    faults_.push_back(f);
}
void SimUnit::DropReplies(int times, int onlyCode) {
    // Positional fields follow ReplyFault's order: kind, onlyCode, times, value, gapMs, mask,
    // onlyBlock, skip.
    AddFault({ReplyFault::Drop, onlyCode, times, 0, 0, 0xFF, -1, 0});
}
void SimUnit::DelayReplies(int ms, int times, int onlyCode) {
    AddFault({ReplyFault::Delay, onlyCode, times, ms, 0, 0xFF, -1, 0});
}
void SimUnit::SplitReplies(int chunk, int gapMs, int times, int onlyCode) {
    AddFault({ReplyFault::Split, onlyCode, times, chunk, gapMs, 0xFF, -1, 0});
}
void SimUnit::GarbleReply(int offset, std::uint8_t mask, int times, int onlyCode) {
    AddFault({ReplyFault::Garble, onlyCode, times, offset, 0, mask, -1, 0});
}
// Offset 6 is payload byte 0, and keepCheck also XORs the mask into the check byte so the frame's
// XOR still matches; onlyBlock limits the fault to replies whose byte 0 is `block`.
void SimUnit::GarbleBlockNumber(int block, std::uint8_t mask, int onlyCode, int times, int skip) {
    // Payload byte 0 follows DLE STX, source, dest, length and code.
    AddFault({ReplyFault::Garble, onlyCode, times, 6, 0, mask, block, skip, true});
}
// The mask onlyCode ^ toCode turns the code byte at offset 5 into toCode: for example, 36 ^ 40 =
// 12, and 36 ^ 12 = 40.
void SimUnit::GarbleBlockCode(int block, std::uint8_t toCode, int onlyCode, int times, int skip) {
    // The code follows DLE STX, source, dest and length.
    AddFault({ReplyFault::Garble, onlyCode, times, 5, 0, static_cast<std::uint8_t>(onlyCode ^ toCode), block,
              skip, true});
}
void SimUnit::RepeatReply(int copies, int times, int onlyCode) {
    AddFault({ReplyFault::Repeat, onlyCode, times, copies, 0, 0xFF, -1, 0});
}
void SimUnit::RepeatCleanReply(int onlyCode) {
    // One clean copy, applied once; Emit takes it from the frame before any garble and appends it
    // to the reply's own bytes.
    ReplyFault f{ReplyFault::Repeat, onlyCode, 1, 1, 0, 0xFF, -1, 0};
    f.cleanCopies = true;
    AddFault(f);
}
void SimUnit::AnswerAs(std::uint8_t id, int times, int onlyCode) {
    AddFault({ReplyFault::OtherId, onlyCode, times, id, 0, 0xFF, -1, 0});
}
void SimUnit::SetSilent(bool silent) {
    std::lock_guard lock(mu_);
    silent_ = silent;
    // Ends any SilenceAfter countdown so the unit does not fall silent again on its own.
    silentAfter_ = -1;
}
void SimUnit::SilenceAfter(int replies) {
    std::lock_guard lock(mu_);
    // Counts down in Emit: after `replies` more replies, the next reply finds 0 and the unit goes
    // silent.
    silentAfter_ = replies;
}

void SimUnit::ClearFaults() {
    std::lock_guard lock(mu_);
    faults_.clear();
    // SilenceAfter's countdown is not cleared here, only the silence it may already have caused.
    silent_ = false;
}

void SimUnit::SendUnasked(const Bytes& bytes) {
    std::lock_guard lock(mu_);
    // Queued behind every reply already waiting and never before now. It skips Emit, so silence
    // and faults do not touch it and it adds nothing to owed_.
    const std::int64_t due = std::max(NowLocked(), lastDue_);
    pending_.push_back({due, bytes});
    lastDue_ = due;
}

void SimUnit::SendUnasked(std::uint8_t code, const Bytes& payload) {
    Bytes frame;
    {
        std::lock_guard lock(mu_);
        // Built under mu_ to read id_, then queued by the other overload, which locks mu_ itself;
        // the lock is released first because std::mutex cannot be locked twice by one thread.
        frame = BuildFrame(id_, 0x00, code, payload);
    }
    SendUnasked(frame);
}

// Queues one reply with whatever faults apply to it.
void SimUnit::Emit(std::uint8_t cmd, const Bytes& payload) {
    // Called with mu_ held. Each reply counts silentAfter_ down; once it reaches 0, this reply and
    // every later one is suppressed until SetSilent or ClearFaults clears silent_, although the
    // command has already acted.
    if (silentAfter_ == 0)
        silent_ = true;
    if (silentAfter_ > 0)
        --silentAfter_;
    if (silent_)
        return;
    // Take the faults that match, in the fixed order of their kinds.
    std::vector<ReplyFault> hit;
    bool dropped = false;
    // Kinds are visited in enum order with Drop first, and a drop ends the search, so faults of
    // the other kinds keep their counts for the next reply.
    for (int kind = ReplyFault::Drop; kind <= ReplyFault::OtherId && !dropped; ++kind) {
        for (ReplyFault& f : faults_) {
            if (f.kind != kind || f.times == 0 || (f.onlyCode >= 0 && f.onlyCode != cmd) ||
                (f.onlyBlock >= 0 && (payload.empty() || payload[0] != f.onlyBlock)))
                continue;
            // A matching fault that still has skip left lets this reply pass uncounted; another
            // fault of the same kind may still apply.
            if (f.skip > 0) {
                --f.skip;
                continue;
            }
            // times -1 never reaches 0, so such a fault stays until ClearFaults.
            if (f.times > 0)
                --f.times;
            hit.push_back(f);
            if (kind == ReplyFault::Drop)
                dropped = true;
            break; // one fault of each kind per reply
        }
    }
    // Used-up faults are removed; hit holds copies, so the pointers find returns stay valid.
    std::erase_if(faults_, [](const ReplyFault& f) { return f.times == 0; });
    if (dropped)
        return;

    auto find = [&](ReplyFault::Kind k) -> const ReplyFault* {
        for (const ReplyFault& f : hit)
            if (f.kind == k)
                return &f;
        return nullptr;
    };
    const ReplyFault* other = find(ReplyFault::OtherId);
    // OtherId changes only the source byte; the check byte is computed with it, so the frame stays
    // consistent.
    Bytes frame = BuildFrame(other ? static_cast<std::uint8_t>(other->value) : id_, 0x00, cmd, payload);
    const Bytes clean = frame;
    if (const ReplyFault* g = find(ReplyFault::Garble)) {
        // Negative offsets count from the end: on a 9-byte frame, -1 is index 8, the check byte.
        const long at = g->value < 0 ? static_cast<long>(frame.size()) + g->value : g->value;
        if (at >= 0 && at < static_cast<long>(frame.size())) {
            frame[static_cast<std::size_t>(at)] ^= g->mask;
            // keepCheck has no effect when the garbled byte is the check byte itself, where a
            // second XOR would undo the first.
            if (g->keepCheck && at + 1 < static_cast<long>(frame.size()))
                frame.back() ^= g->mask;
        }
    }
    int copies = 1;
    if (const ReplyFault* r = find(ReplyFault::Repeat)) {
        // Clean copies are appended to the frame itself, so they are split and delayed together
        // with the reply, and only the last of them ends it.
        if (r->cleanCopies) {
            // One write: the reply and its clean copies behind it.
            const std::size_t n = r->copyBytes > 0 ? std::min(r->copyBytes, clean.size()) : clean.size();
            for (int c = 0; c < r->value; ++c)
                frame.insert(frame.end(), clean.begin(), clean.begin() + static_cast<long>(n));
        } else {
            // Plain repeats queue the whole frame again after itself, including any garble.
            copies += std::max(0, r->value);
        }
    }
    const ReplyFault* delay = find(ReplyFault::Delay);
    const ReplyFault* split = find(ReplyFault::Split);

    // FIFO: a reply never overtakes one queued before it, as on a real serial line.
    std::int64_t due = std::max(NowLocked() + (delay ? delay->value : 0), lastDue_);
    const std::size_t chunk =
        split && split->value > 0 ? static_cast<std::size_t>(split->value) : frame.size();
    for (int c = 0; c < copies; ++c) {
        // Each copy is cut into pieces of `chunk` bytes, with later pieces gapMs apart. A copy
        // after the first starts at the due time the previous copy ended with.
        for (std::size_t at = 0, n = 0; at < frame.size(); at += n) {
            if (at > 0 && split)
                due += split->gapMs;
            n = std::min(chunk, frame.size() - at);
            // Example: 13 bytes with chunk 5 give 5, 5, 3; with joinShortTail the second piece
            // sees 3 left and takes them, giving 5 and 8, and a 9-byte frame goes whole.
            if (split && split->joinShortTail && frame.size() - at - n < chunk)
                n = frame.size() - at;
            pending_.push_back({due, Bytes(frame.begin() + static_cast<long>(at),
                                           frame.begin() + static_cast<long>(at + n))});
        }
    }
    // Only the last chunk of the last copy ends the reply, so owed_ rises once per reply and Pump
    // lowers it once.
    pending_.back().endsReply = true;
    ++owed_;
    // Later replies and unasked bytes queue no earlier than this reply's last chunk.
    lastDue_ = due;
}

// ---- commands ------------------------------------------------------------------------------------

void SimUnit::HandleFrame(const Bytes& bytes) {
    // Runs under mu_ from Feed; frames with bad delimiters or length are dropped without being
    // counted.
    std::optional<Frame> f = ParseFrame(bytes);
    if (!f)
        return;
    if (!f->checkOk) {
        // A wrong check byte is counted either way; only with SetVerifyCheckByte(true) is the
        // frame then dropped.
        ++badChecks_;
        if (verifyCheck_)
            return;
    }
    // Only frames addressed to this ID or to 255 are logged and executed.
    if (f->dest != id_ && f->dest != 0xFF)
        return;
    received_.push_back({f->dest, f->code, f->payload, NowLocked()});
    // This command plus every reply still owed are held at once; for example, two queued delayed
    // replies and a new command make 3.
    mostUnanswered_ = std::max(mostUnanswered_, owed_ + 1);
    Bytes reply;
    std::uint8_t replyCode = 0;
    if (!Execute(*f, reply, replyCode)) {
        ++rejected_;
        return;
    }
    // replyCode 0 means the command acts without an answer, as reset and release do.
    if (replyCode != 0)
        Emit(replyCode, reply);
}

// The piece number comes first, then kPieceSize bytes starting at piece * kPieceSize; a number
// past kPieceCount gets the number alone.
Bytes SimUnit::PieceOf(const Dump& d, int piece) const {
    Bytes out;
    out.reserve(1 + kPieceSize);
    out.push_back(static_cast<std::uint8_t>(piece));
    if (piece >= 0 && piece < kPieceCount)
        for (std::size_t i = 0; i < kPieceSize; ++i)
            out.push_back(d[kPieceSize * static_cast<std::size_t>(piece) + i]);
    return out;
}

// Runs one command: false when the unit cannot act on it (it then stays silent); otherwise replyCode
// 0 means the command has no reply.
bool SimUnit::Execute(const Frame& f, Bytes& reply, std::uint8_t& replyCode) {
    const Bytes& p = f.payload;
    auto need = [&](std::size_t n) { return p.size() >= n; };
    auto ack = [&] {
        replyCode = code::Ack;
        return true;
    };
    switch (f.code) {
    case code::McuReset:
        ++resets_;
        return true;
    case code::Probe:
        replyCode = code::Probe;
        return true;
    case code::Release:
        ++releases_;
        return true;
    case code::KeepAlive:
        return ack();
    case code::Identity:
        reply.assign(identity_.begin(), identity_.end());
        replyCode = code::Identity;
        return true;
    case code::CurrentPreset:
        reply = {static_cast<std::uint8_t>(currentPreset_)};
        replyCode = code::CurrentPreset;
        return true;
    case code::ReadEeprom: {
        if (!need(3))
            return false;
        // The address is a little-endian word and the count one byte; bytes past kUnitInfoSize are
        // left out, so the reply may be shorter than asked or empty.
        const std::size_t addr = WordOf(p, 0), count = p[2];
        for (std::size_t i = addr; i < addr + count && i < kUnitInfoSize; ++i)
            reply.push_back(unitInfo_[i]);
        replyCode = code::ReadEeprom;
        return true;
    }
    case code::WriteEeprom: {
        // The second check ensures the payload holds all `count` data bytes; writes past
        // kUnitInfoSize are dropped yet still acknowledged.
        if (!need(3) || !need(3u + p[2]))
            return false;
        const std::size_t addr = WordOf(p, 0), count = p[2];
        for (std::size_t i = 0; i < count && addr + i < kUnitInfoSize; ++i)
            unitInfo_[addr + i] = p[3 + i];
        return ack();
    }
    case code::Recall: {
        // Accepts preset 0..kPresetSlots, where 0 recalls the factory set.
        if (!need(1) || p[0] > kPresetSlots)
            return false;
        const int n = p[0];
        // Acts only for the factory preset or a used slot.
        if (n == 0 || stored_[static_cast<std::size_t>(n - 1)][0] == 0xFF) {
            const Dump src = n == 0 ? DefaultDump() : stored_[static_cast<std::size_t>(n - 1)];
            // The current set's own header bytes stay; the rest becomes the preset.
            std::copy(src.begin() + 2, src.end(), current_.begin() + 2);
            currentPreset_ = n;
        }
        return ack(); // an empty slot is acknowledged and changes nothing
    }
    case code::Store: {
        if (!need(1) || p[0] < 1 || p[0] > kPresetSlots)
            return false;
        Dump& slot = stored_[static_cast<std::size_t>(p[0] - 1)];
        slot = current_;
        // 0xFF in byte 0 marks the slot used, whatever the current set held in its own header
        // bytes.
        slot[0] = 0xFF;
        slot[1] = 0x00;
        currentPreset_ = p[0];
        return ack();
    }
    case code::ReadParams:
        for (const Dump& d : stored_)
            reply.push_back(d[0] == 0xFF ? 0xFF : 0x00);
        replyCode = code::ReadParams;
        return true;
    case code::FactoryDefault:
        // Everything the editor can write goes back to the factory state, the stored presets too: a
        // whole-unit download starts with this and must not leave presets the file does not hold.
        current_ = DefaultDump();
        stored_.fill(EmptySlot());
        currentPreset_ = 0;
        // ReadPresetBlock's source also goes back to the factory set.
        selectedPreset_ = 0;
        return ack();
    case code::ReadPreset:
        // Selects what ReadPresetBlock reads: 0 is the factory set and n is the slot of preset n,
        // whether or not that slot is used.
        if (!need(1) || p[0] > kPresetSlots)
            return false;
        selectedPreset_ = p[0];
        return ack();
    case code::Download: {
        // Unlike Store and Recall, p[1] is a slot index from 0, so p[1] = 0 means preset 1.
        if (!need(2) || p[0] >= kPieceCount || p[1] >= kPresetSlots)
            return false;
        Dump& slot = stored_[p[1]];
        // Up to kPieceSize data bytes follow, and a short payload writes only what it has. Piece 0
        // carries byte 0, so the downloaded bytes themselves decide whether the slot reads as
        // used.
        const std::size_t n = std::min(kPieceSize, p.size() - 2);
        std::copy_n(p.begin() + 2, n, slot.begin() + static_cast<long>(kPieceSize * p[0]));
        reply = {p[0]};
        replyCode = code::Download;
        return true;
    }
    case code::PresetName:
        if (!need(off::PresetNameSize))
            return false;
        // Writes only the current set's name; a stored preset picks it up with the next Store.
        CopyBytes(current_, off::PresetName, p, 0, off::PresetNameSize);
        return ack();
    case code::ReadParamBlock:
        if (!need(1))
            return false;
        reply = PieceOf(current_, p[0]);
        // Answered under ParamBlockReply, not under the request's own code.
        replyCode = code::ParamBlockReply;
        return true;
    case code::ReadPresetBlock: {
        if (!need(1))
            return false;
        const Dump src =
            selectedPreset_ == 0 ? DefaultDump() : stored_[static_cast<std::size_t>(selectedPreset_ - 1)];
        reply = PieceOf(src, p[0]);
        replyCode = code::ReadPresetBlock;
        return true;
    }
    case code::PresetNameOf:
        if (!need(1))
            return false;
        reply = {p[0]};
        reply.resize(1 + off::PresetNameSize, 0);
        // Indexed from 0 like Download; past the slots, the name stays zeros.
        if (p[0] < kPresetSlots)
            std::copy_n(stored_[p[0]].begin() + off::PresetName, off::PresetNameSize, reply.begin() + 1);
        replyCode = code::PresetNameOf;
        return true;
    case code::CopyChannel: {
        // Both channels must exist and be on the same side, since input and output records differ.
        if (!need(2) || !IsChannel(p[0]) || !IsChannel(p[1]) || IsInput(p[0]) != IsInput(p[1]))
            return false;
        const int a = p[0], b = p[1];
        // Band-bypass words are indexed by absolute channel, two bytes each.
        PutWord(current_, off::BandBypass + 2 * static_cast<std::size_t>(b),
                GetWord(current_, off::BandBypass + 2 * static_cast<std::size_t>(a)));
        const std::size_t mute = IsInput(a) ? off::InputMute : off::OutputMute;
        const std::size_t eq = IsInput(a) ? off::InputEqBypass : off::OutputEqBypass;
        // Mute and EQ-bypass bits are numbered per side, so they use SideIndex.
        SetBit(current_, mute, SideIndex(b), GetWord(current_, mute) & (1u << SideIndex(a)));
        SetBit(current_, eq, SideIndex(b), GetWord(current_, eq) & (1u << SideIndex(a)));
        const std::size_t from = IsInput(a) ? off::InGate : off::OutHighPass;
        const std::size_t to = IsInput(a) ? off::InLink : off::OutLink;
        // Copies the record span from the first copied block up to, but not including, the link
        // word, so b keeps its own link mask.
        std::copy(current_.begin() + static_cast<long>(off::ChannelRecord(a) + from),
                  current_.begin() + static_cast<long>(off::ChannelRecord(a) + to),
                  current_.begin() + static_cast<long>(off::ChannelRecord(b) + from));
        return ack();
    }
    case code::LockStatus:
        // Bytes 0..4 belong to locks the editor does not use; byte 5 is the panel lock.
        reply = {0, 0, 0, 0, 0, static_cast<std::uint8_t>(locked_ ? 1 : 0)};
        replyCode = code::LockStatus;
        return true;
    case code::PassSubmit: {
        if (!need(5))
            return false;
        // Only lock 0, the panel lock, can be unlocked; a wrong password leaves the lock as it was
        // and just answers 0.
        const bool ok = p[0] == 0 && std::equal(p.begin() + 1, p.begin() + 5, password_.begin());
        if (ok)
            locked_ = false;
        reply = {p[0], static_cast<std::uint8_t>(ok ? 1 : 0)};
        replyCode = code::PassSubmit;
        return true;
    }
    case code::SetLock:
        if (!need(4))
            return false;
        // The first 4 payload bytes become the password, and the lock takes effect at once.
        password_.assign(p.begin(), p.begin() + 4);
        locked_ = true;
        return ack();
    case code::Levels:
        reply = levels_;
        replyCode = code::Levels;
        return true;
    default:
        // Every other code is tried as a parameter record, and codes unknown there are rejected.
        if (!ApplyParameter(f.code, p))
            return false;
        return ack();
    }
}

// The parameter records: written into the current set, linked channels included where the editor
// links them too.
bool SimUnit::ApplyParameter(std::uint8_t cmd, const Bytes& p) {
    auto need = [&](std::size_t n) { return p.size() >= n; };
    // p[0] is the channel for most records; an empty payload gives -1, which every channel check
    // rejects.
    const int ch = p.empty() ? -1 : p[0];
    auto rec = [](int c) { return off::ChannelRecord(c); };
    switch (cmd) {
    case code::DelayUnit:
        if (!need(1))
            return false;
        // DelayUnit and WorkMode take p[0] as a value, not a channel.
        PutWord(current_, off::DelayUnit, p[0]);
        return true;
    case code::Comp:
    case code::Limit: {
        // The payload is the channel followed by 10 compressor bytes or 8 limiter bytes, for
        // outputs only.
        const std::size_t n = cmd == code::Comp ? 10 : 8;
        if (!need(1 + n) || !IsOutput(ch))
            return false;
        for (int c : Linked(current_, ch, addressedMaskOnly_))
            CopyBytes(current_, rec(c) + (cmd == code::Comp ? off::OutComp : off::OutLimit), p, 1, n);
        return true;
    }
    case code::Gate:
        if (!need(9) || !IsInput(ch))
            return false;
        for (int c : Linked(current_, ch, addressedMaskOnly_))
            CopyBytes(current_, rec(c) + off::InGate, p, 1, 8);
        return true;
    case code::LowPass:
    case code::HighPass: {
        if (!need(4) || !IsChannel(ch))
            return false;
        const bool low = cmd == code::LowPass;
        for (int c : Linked(current_, ch, addressedMaskOnly_)) {
            // Inputs and outputs keep filter frequency and slope at different offsets, so each
            // linked channel picks its own.
            const std::size_t freq = IsInput(c) ? (low ? off::InLowPass : off::InHighPass)
                                                : (low ? off::OutLowPass : off::OutHighPass);
            const std::size_t slope = IsInput(c) ? (low ? off::InLowSlope : off::InHighSlope)
                                                 : (low ? off::OutLowSlope : off::OutHighSlope);
            // p[1..2] is the frequency word and p[3] the slope byte.
            CopyBytes(current_, rec(c) + freq, p, 1, 2);
            current_[rec(c) + slope] = p[3];
        }
        return true;
    }
    case code::Peq: {
        if (!need(9) || !IsChannel(ch) || p[1] >= (IsInput(ch) ? off::InPeqBands : off::OutPeqBands))
            return false;
        // p[1] is the band, bounded by the side's band count; p[2..] holds the band's bytes and
        // p[8] its bypass flag.
        const int band = p[1];
        for (int c : Linked(current_, ch, addressedMaskOnly_)) {
            const std::size_t at = rec(c) + (IsInput(c) ? off::InPeq : off::OutPeq) +
                                   off::PeqBandSize * static_cast<std::size_t>(band);
            CopyBytes(current_, at, p, 2, off::PeqBandSize);
            // For every linked channel, this band's bit in the channel's band-bypass word follows
            // p[8].
            SetBit(current_, off::BandBypass + 2 * static_cast<std::size_t>(c), band, p[8] != 0);
        }
        return true;
    }
    case code::Gain:
    case code::Delay: {
        if (!need(3) || !IsChannel(ch))
            return false;
        for (int c : Linked(current_, ch, addressedMaskOnly_)) {
            const std::size_t at = cmd == code::Gain ? (IsInput(c) ? off::InGain : off::OutGain)
                                                     : (IsInput(c) ? off::InDelay : off::OutDelay);
            CopyBytes(current_, rec(c) + at, p, 1, 2);
        }
        return true;
    }
    case code::Mute:
        if (!need(2) || !IsChannel(ch))
            return false;
        for (int c : Linked(current_, ch, addressedMaskOnly_))
            SetBit(current_, IsInput(c) ? off::InputMute : off::OutputMute, SideIndex(c), p[1] != 0);
        return true;
    case code::Polarity:
        if (!need(2) || !IsChannel(ch))
            return false;
        for (int c : Linked(current_, ch, addressedMaskOnly_))
            PutWord(current_, rec(c) + (IsInput(c) ? off::InPolarity : off::OutPolarity), p[1]);
        return true;
    case code::WorkMode:
        if (!need(2))
            return false;
        PutWord(current_, off::WorkMode, p[0]);
        PutWord(current_, off::SineIndex, p[1]);
        return true;
    case code::Matrix:
        if (!need(2) || !IsOutput(ch))
            return false;
        // Matrix, Link, EqBypass, ChannelName, Mix and GeqBypass act on the addressed channel
        // alone.
        PutWord(current_, rec(ch) + off::OutSource, p[1]);
        return true;
    case code::Link:
        if (!need(2) || !IsChannel(ch))
            return false;
        // Writing a link mask does not touch the channels it names; later linked records read it
        // through Linked.
        PutWord(current_, LinkOffset(ch), p[1]);
        return true;
    case code::EqBypass:
        if (!need(2) || !IsChannel(ch))
            return false;
        SetBit(current_, IsInput(ch) ? off::InputEqBypass : off::OutputEqBypass, SideIndex(ch), p[1] != 0);
        return true;
    case code::ChannelName:
        if (!need(9) || !IsChannel(ch))
            return false;
        CopyBytes(current_, rec(ch) + (IsInput(ch) ? off::InName : off::OutName), p, 1, 8);
        return true;
    case code::Mix:
        if (!need(4) || !IsOutput(ch) || p[1] > 1)
            return false;
        // p[1] picks one of two mix words, and p[2..3] is its value.
        CopyBytes(current_, rec(ch) + off::OutMix + 2 * static_cast<std::size_t>(p[1]), p, 2, 2);
        return true;
    case code::Geq:
        if (!need(4) || !IsInput(ch) || p[1] >= off::GeqBands)
            return false;
        for (int c : Linked(current_, ch, addressedMaskOnly_))
            CopyBytes(current_, rec(c) + off::InGeq + 2 * static_cast<std::size_t>(p[1]), p, 2, 2);
        return true;
    case code::GeqBypass:
        if (!need(2) || !IsInput(ch))
            return false;
        // Inputs are 0 and 1, so ch is also its side bit here.
        SetBit(current_, off::GeqBypass, ch, p[1] != 0);
        return true;
    default:
        return false; // unknown to the unit
    }
}

} // namespace kv::sim
