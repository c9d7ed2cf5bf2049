/*
 * Keeps a byte image of the unit's settings, seeded from a default built once, and keeps it and
 * the unit in step. Getters read words and bytes at offsets worked out from the channel's side
 * (channels 0–1 are inputs, 2–5 outputs). Most setters write the image for every channel of the
 * link group, then send one command addressed to the group's master through the send host. Matrix,
 * mix, link, name and delay-unit setters touch only the named channel or field. Reply stores put
 * preset flags, unit info and dump pieces in place; a dump reaches the image or a preset slot only
 * when its last piece arrives.
 */
#include "link/LUnitControl.h"

#include <algorithm>
#include <cstring>

#include "link/LMainHost.h"
#include "platform/core/CodePage.h"

using namespace img;

namespace {

constexpr int kChannels = 6;
// Flags are indexed from 0, while preset slots run from 1 to kPresetSlots in the dump and
// name-list calls.
constexpr size_t kPresetFlagCount = 20;
constexpr int kPresetSlots = 20;
// Only this piece's arrival marks a dump as complete; the earlier pieces are not counted.
constexpr int kLastPiece = kPieceCount - 1;

bool ValidChannel(int ch) {
    return ch >= 0 && ch < kChannels;
}
// PeqBands depends on the channel's side, so callers check ValidChannel first.
bool ValidBand(int ch, int band) {
    return band >= 0 && band < PeqBands(ch);
}
bool ValidOutput(int ch) {
    return ch >= 2 && ch < kChannels;
}
bool ValidInput(int ch) {
    return ch == 0 || ch == 1;
}
// Only inputs carry graphic-EQ bands.
bool ValidGeqBand(int ch, int band) {
    return ValidInput(ch) && band >= 0 && band < kGeqBands;
}
bool ValidInputIndex(int input) {
    return input == 0 || input == 1;
}

// Offsets of the fields that inputs and outputs both carry, relative to the image.
size_t GainAt(int ch) {
    // Each of these picks the input or output offset constant by side, e.g. channel 0 gives
    // ChannelOffset(0) + kInGain and channel 4 gives ChannelOffset(4) + kOutGain.
    return ChannelOffset(ch) + (IsInput(ch) ? kInGain : kOutGain);
}
size_t PolarityAt(int ch) {
    return ChannelOffset(ch) + (IsInput(ch) ? kInPolarity : kOutPolarity);
}
size_t DelayAt(int ch) {
    return ChannelOffset(ch) + (IsInput(ch) ? kInDelay : kOutDelay);
}
size_t LinkAt(int ch) {
    return ChannelOffset(ch) + (IsInput(ch) ? kInLink : kOutLink);
}
size_t HpFreqAt(int ch) {
    return ChannelOffset(ch) + (IsInput(ch) ? kInHpFreq : kOutHpFreq);
}
size_t LpFreqAt(int ch) {
    return ChannelOffset(ch) + (IsInput(ch) ? kInLpFreq : kOutLpFreq);
}
size_t HpSlopeAt(int ch) {
    return ChannelOffset(ch) + (IsInput(ch) ? kInHpSlope : kOutHpSlope);
}
size_t LpSlopeAt(int ch) {
    return ChannelOffset(ch) + (IsInput(ch) ? kInLpSlope : kOutLpSlope);
}
size_t PeqAt(int ch, int band) {
    // A PEQ band is kPeqBandSize bytes: gain word, frequency word, then a Q byte and a type byte,
    // as ReadPeq reads them; band 2 starts two band sizes past the channel's first band.
    return ChannelOffset(ch) + (IsInput(ch) ? kInPeq : kOutPeq) + kPeqBandSize * static_cast<size_t>(band);
}
size_t GeqAt(int ch, int band) {
    // Two bytes per band, always from kInGeq, so the offset only means something for an input.
    return ChannelOffset(ch) + kInGeq + 2 * static_cast<size_t>(band);
}
size_t BandBypassAt(int ch) {
    // One word per channel for all six channels, counted from kBandBypass0 rather than the
    // channel's record: channel 3 gives kBandBypass0 + 6. Bit n of the word is PEQ band n.
    return kBandBypass0 + 2 * static_cast<size_t>(ch);
}
// The mute and whole-PEQ bypass masks of a side.
size_t MuteAt(int ch) {
    // One word per side; each channel owns its SideBit in it.
    return IsInput(ch) ? kInputMute : kOutputMute;
}
size_t EqBypassAt(int ch) {
    return IsInput(ch) ? kEqBypassIn : kEqBypassOut;
}

// The device ID goes into commands as a single byte.
uint8_t Id(const LSendHost& host) {
    return static_cast<uint8_t>(host.GetDeviceId());
}
uint8_t U8(int v) {
    return static_cast<uint8_t>(v);
}

uint16_t ReadWord(const Image& im, size_t off) {
    return GetWord(im.data() + off);
}

PeqBand ReadPeq(const Image& im, size_t off) {
    PeqBand b;
    b.gain = GetWord(im.data() + off);
    b.freq = GetWord(im.data() + off + 2);
    b.q = im[off + 4];
    b.type = im[off + 5];
    return b;
}

// For example, word 0b0101 with bit 0b0010 on gives 0b0111; with bit 0b0100 off it gives 0b0001.
uint16_t WithBit(uint16_t word, uint16_t bit, bool on) {
    return static_cast<uint16_t>(on ? (word | bit) : (word & ~bit));
}

// Copies the text's bytes without a terminating zero; what follows in the field keeps its earlier
// bytes, zeros in a fresh image.
void PutText(Image& im, size_t off, const char* text) {
    std::memcpy(im.data() + off, text, std::strlen(text));
}

Image BuildDefaultImage() {
    // Every field not put below stays zero.
    Image im{};
    auto put = [&im](size_t off, uint16_t w) { img::PutWord(im.data() + off, w); };
    PutText(im, kPresetName, "Default Preset");

    static const char* const kInputNames[] = {"InA", "InB"};
    static const uint16_t kInputPeqFreq[kInputPeqBands] = {41, 71, 101, 140, 170, 200, 240, 270};
    for (int ch = 0; ch < 2; ++ch) {
        const size_t base = ChannelOffset(ch);
        PutText(im, base + kInName, kInputNames[ch]);
        put(base + kInGate + 0, 0);  // attack
        put(base + kInGate + 2, 99); // release
        put(base + kInGate + 4, 99); // hold
        put(base + kInGate + 6, 0);  // threshold
        for (int band = 0; band < kGeqBands; ++band)
            put(GeqAt(ch, band), 120);
        for (int band = 0; band < kInputPeqBands; ++band) {
            put(PeqAt(ch, band), 120);
            put(PeqAt(ch, band) + 2, kInputPeqFreq[band]);
            im[PeqAt(ch, band) + 4] = 35;
        }
        // Each input's link mask holds only its own bit, so GroupMaster makes it its own master
        // and it forms a group of one.
        put(base + kInLink, static_cast<uint16_t>(1u << ch));
    }

    static const char* const kOutputNames[] = {"Out1", "Out2", "Out3", "Out4"};
    static const uint16_t kOutputPeqFreq[kOutputPeqBands] = {31, 63, 95, 127, 158, 190, 222, 253, 285};
    for (int k = 0; k < 4; ++k) {
        // Outputs 0–3 of the side are channels 2–5; their SideBit is bit k.
        const int ch = k + 2;
        const size_t base = ChannelOffset(ch);
        PutText(im, base + kOutName, kOutputNames[k]);
        // Source bit 1 << input as SetMatrixRoute sets it: channels 2 and 4 take input 0, channels
        // 3 and 5 take input 1.
        put(base + kOutSource, k % 2 == 0 ? 1 : 2);
        put(base + kOutMix, 280);
        put(base + kOutMix + 2, 280);
        for (int band = 0; band < kOutputPeqBands; ++band) {
            put(PeqAt(ch, band), 120);
            put(PeqAt(ch, band) + 2, kOutputPeqFreq[band]);
            im[PeqAt(ch, band) + 4] = 35;
        }
        const uint16_t comp[] = {0, 49, 499, 0, 220};
        for (size_t i = 0; i < 5; ++i)
            put(base + kOutComp + 2 * i, comp[i]);
        const uint16_t limit[] = {49, 499, 0, 220};
        for (size_t i = 0; i < 4; ++i)
            put(base + kOutLimit + 2 * i, limit[i]);
        put(base + kOutLink, static_cast<uint16_t>(1u << k));
    }

    for (int ch = 0; ch < kChannels; ++ch) {
        put(LpFreqAt(ch), 300); // high-pass index 0, both slopes 0 (off)
        put(GainAt(ch), 280);
    }
    return im;
}

} // namespace

