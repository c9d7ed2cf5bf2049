/*
 * Builds the simulated unit's parameter dumps by writing values into a zeroed 750-byte array at
 * the offsets in off, with words stored low byte first by PutWord. DefaultDump fills the factory
 * settings and leaves every field it does not touch at 0. NamedDump starts from that dump,
 * replaces the preset name and gives each channel its own gain.
 */
#include "tests/sim/SimImage.h"

#include <algorithm>
#include <cstring>

namespace kv::sim {

namespace {

void PutText(Dump& d, std::size_t at, const char* text) {
    // No terminator is written: "Default Preset" fills all 14 name bytes, and the short channel
    // names leave the rest of their 8 bytes at 0.
    std::memcpy(&d[at], text, std::strlen(text));
}

// Fills one 6-byte band in the PeqBandSize layout: gain word, frequency word, Q byte, type byte.
void PutBand(Dump& d, std::size_t at, unsigned freq) {
    PutWord(d, at, 120); // 0 dB
    PutWord(d, at + 2, freq);
    d[at + 4] = 35; // Q index
    d[at + 5] = 0;  // peak
}

} // namespace

Dump DefaultDump() {
    Dump d{};
    PutText(d, off::PresetName, "Default Preset");
    static const unsigned inFreq[off::InPeqBands] = {41, 71, 101, 140, 170, 200, 240, 270};
    static const unsigned outFreq[off::OutPeqBands] = {31, 63, 95, 127, 158, 190, 222, 253, 285};
    static const char* const names[6] = {"InA", "InB", "Out1", "Out2", "Out3", "Out4"};
    // Input records start at 16 and 156.
    for (int ch = 0; ch < 2; ++ch) {
        const std::size_t r = off::ChannelRecord(ch);
        PutText(d, r + off::InName, names[ch]);
        PutWord(d, r + off::InGate + 0, 0);
        PutWord(d, r + off::InGate + 2, 99);
        PutWord(d, r + off::InGate + 4, 99);
        PutWord(d, r + off::InGate + 6, 0);
        for (int b = 0; b < off::GeqBands; ++b)
            PutWord(d, r + off::InGeq + 2 * static_cast<std::size_t>(b), 120);
        for (int b = 0; b < off::InPeqBands; ++b)
            PutBand(d, r + off::InPeq + off::PeqBandSize * static_cast<std::size_t>(b), inFreq[b]);
        PutWord(d, r + off::InHighPass, 0);
        PutWord(d, r + off::InLowPass, 300);
        PutWord(d, r + off::InGain, 280);
        // Only bit ch is set: 1 for InA, 2 for InB.
        PutWord(d, r + off::InLink, 1u << ch);
    }
    // Output records start at 296, 396, 496 and 596; the last one ends at 696, which is InputMute.
    for (int ch = 2; ch < 6; ++ch) {
        const std::size_t r = off::ChannelRecord(ch);
        PutText(d, r + off::OutName, names[ch]);
        // Out1 and Out3 (ch 2 and 4) get source 1; Out2 and Out4 get source 2.
        PutWord(d, r + off::OutSource, ch % 2 == 0 ? 1 : 2);
        // One mix word per input, both 280.
        PutWord(d, r + off::OutMix, 280);
        PutWord(d, r + off::OutMix + 2, 280);
        PutWord(d, r + off::OutHighPass, 0);
        PutWord(d, r + off::OutLowPass, 300);
        for (int b = 0; b < off::OutPeqBands; ++b)
            PutBand(d, r + off::OutPeq + off::PeqBandSize * static_cast<std::size_t>(b), outFreq[b]);
        const unsigned comp[5] = {0, 49, 499, 0, 220};
        for (std::size_t i = 0; i < 5; ++i)
            PutWord(d, r + off::OutComp + 2 * i, comp[i]);
        const unsigned limit[4] = {49, 499, 0, 220};
        for (std::size_t i = 0; i < 4; ++i)
            PutWord(d, r + off::OutLimit + 2 * i, limit[i]);
        PutWord(d, r + off::OutGain, 280);
        // Bit ch-2 is set: 1 for Out1 up to 8 for Out4.
        PutWord(d, r + off::OutLink, 1u << (ch - 2));
    }
    return d;
}

Dump NamedDump(const char* name, unsigned gainBase) {
    Dump d = DefaultDump();
    // The field is blanked first, so a shorter name is space-padded and a longer one is cut at 14
    // bytes.
    std::fill(d.begin() + off::PresetName, d.begin() + off::PresetName + off::PresetNameSize, ' ');
    std::copy(name, name + std::min<std::size_t>(std::strlen(name), off::PresetNameSize),
              d.begin() + off::PresetName);
    // For example, gainBase 300 gives 300, 307, … 335 for channels 0 to 5.
    for (int ch = 0; ch < 6; ++ch)
        PutWord(d, off::ChannelRecord(ch) + (ch < 2 ? off::InGain : off::OutGain),
                gainBase + 7u * static_cast<unsigned>(ch));
    return d;
}

} // namespace kv::sim
