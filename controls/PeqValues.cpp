// The band tables' value texts and typed entry on the unit's grids.

#include "controls/PeqValues.h"

#include "link/Scales.h"
#include "platform/core/Numbers.h"
#include "platform/gui/StdCtrls.h"

#include <QLineEdit>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace kv {
namespace peq {

double QOfIndex(int index) {
    // The grid holds singles; the table's values are those numbers as doubles (0.42, not 0.41999998...),
    // and none has more than two decimals.
    const double q = static_cast<double>(Q_GRID[static_cast<size_t>(std::clamp(index, 0, 100))]);
    return std::round(q * 100.0) / 100.0;
}

namespace {

constexpr std::array<TColor, 14> NUMBER_COLOURS = {
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(255, 0, 255),   RGB(0, 255, 255), RGB(0, 255, 0),
    RGB(0, 0, 255),     RGB(166, 202, 240), RGB(128, 0, 128),   RGB(0, 128, 128), RGB(128, 0, 0),
    RGB(255, 251, 240), RGB(128, 128, 0),   RGB(128, 128, 128), RGB(0, 0, 128),
};

// A double that is already whole (or clamped) as an int, saturating instead of undefined behaviour.
int SaturatingInt(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// General notation with `digits` significant digits, without the locale.
std::string General(double v, int digits) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    return std::string(buf, res.ptr);
}

bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

void DropLast(std::string& s, size_t n) {
    s.erase(s.size() >= n ? s.size() - n : 0);
}

// Not empty, not ".", only digits, "." (at most one) and, when allowed, ","; not "0".
bool ValidUnsignedEntry(const std::string& s, bool allowComma) {
    if (s.empty() || s == "." || s == "0")
        return false;
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || (allowComma && c == ',')))
            return false;
    return std::count(s.begin(), s.end(), '.') <= 1;
}

} // namespace

TColor NumberColor(int row) {
    return NUMBER_COLOURS[static_cast<size_t>(((row % 14) + 14) % 14)];
}

std::string FreqText(double hz) {
    if (hz >= 1000.0)
        return FormatFixed(hz / 1000.0, 2, 4) + "KHz";
    return FormatFixed(hz, 1, 4) + "Hz";
}

std::string QText(double q) {
    double rounded = q;
    const std::string three = General(q, 3);
    std::from_chars(three.data(), three.data() + three.size(), rounded);
    return FormatFixed(rounded, 2);
}

std::string GainText(double dB, int digits) {
    if (dB == 0.0)
        dB = 0.0; // no "-0dB"
    return General(dB, digits) + "dB";
}

double OffsetToFreq(int offset) {
    return 1000.0 * std::pow(FREQ_STEP_RATIO, static_cast<double>(offset));
}

int FreqEntryToIndex(double value, bool kiloHertz) {
    const double f = kiloHertz ? value * 1000.0 : value;
    // The logarithm of 0 (or of a negative entry) is no index: such entries are the grid's bottom.
    if (!(f > 0.0))
        return 0;
    double x = std::log(f * 0.001) / std::log(FREQ_STEP_RATIO) + 170.0;
    // Clamped while still a double, so that no out-of-range value is converted to an int.
    x = std::clamp(x, -1.0, 301.0);
    double n = std::trunc(x);
    if (x - n > 0.5)
        n += 1.0;
    return std::clamp(static_cast<int>(n), 0, 300);
}

int FreqOffsetByValue(double hz, int digits) {
    if (!(hz > 0.0))
        return -170;
    double s = std::log(hz / 1000.0) / std::log(FREQ_STEP_RATIO);
    s = std::clamp(s, -1e6, 1e6);
    const std::string text = General(s, digits);
    double r = s;
    std::from_chars(text.data(), text.data() + text.size(), r);
    double whole = std::trunc(r);
    const auto point = text.find('.');
    if (text.find('e') == std::string::npos && point != std::string::npos && point + 1 < text.size() &&
        text[point + 1] > '5')
        whole += r < 0 ? -1.0 : 1.0;
    return SaturatingInt(whole);
}