// The image starts as a copy of the default.
LUnitControl::LUnitControl(LSendHost& send, LModelHost* windows)
    : send_(send), windows_(windows), image_(DefaultImage()) {}

const Image& LUnitControl::DefaultImage() {
    // Built on the first call only; the static's initialisation is thread-safe under C++11.
    static const img::Image image = BuildDefaultImage();
    return image;
}

// ---- getters ----
// A channel, band or input that names nothing in the image gives the type's default (0, false, an
// empty record) and reads nothing: the image holds only what the channel's side carries.

uint16_t LUnitControl::GetGain(int ch) const {
    return ValidChannel(ch) ? Word(GainAt(ch)) : 0;
}
uint16_t LUnitControl::GetDelay(int ch) const {
    return ValidChannel(ch) ? Word(DelayAt(ch)) : 0;
}
bool LUnitControl::GetPolarity(int ch) const {
    return ValidChannel(ch) && Word(PolarityAt(ch)) != 0;
}
bool LUnitControl::IsMuted(int ch) const {
    return ValidChannel(ch) && (Word(MuteAt(ch)) & SideBit(ch)) != 0;
}

bool LUnitControl::IsPeqBandBypassed(int ch, int band) const {
    // Bit band of the channel's bypass word: with word 0b1000, band 3 reads as bypassed.
    return ValidChannel(ch) && ValidBand(ch, band) && ((Word(BandBypassAt(ch)) >> band) & 1u) != 0;
}

