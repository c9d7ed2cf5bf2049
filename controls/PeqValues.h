#pragma once
// What the three EQ band tables share: the value texts, the typed-entry rules that snap what the user
// types onto the unit's frequency, Q and gain grids, the grid tables and the band-number colours.
//
// Every number is written and read with "." as the decimal point, whatever the user's locale.

#include "platform/gui/Graphics.h"

#include <optional>
#include <string>

namespace kv {

class TEdit;

namespace peq {

// The Q of a Q index (clamped to 0..100), as the tables show and return it: the unit's Q grid.
double QOfIndex(int index);
// Band-number colours, one per row, cycling every 14 rows.
TColor NumberColor(int row);

// "1.00KHz", "20.16KHz", "19.7Hz", "977.2Hz".
std::string FreqText(double hz);
// Three significant digits, shown with two decimals: "0.40", "1.26", "10.10", "128.00".
std::string QText(double q);
// The shortest general form with at most `digits` significant digits and "dB": "0dB", "-3.5dB".
std::string GainText(double dB, int digits = 15);
// Frequency of an offset from 1 kHz on the 1/30-octave grid.
double OffsetToFreq(int offset);

// Typed value -> frequency index 0..300, to the nearest step (an exact half step rounds down). Values
// of 0 or below, and values so small or large that the logarithm leaves the grid, clamp to its ends.
int FreqEntryToIndex(double value, bool kiloHertz);
// Hz set by value -> offset from 1 kHz: the exact offset rounded to `digits` significant digits, then
// moved away from zero when its first decimal is above 5. Not clamped to the grid; only to what an int
// holds (0 Hz or less gives the grid's lowest offset).
int FreqOffsetByValue(double hz, int digits = 3);
// dB set with the whole row -> gain step: hundredths truncated, then to the nearest tenth, an exact
// 5 hundredths going toward zero; negative gains alike.
int GainStepByValue(double dB);
// A value set alone -> whole steps (stepsPerUnit per unit), truncated toward zero; 0.1 dB steps of a gain
// land on their step for grid values.
int TruncatedSteps(double value, double stepsPerUnit);

// The leading decimal number of a text; reading stops at the first character that cannot continue it
// ("1,5" reads 1). 0 when no number starts the text.
double LeadingNumber(const std::string& text);

// Typed entry; nullopt when the text is invalid and the previous value must be shown again.
// `allowComma`: the two pack tables take "," among the characters (it ends the number).
std::optional<int> TypedFreqIndex(const std::string& text, bool allowComma);
// Q index of a typed Q: clamped to 0.4..128 first, then to index 0..100.
std::optional<int> TypedQIndex(const std::string& text);
// Gain step (0.1 dB) of a typed gain: one decimal kept, not rounded; clamped to -12..12 dB.
std::optional<int> TypedGainStep(const std::string& text);

// Gain step (0.5 dB) of a typed gain in the float table: cut toward zero to the half-dB grid, clamped
// to -12..12 dB. Only digits, "." and "-" are taken.
std::optional<int> TypedHalfDbGainStep(const std::string& text);

// Limits what the user types into a row's edit to `maxChars` characters. The platform's own length
// limit would also cut the texts the table sets ("20.16KHz" has eight), so only typing is limited.
void LimitTyping(TEdit* edit, int maxChars);

} // namespace peq

} // namespace kv