int GainStepByValue(double dB) {
    // The product rounded once to a double, so that grid values land on their hundredths.
    const double hundredths = static_cast<double>(static_cast<long double>(dB) * 100.0L);
    const long long n = static_cast<long long>(std::clamp(std::trunc(hundredths), -1e15, 1e15));
    const long long a = n < 0 ? -n : n;
    long long step = a / 10 + (a % 10 > 5 ? 1 : 0);
    if (n < 0)
        step = -step;
    return SaturatingInt(static_cast<double>(step));
}

int TruncatedSteps(double value, double stepsPerUnit) {
    const double product =
        static_cast<double>(static_cast<long double>(value) * static_cast<long double>(stepsPerUnit));
    return SaturatingInt(std::trunc(product));
}

double LeadingNumber(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            ++j;
            digits = true;
        }
        if (j > i + 1 || digits)
            i = j;
    }
    if (!digits)
        return 0.0;
    double v = 0.0;
    std::from_chars(text.data(), text.data() + i, v);
    return v;
}

std::optional<int> TypedFreqIndex(const std::string& text, bool allowComma) {
    std::string s = text;
    for (const char* unit : {"HZ", "Hz", "hZ", "hz"})
        if (Contains(s, unit))
            DropLast(s, 2);
    bool kiloHertz = false;
    for (const char* k : {"k", "K"})
        if (Contains(s, k)) {
            DropLast(s, 1);
            kiloHertz = true;
        }
    if (!ValidUnsignedEntry(s, allowComma))
        return std::nullopt;
    return FreqEntryToIndex(LeadingNumber(s), kiloHertz);
}

std::optional<int> TypedQIndex(const std::string& text) {
    if (!ValidUnsignedEntry(text, true))
        return std::nullopt;
    const double v = std::clamp(LeadingNumber(text), 0.4, 128.0);
    return std::clamp(QToIndex(v), 0, 100);
}

namespace {

// A typed gain without its "dB": digits, at most one point and one minus (and commas where allowed),
// with a digit after the point; none otherwise.
std::optional<std::string> GainEntry(const std::string& text, bool allowComma) {
    std::string s = text;
    for (const char* unit : {"DB", "Db", "dB", "db"})
        if (Contains(s, unit))
            DropLast(s, 2);
    if (s.empty() || s == "-" || s == ".")
        return std::nullopt;
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || (allowComma && c == ',') ||
              c == '-'))
            return std::nullopt;
    if (std::count(s.begin(), s.end(), '.') > 1 || std::count(s.begin(), s.end(), '-') > 1)
        return std::nullopt;
    const auto point = s.find('.');
    if (point != std::string::npos && point + 1 >= s.size())
        return std::nullopt;
    return s;
}

} // namespace

std::optional<int> TypedGainStep(const std::string& text) {
    auto s = GainEntry(text, true);
    if (!s)
        return std::nullopt;
    const auto point = s->find('.');
    if (point != std::string::npos)
        s->erase(point + 2); // one decimal kept, not rounded
    const double v = std::clamp(LeadingNumber(*s), -12.0, 12.0);
    return static_cast<int>(std::lround(v * 10.0));
}

std::optional<int> TypedHalfDbGainStep(const std::string& text) {
    auto s = GainEntry(text, false);
    if (!s)
        return std::nullopt;
    const auto point = s->find('.');
    if (point != std::string::npos) {
        const char first = (*s)[point + 1];
        if (first >= '6' && first <= '9')
            s->erase(point + 2);
        else if (first != '5')
            s->erase(point); // a missing whole number (".3") reads as 0
    }
    const double v = std::clamp(LeadingNumber(*s), -12.0, 12.0);
    return TruncatedSteps(v, 2.0);
}

void LimitTyping(TEdit* edit, int maxChars) {
    edit->OnKeyPress = [edit, maxChars](TObject*, char& key) {
        if (static_cast<unsigned char>(key) < 32)
            return; // Enter, backspace and other control keys
        const auto* line = static_cast<QLineEdit*>(edit->Widget());
        if (line->text().size() - line->selectedText().size() >= maxChars)
            key = 0;
    };
}

} // namespace peq

} // namespace kv