PeqBand LUnitControl::GetPeqBand(int ch, int band) const {
    return ValidChannel(ch) && ValidBand(ch, band) ? ReadPeq(image_, PeqAt(ch, band)) : PeqBand{};
}

// Outputs have no graphic EQ.
uint16_t LUnitControl::GetGeqBand(int ch, int band) const {
    return ValidGeqBand(ch, band) ? Word(GeqAt(ch, band)) : 0;
}

// Reads the built default, not the current image, so it gives the same band whatever has been set
// since.
PeqBand LUnitControl::GetDefaultPeqBand(int ch, int band) {
    return ValidChannel(ch) && ValidBand(ch, band) ? ReadPeq(DefaultImage(), PeqAt(ch, band)) : PeqBand{};
}

uint16_t LUnitControl::GetDefaultGeqBand(int ch, int band) {
    return ValidGeqBand(ch, band) ? ReadWord(DefaultImage(), GeqAt(ch, band)) : 0;
}

// The gate is an input's; compressor, limiter, source and mix are an output's.
GateRecord LUnitControl::GetGate(int ch) const {
    if (!ValidInput(ch))
        return {};
    const size_t off = ChannelOffset(ch) + kInGate;
    // The four words in the order SetGate writes them: attack, release, hold, threshold.
    return {Word(off), Word(off + 2), Word(off + 4), Word(off + 6)};
}

CompRecord LUnitControl::GetComp(int ch) const {
    if (!ValidOutput(ch))
        return {};
    const size_t off = ChannelOffset(ch) + kOutComp;
    return {Word(off), Word(off + 2), Word(off + 4), Word(off + 6), Word(off + 8)};
}

LimitRecord LUnitControl::GetLimit(int ch) const {
    if (!ValidOutput(ch))
        return {};
    const size_t off = ChannelOffset(ch) + kOutLimit;
    return {Word(off), Word(off + 2), Word(off + 4), Word(off + 6)};
}

FilterRecord LUnitControl::GetFilters(int ch) const {
    if (!ValidChannel(ch))
        return {};
    return {Word(HpFreqAt(ch)), Word(LpFreqAt(ch)), image_[HpSlopeAt(ch)], image_[LpSlopeAt(ch)]};
}

bool LUnitControl::IsPresetSlotUsed(int n) const {
    return n >= 0 && n < static_cast<int>(kPresetFlagCount) && presetFlags_[static_cast<size_t>(n)] != 0;
}

std::array<uint8_t, 14> LUnitControl::PresetName() const {
    std::array<uint8_t, 14> name{};
    // The name is copied as 14 raw bytes, with no terminator added.
    std::copy_n(image_.begin() + kPresetName, name.size(), name.begin());
    return name;
}

std::array<uint8_t, 8> LUnitControl::GetChannelName(int ch) const {
    std::array<uint8_t, 8> name{};
    if (ValidChannel(ch))
        std::copy_n(Ch(ch), name.size(), name.begin());
    return name;
}

uint16_t LUnitControl::GetLinkMask(int ch) const {
    return ValidChannel(ch) ? Word(LinkAt(ch)) : 0;
}
// A channel whose own mask holds its bit is a master; otherwise its master is the lowest earlier
// channel of its side whose mask holds that bit. Example: channel 2's mask 0b0011 and channel 3's
// mask 0 make channel 2 the master of 3.
int LUnitControl::GroupMaster(int ch) const {
    if (!ValidChannel(ch))
        return ch;
    const int first = FirstOfSide(ch);
    const uint16_t bit = SideBit(ch);
    if (GetLinkMask(ch) & bit)
        return ch;
    for (int c = first; c < ch; ++c)
        if (GetLinkMask(c) & bit)
            return c;
    return ch;
}

uint16_t LUnitControl::GroupMask(int ch) const {
    if (!ValidChannel(ch))
        return 0;
    // When GroupMaster fell through to ch itself without ch's own bit set, the mask below lacks
    // that bit and ch stands alone.
    const uint16_t mask = GetLinkMask(GroupMaster(ch));
    // A member whose master no longer holds it stands alone.
    return mask & SideBit(ch) ? mask : SideBit(ch);
}

uint16_t LUnitControl::GetSourceMask(int ch) const {
    return ValidOutput(ch) ? Word(ChannelOffset(ch) + kOutSource) : 0;
}

uint16_t LUnitControl::GetMixLevel(int ch, int input) const {
    if (!ValidOutput(ch) || !ValidInputIndex(input))
        return 0;
    // One word per input, input 1 two bytes past input 0.
    return Word(ChannelOffset(ch) + kOutMix + 2 * static_cast<size_t>(input));
}

uint16_t LUnitControl::GetDelayUnit() const {
    return Word(kDelayUnit);
}
uint16_t LUnitControl::GetEqBypassMask(int ch) const {
    return ValidChannel(ch) ? Word(EqBypassAt(ch)) : 0;
}
uint16_t LUnitControl::GetGeqBypassMask() const {
    return Word(kGeqBypass);
}
uint16_t LUnitControl::GetWorkMode() const {
    return Word(kWorkMode);
}
uint16_t LUnitControl::GetSineIndex() const {
    return Word(kSineIndex);
}

// ---- setters ----

// Runs write(c) for every channel of ch's link group, lowest bit first; a member of a group writes the
// whole group, as its master would. Bits beyond the side's channels name nothing and are skipped.
template <typename F> void LUnitControl::ForLinked(int ch, F&& write) {
    // Example: channel 3 in a group whose master has mask 0b0011 runs write(2) and write(3). An
    // input reads only mask bits 0 and 1.
    const uint16_t mask = GroupMask(ch);
    const int first = FirstOfSide(ch);
    const int count = IsInput(ch) ? 2 : 4;
    for (int i = 0; i < count; ++i)
        if ((mask >> i) & 1u)
            write(first + i);
}

// While the main window fills its controls from the model, the values come from the unit already.
void LUnitControl::Send(const LCmd& cmd, bool force) {
    // While the view updates, the command is dropped entirely, but the caller has already written
    // the image.
    if (!windows_ || !windows_->IsUpdatingView())
        send_.SendCommand(cmd, force);
}

void LUnitControl::SetGate(int ch, const GateRecord& r) {
    // Output channels are ignored here: the gate lives only in an input's record.
    if (!ValidChannel(ch) || !IsInput(ch))
        return;
    ForLinked(ch, [&](int c) {
        const size_t off = ChannelOffset(c) + kInGate;
        PutWord(off, r.attack);
        PutWord(off + 2, r.release);
        PutWord(off + 4, r.hold);
        PutWord(off + 6, r.threshold);
    });
    // One command, addressed to the master, stands for the whole group the image was written for.
    Send(CM_MCS_GATE(Id(send_), U8(GroupMaster(ch)), r), false);
}

void LUnitControl::SetComp(int ch, const CompRecord& r) {
    if (!ValidOutput(ch))
        return;
    ForLinked(ch, [&](int c) {
        const size_t off = ChannelOffset(c) + kOutComp;
        PutWord(off, r.ratio);
        PutWord(off + 2, r.attack);
        PutWord(off + 4, r.release);
        PutWord(off + 6, r.knee);
        PutWord(off + 8, r.threshold);
    });
    Send(CM_MCS_COMP(Id(send_), U8(GroupMaster(ch)), r), false);
}

void LUnitControl::SetLimit(int ch, const LimitRecord& r) {
    if (!ValidOutput(ch))
        return;
    ForLinked(ch, [&](int c) {
        const size_t off = ChannelOffset(c) + kOutLimit;
        PutWord(off, r.attack);
        PutWord(off + 2, r.release);
        PutWord(off + 4, r.knee);
        PutWord(off + 6, r.threshold);
    });
    Send(CM_MCS_LIMIT(Id(send_), U8(GroupMaster(ch)), r), false);
}

void LUnitControl::SetPolarity(int ch, uint8_t value) {
    if (!ValidChannel(ch))
        return;
    ForLinked(ch, [&](int c) { PutWord(PolarityAt(c), value); });
    Send(CM_MCS_POLARITY(Id(send_), U8(GroupMaster(ch)), value), false);
}

void LUnitControl::SetPeqBand(int ch, int band, uint16_t gain, uint16_t freq, uint8_t q, uint8_t type,
                              bool bypass) {
    if (!ValidChannel(ch) || !ValidBand(ch, band))
        return;
    const PeqBand b{gain, freq, q, type};
    // Band n is bit n of the channel's band-bypass word, as IsPeqBandBypassed reads it.
    const uint16_t bit = static_cast<uint16_t>(1u << band);
    // The bypass bit travels with the band, so that views, files and channel copies see what was sent.
    ForLinked(ch, [&](int c) {
        const size_t off = PeqAt(c, band);
        PutWord(off, b.gain);
        PutWord(off + 2, b.freq);
        image_[off + 4] = b.q;
        image_[off + 5] = b.type;
        PutWord(BandBypassAt(c), WithBit(Word(BandBypassAt(c)), bit, bypass));
    });
    Send(CM_MCS_PEQ(Id(send_), U8(GroupMaster(ch)), U8(band), b, bypass ? 1 : 0), false);
    MarkOverlays(ch);
}

void LUnitControl::SetGeqBand(int ch, int band, uint16_t level) {
    // The band is checked against kGeqBands rather than with ValidGeqBand, so an output gets
    // through and only sends.
    if (!ValidChannel(ch) || band < 0 || band >= kGeqBands)
        return;
    // Only the inputs hold graphic-EQ bands; the unit is told in any case.
    if (IsInput(ch))
        ForLinked(ch, [&](int c) { PutWord(GeqAt(c, band), level); });
    Send(CM_MCS_GEQ(Id(send_), U8(GroupMaster(ch)), U8(band), level), false);
    MarkOverlays(ch);
}

void LUnitControl::SetHighPass(int ch, const FilterRecord& r) {
    if (!ValidChannel(ch))
        return;
    ForLinked(ch, [&](int c) {
        PutWord(HpFreqAt(c), r.hpFreq);
        image_[HpSlopeAt(c)] = r.hpSlope;
    });
    Send(CM_MCS_HIGH_PASS(Id(send_), U8(GroupMaster(ch)), r.hpFreq, r.hpSlope), false);
    MarkOverlays(ch);
}

void LUnitControl::SetLowPass(int ch, const FilterRecord& r) {
    if (!ValidChannel(ch))
        return;
    ForLinked(ch, [&](int c) {
        PutWord(LpFreqAt(c), r.lpFreq);
        image_[LpSlopeAt(c)] = r.lpSlope;
    });
    Send(CM_MCS_LOW_PASS(Id(send_), U8(GroupMaster(ch)), r.lpFreq, r.lpSlope), false);
    MarkOverlays(ch);
}

void LUnitControl::SetGain(int ch, uint16_t gain) {
    if (!ValidChannel(ch))
        return;
    ForLinked(ch, [&](int c) { PutWord(GainAt(c), gain); });
    Send(CM_MCS_GAIN(Id(send_), U8(GroupMaster(ch)), gain), false);
}

void LUnitControl::SetDelay(int ch, uint16_t samples) {
    if (!ValidChannel(ch))
        return;
    ForLinked(ch, [&](int c) { PutWord(DelayAt(c), samples); });
    Send(CM_MCS_DELAY(Id(send_), U8(GroupMaster(ch)), samples), false);
}

void LUnitControl::SetMute(int ch, bool on) {
    if (!ValidChannel(ch))
        return;
    ForLinked(ch, [&](int c) { PutWord(MuteAt(c), WithBit(Word(MuteAt(c)), SideBit(c), on)); });
    Send(CM_MCS_MUTE(Id(send_), U8(GroupMaster(ch)), on ? 1 : 0), false);
}

void LUnitControl::SetDelayUnit(uint16_t unit) {
    PutWord(kDelayUnit, unit);
    // Only the low byte goes to the unit while the image keeps the whole word: 0x0102 is kept,
    // 0x02 is sent.
    Send(CM_MCS_DELAYUNIT(Id(send_), static_cast<uint8_t>(unit & 0xFF)), false);
}

void LUnitControl::SetMatrixRoute(int ch, int input, bool on) {
    if (!ValidOutput(ch) || !ValidInputIndex(input))
        return;
    const size_t off = ChannelOffset(ch) + kOutSource;
    // Routing is not linked: only ch's own source mask changes, and the command names ch, not a
    // master.
    const uint16_t mask = WithBit(Word(off), static_cast<uint16_t>(1u << input), on);
    PutWord(off, mask);
    Send(CM_MCS_MATRIX(Id(send_), U8(ch), static_cast<uint8_t>(mask & 0xFF)), false);
}

void LUnitControl::SetMixLevel(int ch, int input, uint16_t level) {
    if (!ValidOutput(ch) || !ValidInputIndex(input))
        return;
    PutWord(ChannelOffset(ch) + kOutMix + 2 * static_cast<size_t>(input), level);
    Send(CM_MCS_MIX(Id(send_), U8(ch), U8(input), level), false);
}

void LUnitControl::SetLinkMask(int ch, uint16_t mask) {
    if (!ValidChannel(ch))
        return;
    // Only ch's own word changes; this and the name change are sent with force set, the value
    // setters without.
    PutWord(LinkAt(ch), mask);
    Send(CM_MCS_CMD(Id(send_), MCS_LINK, U8(ch), static_cast<uint8_t>(mask & 0xFF)), true);
}

void LUnitControl::SetChannelName(int ch, const uint8_t* name8) {
    if (!ValidChannel(ch) || name8 == nullptr)
        return;
    // Takes exactly kChannelNameLength bytes from name8, so the caller must supply that many.
    std::copy_n(name8, kChannelNameLength, Ch(ch));
    Send(CM_MCS_CHANNEL_NAME(Id(send_), U8(ch), name8), true);
}

void LUnitControl::SetEqBypassMask(int ch, uint16_t mask) {
    // The bypass masks change in the image only; nothing is sent.
    if (ValidChannel(ch))
        PutWord(EqBypassAt(ch), mask);
}

void LUnitControl::SetGeqBypassMask(uint16_t mask) {
    PutWord(kGeqBypass, mask);
}

// ---- channel copy ----

void LUnitControl::CopyChannel(int source, int destination) {
    // A copy only between channels of one side changes the image, and nothing is sent to the unit.
    if (!ValidChannel(source) || !ValidChannel(destination) || IsInput(source) != IsInput(destination))
        return;
    PutWord(BandBypassAt(destination), Word(BandBypassAt(source)));
    const uint16_t from = SideBit(source);
    const uint16_t to = SideBit(destination);
    // Both channels share the side's mask word, so the source's bit is copied onto the
    // destination's: mute 0b0001 copied from output bit 0 to bit 2 gives 0b0101.
    for (size_t off : {MuteAt(source), EqBypassAt(source)})
        PutWord(off, WithBit(Word(off), to, (Word(off) & from) != 0));
    // The name, link mask, routing and mix levels stay the destination's own.
    const size_t first = IsInput(source) ? kInGate : kOutHpFreq;
    const size_t end = IsInput(source) ? kInLink : kOutLink;
    // Copies the byte range from the first field up to the link field of the record, so every
    // field between them goes along.
    std::copy(Ch(source) + first, Ch(source) + end, Ch(destination) + first);
}

// ---- reply stores ----

bool LUnitControl::StorePresetFlags(const BSTM& payload) {
    if (payload.size() < kPresetFlagCount)
        return false;
    for (size_t n = 0; n < kPresetFlagCount; ++n)
        presetFlags_[n] = payload[n] == 0xFF ? 1 : 0;
    return true;
}

bool LUnitControl::StoreCurrentPresetName(const BSTM& name14) {
    // Only the first kNameLength bytes are kept; a longer reply is cut.
    if (name14.size() < kNameLength)
        return false;
    std::copy_n(name14.begin(), kNameLength, image_.begin() + kPresetName);
    return true;
}

// The upload asks for all 18 bytes; a shorter answer would leave a block of two origins, so it is
// refused whole. Bytes past the block are the unit's and are not kept.
bool LUnitControl::StoreUnitInfo(const BSTM& payload) {
    if (payload.size() < unitInfo_.size())
        return false;
    std::copy_n(payload.begin(), unitInfo_.size(), unitInfo_.begin());
    return true;
}

// Byte 0 is the piece number, then up to one piece of data. A piece outside the dump or longer than a
// piece would land outside the receive area, so it is refused whole.
bool LUnitControl::StorePiece(const BSTM& payload, bool* complete) {
    if (complete != nullptr)
        *complete = false;
    // The empty check comes first so size() - 1 cannot wrap; a payload of just the piece number is
    // accepted and copies no data.
    if (payload.empty() || payload[0] > kLastPiece || payload.size() - 1 > kPieceSize)
        return false;
    const size_t piece = payload[0];
    // Piece n lands at n × kPieceSize. Pieces may come in any order and a repeat overwrites, so
    // completion is only the last piece's arrival, not proof that all pieces came.
    std::copy(payload.begin() + 1, payload.end(),
              receive_.begin() + static_cast<std::ptrdiff_t>(kPieceSize * piece));
    if (complete != nullptr)
        *complete = piece == kLastPiece;
    return true;
}

bool LUnitControl::DecodeDump(const BSTM& payload, bool* complete) {
    if (complete != nullptr)
        *complete = false;
    bool done = false;
    if (!StorePiece(payload, &done))
        return false;
    // Bytes 0-1 are the slot header of a stored preset and mean nothing for the current settings.
    if (done)
        std::copy(receive_.begin() + kPresetName, receive_.begin() + kImageSize,
                  image_.begin() + kPresetName);
    if (complete != nullptr)
        *complete = done;
    return true;
}

bool LUnitControl::StorePresetDump(int slot, const BSTM& payload, bool* complete) {
    if (complete != nullptr)
        *complete = false;
    if (slot < 1 || slot > kPresetSlots)
        return false;
    bool done = false;
    if (!StorePiece(payload, &done))
        return false;
    if (done) {
        // Slots are 1-based; the entry's byte 0 records the slot, followed by kStoredPresetBytes
        // from the start of the receive area, slot header included.
        StoredPreset& entry = presetStore_[static_cast<size_t>(slot - 1)];
        entry[0] = static_cast<uint8_t>(slot);
        std::copy_n(receive_.begin(), kStoredPresetBytes, entry.begin() + 1);
    }
    if (complete != nullptr)
        *complete = done;
    return true;
}

// ---- preset-name lists ----

void LUnitControl::MarkOverlays(int ch) {
    if (windows_)
        windows_->SetOverlaysDirty(ch);
}

void LUnitControl::ShowPresetName(int n, const std::string& name) {
    if (!windows_)
        return;
    windows_->SetRecallPresetName(n, name);
    // The recall list is indexed by slot number, the store list by one less.
    windows_->SetStorePresetName(n - 1, name);
}

void LUnitControl::ResetPresetNamesInDialogs() {
    for (int n = 1; n <= kPresetSlots; ++n) {
        // Every slot from 1 to kPresetSlots shows the default name again.
        ShowPresetName(n, "Default Preset");
    }
}

bool LUnitControl::StorePresetNameInDialogs(int n, const BSTM& payload) {
    if (n < 1 || n > kPresetSlots || payload.size() < 1 + kNameLength)
        return false;
    // Byte 0 of the reply is skipped; the next kNameLength bytes are the name, and its zero bytes
    // are turned into spaces before the code-page conversion.
    std::string bytes(payload.begin() + 1, payload.begin() + 1 + kNameLength);
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    const std::string name = kv::FromAnsi(bytes);
    ShowPresetName(n, name);
    return true;
}
