/*
 * Provides the drawing helpers a panel pack uses: identifier lists for its enums, colour maths in
 * a 0–240 HSL byte space, edge and frame painters, gradient fills, transparent bitmap blits, and
 * text, hover and platform-version queries. Colour changes go from ColorToHslBytes through a
 * luminance shift to HslBytesToColor. Each frame painter draws one-pixel rings through
 * PaintEdgeLines and returns the rectangle left inside, so calls chain from the outside in.
 * Gradients are built in a QImage the size of the target rectangle and copied onto the canvas
 * image, clipped to its clip rectangle. CurrentColorScheme and FullColorDisplay hold defaults
 * until PkGraphicsStartUp runs.
 */
#include "panels/PkGraphics.h"

#include "panels/PkCommon.h"
#include "platform/core/Numbers.h"
#include "platform/gui/GdiOps.h"

#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kv {

// The parameter's value is never read; only its type picks which list of identifiers is returned.
std::vector<std::string> EnumIdents(TSide) {
    return {"sdLeft", "sdTop", "sdRight", "sdBottom"};
}
std::vector<std::string> EnumIdents(TFrameStyleEx) {
    return {"fsNone",   "fsFlat",     "fsGroove", "fsBump",  "fsLowered",  "fsButtonDown",
            "fsRaised", "fsButtonUp", "fsStatus", "fsPopup", "fsFlatBold", "fsFlatRounded"};
}
std::vector<std::string> EnumIdents(TGradientDirection) {
    return {"gdDiagonalUp",  "gdDiagonalDown",   "gdHorizontalEnd", "gdHorizontalCenter", "gdHorizontalBox",
            "gdVerticalEnd", "gdVerticalCenter", "gdVerticalBox",   "gdSquareBox",        "gdBigSquareBox"};
}
std::vector<std::string> EnumIdents(TTextStyle) {
    return {"tsNormal", "tsRaised", "tsRecessed", "tsShadow"};
}
std::vector<std::string> EnumIdents(TAlignmentVertical) {
    return {"avTop", "avCenter", "avBottom"};
}
std::vector<std::string> EnumIdents(TFramingPreference) {
    return {"fpCustomFraming", "fpXPThemes"};
}
std::vector<std::string> EnumIdents(TPkVisualStyle) {
    return {"vsClassic", "vsWinXP", "vsGradient"};
}
std::vector<std::string> EnumIdents(TPkGradientColorStyle) {
    return {"gcsSystem", "gcsMSOffice", "gcsCustom"};
}
std::vector<std::string> EnumIdents(TButtonState) {
    return {"bsUp", "bsDisabled", "bsDown", "bsExclusive"};
}

KV_REGISTER_CLASS(TPkAboutInfo, TPersistent, b) {}

// Read for real by the pack's start-up; nothing may be read from storage during static initialisation.
std::uint8_t CurrentColorScheme = 0;
// Defaults to true, so PaintGradientRim draws even if start-up has not run yet.
bool FullColorDisplay = true;

// Until this runs, CurrentColorScheme is 0, which Scheme() maps to the first entry of kSchemes.
void PkGraphicsStartUp() {
    CurrentColorScheme = DetectColorScheme();
    FullColorDisplay = ScreenHasFullColor();
}

// Always false, so every branch guarded by it takes the classic path: ThemePartColor answers
// clBtnFace and the scheme colour functions fall back to system colours.
bool ThemesEnabled() {
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Colours

namespace {

// TColor keeps red in the low byte, green in the next and blue in the third; for 0x0080FF these
// give R 255, G 128, B 0.
int R(TColor c) {
    return c & 0xFF;
}
int G(TColor c) {
    return (c >> 8) & 0xFF;
}
int B(TColor c) {
    return (c >> 16) & 0xFF;
}
// Saturates instead of wrapping: 300 gives 255 and -5 gives 0.
std::uint8_t ClampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

// Resolves the colour through ColorToRGB first, computes HSL as fractions from 0 to 1, then scales
// each part to 0..240 with round-half-even. Pure red (R 255) gives l = 0.5, s = 1 / (2 - 1 - 0) =
// 1, h = 0, so the result is {0, 240, 120}.
THslBytes ColorToHslBytes(TColor color) {
    TColor c = ColorToRGB(color);
    double r = R(c) / 255.0, g = G(c) / 255.0, b = B(c) / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2, h = 0, s = 0;
    // When all three channels are equal the colour is grey, and hue and saturation both stay 0.
    if (mx != mn) {
        double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        // Red is tested first, so ties go to red; the `g != mx` test reaches the blue-maximum
        // case. Pure blue: h = (0 - 0) / 1 + 4 = 4, then 4 / 6 * 240 = 160.
        if (r == mx)
            h = (g - b) / d;
        else if (g != mx)
            h = (r - g) / d + 4;
        else
            h = (b - r) / d + 2;
        h /= 6;
        // Hue goes below zero only when red is the maximum and blue exceeds green; r = 1, g = 0, b
        // = 0.5 gives -0.5 / 6, wrapped to 0.9167, which scales to 220.
        if (h < 0)
            h += 1;
    }
    return {ClampByte(RoundEven(h * 240)), ClampByte(RoundEven(s * 240)), ClampByte(RoundEven(l * 240))};
}

std::uint8_t HueOfColor(TColor color) {
    return ColorToHslBytes(color).H;
}

// Builds the upper level m2 and lower level m1 from luminance and saturation, splits the hue into
// six sextants, and interpolates one channel up or down inside each. Example {0, 240, 120}: l =
// 0.5, s = 1, m2 = 0.5 + 1 - 0.5 = 1, m1 = 0, sextant 0 goes to the default case, giving red 255,
// green 0, blue 0.
TColor HslBytesToColor(int hue, int saturation, int luminance) {
    double l = luminance / 240.0, s = saturation / 240.0;
    double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    // m2 is zero or below only when luminance is zero or less, which is black whatever the hue.
    if (m2 <= 0)
        return clBlack;
    double h6 = hue / 239.0 * 6;
    // A hue of 239 or more gives a sextant of 6 or higher, which takes the default case, the same
    // as sextant 0.
    int sextant = static_cast<int>(h6);
    double f = h6 - sextant;
    double m1 = 2 * l - m2;
    double rising = m1 + (m2 - m1) * f, falling = m2 - (m2 - m1) * f;
    double r, g, b;
    switch (sextant) {
    case 1:
        r = falling, g = m2, b = m1;
        break;
    case 2:
        r = m1, g = m2, b = rising;
        break;
    case 3:
        r = m1, g = falling, b = m2;
        break;
    case 4:
        r = rising, g = m1, b = m2;
        break;
    case 5:
        r = m2, g = m1, b = falling;
        break;
    default:
        r = m2, g = rising, b = m1;
        break;
    }
    // Values above 1 are capped before scaling, and ClampByte catches anything below 0.
    auto channel = [](double v) { return static_cast<int>(ClampByte(RoundEven(std::min(v, 1.0) * 255))); };
    return RGB(channel(r), channel(g), channel(b));
}

// Keeps hue and saturation and lowers luminance by amount, floored at 0; L 120 dimmed by 50
// becomes L 70.
TColor DimColor(TColor color, std::uint8_t amount) {
    THslBytes h = ColorToHslBytes(color);
    return HslBytesToColor(h.H, h.S, std::max(h.L - amount, 0));
}

// Keeps hue and saturation and raises luminance by amount, capped at 255 before conversion.
TColor BrightenColor(TColor color, std::uint8_t amount) {
    THslBytes h = ColorToHslBytes(color);
    return HslBytesToColor(h.H, h.S, std::min(h.L + amount, 255));
}

// The sign picks dimming or brightening, and the magnitude is clamped to 255; -300 dims by 255,
// which takes any luminance to 0. A zero amount returns the colour as given, without resolving it
// through ColorToRGB.
TColor ShiftColorLuminance(TColor color, int amount) {
    if (amount < 0)
        return DimColor(color, ClampByte(-amount));
    if (amount > 0)
        return BrightenColor(color, ClampByte(amount));
    return color;
}

// weight 255 gives a, 0 gives b, and values between blend each channel linearly. Mixing white into
// black at weight 128 gives 255 * 128 / 255 = 128 per channel.
TColor MixColors(TColor a, TColor b, std::uint8_t weight) {
    TColor ca = ColorToRGB(a), cb = ColorToRGB(b);
    float x = static_cast<float>(weight) / 255.0f;
    auto mix = [x](int va, int vb) {
        return RoundEven(static_cast<float>(va) * x + (1.0f - x) * static_cast<float>(vb));
    };
    return RGB(mix(R(ca), R(cb)), mix(G(ca), G(cb)), mix(B(ca), B(cb)));
}

// Saturation is not compared. The hue distance is a plain difference, not taken around the circle,
// so hues 5 and 235 count as 230 apart.
bool ColorsLookAlike(TColor a, TColor b) {
    THslBytes ha = ColorToHslBytes(a), hb = ColorToHslBytes(b);
    return std::abs(ha.H - hb.H) < 20 && std::abs(ha.L - hb.L) < 60;
}

// 120 is half of the 240-step hue circle; hue 40 becomes 160 and hue 200 becomes 80, always at
// full saturation.
TColor OppositeHueColor(TColor color, std::uint8_t luminance) {
    int hue = HueOfColor(color);
    hue = hue < 120 ? hue + 120 : hue - 120;
    return HslBytesToColor(hue, 240, luminance);
}

// While ThemesEnabled is false, kind is never examined.
TColor ThemePartColor(int kind) {
    if (!ThemesEnabled())
        return clBtnFace;
    // Without a theme service every element answers as the classic face would.
    return kind >= 0 && kind <= 7 ? clBtnFace : clWhite;
}

// Returns an index into kSchemes: 1 or 2 for the two recognised colour names, 0 for anything else,
// including an empty name or a std::exception thrown while reading the profile.
std::uint8_t DetectColorScheme() {
    // The current user's key, through the registry of the fixed profile (an INI file per root key).
    std::string name;
    try {
        TPkRegIniFile reg(nullptr);
        reg.SetPathType(TPkPathType::ptRegistry);
        reg.SetRegKey(TPkRegKey::hkeyCurrentUser);
        reg.SetPath("\\Software\\Microsoft\\Windows\\CurrentVersion");
        name = reg.ReadString("ThemeManager", "ColorName", "");
    } catch (const std::exception&) {
        return 0;
    }
    // Upper-casing makes the name comparison case-insensitive.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "HOMESTEAD")
        return 1;
    if (name == "METALLIC")
        return 2;
    return 0;
}

namespace {
struct TSchemeColors {
    TColor start, stop, frame;
};
// One start, stop and frame colour per scheme, indexed by the value DetectColorScheme returns.
constexpr TSchemeColors kSchemes[3] = {
    {0xFFEFE3, 0xEABB99, 0xBF7F57}, {0xEDFFFF, 0x92C7B8, 0x77A17F}, {0xFFF9F9, 0xD0BCBD, 0xB19F9F}};
const TSchemeColors& Scheme() {
    // An out-of-range scheme value falls back to entry 0, so it cannot index past the three-entry
    // table.
    return kSchemes[CurrentColorScheme < 3 ? CurrentColorScheme : 0];
}
} // namespace

// With themes off, the result is always clWindow to clBtnFace dimmed by 10.
void SchemeGradientColors(TPkGradientColorStyle style, TColor& start, TColor& stop) {
    if (style == TPkGradientColorStyle::gcsMSOffice && ThemesEnabled()) {
        start = Scheme().start;
        stop = Scheme().stop;
    } else {
        start = clWindow;
        stop = DimColor(clBtnFace, 10);
    }
}

TColor SchemeFrameColor(TPkGradientColorStyle style) {
    if (style == TPkGradientColorStyle::gcsMSOffice && ThemesEnabled())
        return Scheme().frame;
    return BrightenColor(clBtnShadow, 30);
}

// The parameters come in the order stop, start, line. On the scheme path the line takes the same
// colour as stop.
void SchemeBannerColors(TPkGradientColorStyle style, TColor& stop, TColor& start, TColor& line) {
    if (style == TPkGradientColorStyle::gcsMSOffice && ThemesEnabled()) {
        stop = line = Scheme().stop;
        start = Scheme().start;
    } else {
        stop = DimColor(clBtnFace, 20);
        start = clWindow;
        line = DimColor(clBtnFace, 40);
    }
}

bool ScreenHasFullColor() {
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Frames

namespace {

bool Has(TSides sides, TSide s) {
    return sides.Contains(s);
}

// Moves only the selected sides inward; {0, 0, 10, 10} with left and bottom, shrunk by 2, gives
// {2, 0, 10, 8}.
TRect Shrink(TRect r, TSides sides, int by) {
    if (Has(sides, TSide::sdLeft))
        r.Left += by;
    if (Has(sides, TSide::sdTop))
        r.Top += by;
    if (Has(sides, TSide::sdRight))
        r.Right -= by;
    if (Has(sides, TSide::sdBottom))
        r.Bottom -= by;
    return r;
}

void Line(TCanvas& c, int x0, int y0, int x1, int y1) {
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}

} // namespace

// Right and Bottom are exclusive, so the right and bottom lines go at Right - 1 and Bottom - 1.
// The upper-left pair is drawn first, so the lower-right lines overdraw the corners they share
// with it. A clNone colour skips that pair, yet the rectangle still shrinks by one on every
// selected side. The pen keeps the last colour set.
TRect PaintEdgeLines(TCanvas& canvas, TRect r, TColor ul, TSides sides, TColor lr) {
    if (ul != clNone) {
        canvas.Pen()->SetColor(ul);
        if (Has(sides, TSide::sdLeft))
            Line(canvas, r.Left, r.Top, r.Left, r.Bottom);
        if (Has(sides, TSide::sdTop))
            Line(canvas, r.Left, r.Top, r.Right, r.Top);
    }
    if (lr != clNone) {
        canvas.Pen()->SetColor(lr);
        if (Has(sides, TSide::sdRight))
            Line(canvas, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        if (Has(sides, TSide::sdBottom))
            Line(canvas, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
    }
    return Shrink(r, sides, 1);
}

// Draws count rings, each one pixel inside the last; a count of 0 or less returns r unchanged. The
// pen width is set to 1 first because every ring is laid out one pixel wide.
TRect PaintEdgeRings(TCanvas& canvas, TRect r, TColor ul, TSides sides, int count, TColor lr) {
    canvas.Pen()->SetWidth(1);
    for (int i = 0; i < count; ++i)
        r = PaintEdgeLines(canvas, r, ul, sides, lr);
    return r;
}

// Two rings, so the result is two pixels in on each selected side. Lowered puts the shadow colours
// on the upper-left of both rings; raised swaps them.
TRect PaintSystem3DEdge(TCanvas& canvas, TRect r, bool lowered, TSides sides) {
    if (lowered) {
        r = PaintEdgeLines(canvas, r, clBtnShadow, sides, clBtnHighlight);
        return PaintEdgeLines(canvas, r, cl3DDkShadow, sides, cl3DLight);
    }
    r = PaintEdgeLines(canvas, r, cl3DLight, sides, cl3DDkShadow);
    return PaintEdgeLines(canvas, r, clBtnHighlight, sides, clBtnShadow);
}

// Also two rings deep. Lowered draws a text-coloured ring outside a shadow ring on all four sides
// alike, with no highlight.
TRect PaintSystemButtonEdge(TCanvas& canvas, TRect r, bool lowered, TSides sides) {
    if (lowered) {
        r = PaintEdgeLines(canvas, r, clBtnText, sides, clBtnText);
        return PaintEdgeLines(canvas, r, clBtnShadow, sides, clBtnShadow);
    }
    r = PaintEdgeLines(canvas, r, clBtnHighlight, sides, cl3DDkShadow);
    return PaintEdgeLines(canvas, r, cl3DLight, sides, clBtnShadow);
}

TRect PaintSystemButtonEdgeAll(TCanvas& canvas, TRect r, bool lowered) {
    return PaintSystemButtonEdge(canvas, r, lowered, AllSides);
}

// The edge colours are derived from face in HSL; for a face at L 200, d100 has L 100, d50 has L
// 150, and BrightenColor by 100 reaches the 255 cap.
TRect PaintTintedButtonEdge(TCanvas& canvas, TRect r, TColor face, TSides sides, bool lowered) {
    TColor d100 = DimColor(face, 100), d50 = DimColor(face, 50);
    if (lowered) {
        r = PaintEdgeLines(canvas, r, d100, sides, d100);
        return PaintEdgeLines(canvas, r, d50, sides, d50);
    }
    r = PaintEdgeLines(canvas, r, BrightenColor(face, 100), sides, d100);
    return PaintEdgeLines(canvas, r, BrightenColor(face, 40), sides, d50);
}

TRect PaintTintedButtonEdgeAll(TCanvas& canvas, TRect r, TColor face, bool lowered) {
    return PaintTintedButtonEdge(canvas, r, face, AllSides, lowered);
}

// Draws two rings, one shifted one pixel right and down in lr, then one inset on the right and
// bottom in ul, so every edge shows a line of each colour side by side. The single pixels set
// first colour the ends where the two rings meet, taking the colour of whichever neighbouring side
// is selected. Result is shrunk by two.
TRect PaintEtchedPair(TCanvas& canvas, TRect r, TColor ul, TColor lr, TSides sides) {
    bool left = Has(sides, TSide::sdLeft), top = Has(sides, TSide::sdTop), right = Has(sides, TSide::sdRight),
         bottom = Has(sides, TSide::sdBottom);
    int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
    if (right)
        canvas.SetPixel(rr - 1, t, lr);
    else if (top)
        canvas.SetPixel(rr - 1, t, ul);
    if (bottom)
        canvas.SetPixel(l, b - 1, lr);
    else if (left)
        canvas.SetPixel(l, b - 1, ul);
    if (top && !left)
        canvas.SetPixel(l, t + 1, lr);
    if (left && !top)
        canvas.SetPixel(l + 1, t, lr);
    if (bottom && !right)
        canvas.SetPixel(rr - 1, b - 2, ul);
    if (right && !bottom)
        canvas.SetPixel(rr - 2, b - 1, ul);
    PaintEdgeLines(canvas, {l + 1, t + 1, rr, b}, lr, sides, lr);
    PaintEdgeLines(canvas, {l, t, rr - 1, b - 1}, ul, sides, ul);
    return Shrink(r, sides, 2);
}

// fsFlat, fsStatus and fsPopup paint one ring; the other painted styles paint two. fsNone,
// fsFlatRounded and any unlisted value paint nothing and return r unchanged.
TRect PaintFrameStyle(TCanvas& canvas, TRect r, TFrameStyle style, TSides sides) {
    using F = TFrameStyleEx;
    switch (style) {
    case F::fsFlat:
        return PaintEdgeLines(canvas, r, cl3DDkShadow, sides, cl3DDkShadow);
    case F::fsStatus:
        return PaintEdgeLines(canvas, r, clBtnShadow, sides, clBtnHighlight);
    case F::fsPopup:
        return PaintEdgeLines(canvas, r, clBtnHighlight, sides, clBtnShadow);
    case F::fsLowered:
        return PaintSystem3DEdge(canvas, r, true, sides);
    case F::fsRaised:
        return PaintSystem3DEdge(canvas, r, false, sides);
    case F::fsButtonDown:
        return PaintSystemButtonEdge(canvas, r, true, sides);
    case F::fsButtonUp:
        return PaintSystemButtonEdge(canvas, r, false, sides);
    case F::fsFlatBold:
        return PaintEdgeRings(canvas, r, clBtnShadow, sides, 2, clBtnShadow);
    case F::fsGroove:
        return PaintEtchedPair(canvas, r, clBtnShadow, clBtnHighlight, sides);
    case F::fsBump:
        return PaintEtchedPair(canvas, r, clBtnHighlight, clBtnShadow, sides);
    default:
        return r;
    }
}

TRect PaintFrameStyleAll(TCanvas& canvas, TRect r, TFrameStyle style) {
    return PaintFrameStyle(canvas, r, style, AllSides);
}

// fsNone returns before the four derived colours are computed. fsBump is handled by the default
// branch.
TRect PaintTintedFrameStyle(TCanvas& canvas, TRect r, TColor face, TSides sides, TFrameStyleEx style) {
    using F = TFrameStyleEx;
    if (style == F::fsNone)
        return r;
    TColor d50 = DimColor(face, 50), d100 = DimColor(face, 100), b50 = BrightenColor(face, 50),
           b100 = BrightenColor(face, 100);
    switch (style) {
    case F::fsFlat:
        return PaintEdgeLines(canvas, r, d50, sides, d50);
    case F::fsGroove:
        return PaintEtchedPair(canvas, r, d50, b100, sides);
    case F::fsLowered:
        r = PaintEdgeLines(canvas, r, d50, sides, b100);
        return PaintEdgeLines(canvas, r, d100, sides, b50);
    case F::fsRaised:
        r = PaintEdgeLines(canvas, r, b50, sides, d100);
        return PaintEdgeLines(canvas, r, b100, sides, d50);
    case F::fsButtonDown:
        return PaintTintedButtonEdge(canvas, r, face, sides, true);
    case F::fsButtonUp:
        return PaintTintedButtonEdge(canvas, r, face, sides, false);
    case F::fsStatus:
        return PaintEdgeLines(canvas, r, d50, sides, b100);
    case F::fsPopup:
        return PaintEdgeLines(canvas, r, b100, sides, d50);
    case F::fsFlatBold:
        return PaintEdgeRings(canvas, r, d50, sides, 2, d50);
    default: // fsBump and anything else
        return PaintEtchedPair(canvas, r, b100, d50, sides);
    }
}

TRect PaintTintedFrameStyleAll(TCanvas& canvas, TRect r, TColor face, TFrameStyleEx style) {
    return PaintTintedFrameStyle(canvas, r, face, AllSides, style);
}

// One ring in a single colour on all four sides; the result is r inset by one.
TRect PaintBoxOutline(TCanvas& canvas, TRect r, TColor color) {
    PaintEdgeLines(canvas, r, color, AllSides, color);
    return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

// Sets every other pixel in black, starting one in from each corner; across a rectangle from 0 to
// 6 wide, the top and bottom get pixels at x = 1, 3 and 5.
TRect PaintDottedOutline(TCanvas& canvas, TRect r) {
    for (int x = r.Left + 1; x < r.Right; x += 2) {
        canvas.SetPixel(x, r.Top, clBlack);
        canvas.SetPixel(x, r.Bottom - 1, clBlack);
    }
    for (int y = r.Top + 1; y < r.Bottom; y += 2) {
        canvas.SetPixel(r.Left, y, clBlack);
        canvas.SetPixel(r.Right - 1, y, clBlack);
    }
    return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

// Straight edges stop two pixels short of any corner whose neighbouring side is also selected. A
// single pixel set diagonally inside that corner joins them, giving a one-pixel chamfer. The
// result is shrunk by two, the depth of that corner step.
TRect PaintRoundedOutline(TCanvas& canvas, TRect r, TColor color, TSides sides) {
    bool left = Has(sides, TSide::sdLeft), top = Has(sides, TSide::sdTop), right = Has(sides, TSide::sdRight),
         bottom = Has(sides, TSide::sdBottom);
    canvas.Pen()->SetColor(color);
    int y0 = top ? r.Top + 2 : r.Top, y1 = bottom ? r.Bottom - 2 : r.Bottom;
    int x0 = left ? r.Left + 2 : r.Left, x1 = right ? r.Right - 2 : r.Right;
    if (left)
        Line(canvas, r.Left, y0, r.Left, y1);
    if (top)
        Line(canvas, x0, r.Top, x1, r.Top);
    if (right)
        Line(canvas, r.Right - 1, y0, r.Right - 1, y1);
    if (bottom)
        Line(canvas, x0, r.Bottom - 1, x1, r.Bottom - 1);
    if (left && top)
        canvas.SetPixel(r.Left + 1, r.Top + 1, color);
    if (right && top)
        canvas.SetPixel(r.Right - 2, r.Top + 1, color);
    if (right && bottom)
        canvas.SetPixel(r.Right - 2, r.Bottom - 2, color);
    if (left && bottom)
        canvas.SetPixel(r.Left + 1, r.Bottom - 2, color);
    return Shrink(r, sides, 2);
}

namespace {

// The flat, bold, status and popup branches shared by the outer and inner styles of a frame pair.
bool PaintFlatStyles(TCanvas& canvas, TRect& r, TFrameStyleEx style, TColor f, TColor shadow,
                     TColor highlight, int bevelWidth, TSides sides) {
    using F = TFrameStyleEx;
    // Returns false for styles it does not handle, so the caller falls back to PaintFrameStyle.
    // Here fsStatus and fsPopup draw bevelWidth rings, where PaintFrameStyle draws one.
    switch (style) {
    case F::fsFlat:
        r = PaintEdgeRings(canvas, r, f, sides, 1, f);
        return true;
    case F::fsFlatBold:
        r = PaintEdgeRings(canvas, r, f, sides, 2, f);
        return true;
    case F::fsStatus:
        r = PaintEdgeRings(canvas, r, shadow, sides, bevelWidth, highlight);
        return true;
    case F::fsPopup:
        r = PaintEdgeRings(canvas, r, highlight, sides, bevelWidth, shadow);
        return true;
    default:
        return false;
    }
}

} // namespace

// Paints from the outside in: the outer style, then borderWidth rings in borderColor, then the
// inner style. Each step works on the rectangle the previous one returned, and the remaining
// interior is returned. For fsFlatRounded, solid rings are laid down first so the chamfered
// corners left by PaintRoundedOutline show the intended colours.
TRect PaintFramePair(TCanvas& canvas, TRect r, TFrameStyleEx outerStyle, bool transparent, TColor parentColor,
                     TColor color, int flatAdjustment, TColor flatColor, TColor shadowColor,
                     TColor highlightColor, TColor borderColor, int bevelWidth, TSides sides, int borderWidth,
                     TFrameStyleEx innerStyle) {
    using F = TFrameStyleEx;
    // The flat colour is shifted in luminance: -30 dims flatColor by 30, and 0 leaves it exactly
    // as passed.
    TColor f = ShiftColorLuminance(flatColor, flatAdjustment);
    // True when anything is drawn inside the outer frame, either border rings or an inner style.
    bool bordered = borderWidth > 0 || innerStyle != F::fsNone;
    if (outerStyle == F::fsFlatRounded) {
        if (!transparent) {
            // The outer ring takes the parent's colour, so the cut corners blend with the parent.
            // The second ring takes borderColor when something lies inside, and color otherwise.
            TRect in = PaintEdgeRings(canvas, r, parentColor, sides, 1, parentColor);
            TColor ring = bordered ? borderColor : color;
            PaintEdgeRings(canvas, in, ring, sides, 1, ring);
        } else if (bordered) {
            TRect in = Shrink(r, sides, 1);
            PaintEdgeRings(canvas, in, borderColor, sides, 1, borderColor);
        }
        // The rounded outline is drawn from the original r, over the two rings, and its two-pixel
        // shrink matches their depth.
        r = PaintRoundedOutline(canvas, r, f, sides);
    } else if (!PaintFlatStyles(canvas, r, outerStyle, f, shadowColor, highlightColor, bevelWidth, sides)) {
        r = PaintFrameStyle(canvas, r, outerStyle, sides);
    }
    if (borderWidth > 0)
        r = PaintEdgeRings(canvas, r, borderColor, sides, borderWidth, borderColor);
    // Inside the border, a ring of borderColor and then one of color fill the inner corners before
    // the rounded outline. When transparent, only the borderColor ring is drawn.
    if (innerStyle == F::fsFlatRounded) {
        if (!transparent) {
            TRect in = PaintEdgeRings(canvas, r, borderColor, sides, 1, borderColor);
            PaintEdgeRings(canvas, in, color, sides, 1, color);
        } else {
            PaintEdgeRings(canvas, r, borderColor, sides, 1, borderColor);
        }
        r = PaintRoundedOutline(canvas, r, f, sides);
    } else if (!PaintFlatStyles(canvas, r, innerStyle, f, shadowColor, highlightColor, bevelWidth, sides)) {
        r = PaintFrameStyle(canvas, r, innerStyle, sides);
    }
    return r;
}

// Gives the pixels a style takes per side without painting, for AdjustRectForFrame: 0 for fsNone,
// 1 for fsFlat, bevelWidth for fsStatus and fsPopup, and 2 for every other value, fsFlatRounded
// included.
int FrameStyleThickness(TFrameStyleEx style, int bevelWidth) {
    using F = TFrameStyleEx;
    switch (style) {
    case F::fsNone:
        return 0;
    case F::fsFlat:
        return 1;
    case F::fsStatus:
    case F::fsPopup:
        return bevelWidth;
    default:
        return 2;
    }
}

// For {0, 0, 100, 50} with fsRaised on all sides, the thickness of 2 gives {2, 2, 98, 48}.
TRect AdjustRectForFrame(TRect r, TFrameStyleEx style, int bevelWidth, TSides sides) {
    return Shrink(r, sides, FrameStyleThickness(style, bevelWidth));
}

// With the constant profile below, IsWindowsAtLeast(7) holds, so style becomes 2 and the stepped
// triangle branch below is the one taken.
void PaintDropArrow(TCanvas& canvas, TRect r, int style, bool enabled) {
    if (IsWindowsAtLeast(7))
        style = 2;
    // The arrow is filled with the brush, so its colour is saved here and restored at the end. The
    // current brush colour is also compared against black so the arrow stays visible on a
    // near-black face.
    TColor saved = canvas.Brush()->Color();
    TColor arrow;
    if (!enabled)
        arrow = clBtnShadow;
    else
        // The themed drop button of style 1 does not exist in the classic profile; it draws as style 0.
        arrow = ColorsLookAlike(saved, clBlack) ? cl3DDkShadow : clBlack;
    // For an even height the centre moves up by one: Top 0 and Bottom 16 give y = 8, then 7, so
    // the four arrow rows fall on 5 to 8.
    int x = r.Left + (r.Right - r.Left) / 2;
    int y = r.Top + (r.Bottom - r.Top) / 2;
    if ((r.Bottom - r.Top) % 2 == 0)
        y -= 1;
    canvas.Brush()->SetColor(arrow);
    if (style == 1) {
        canvas.Pen()->SetStyle(TPenStyle::psClear);
        canvas.Polygon(
            {{x, y + 4}, {x - 4, y - 1}, {x - 3, y - 3}, {x, y + 1}, {x + 3, y - 3}, {x + 5, y - 1}});
    } else {
        // The filled triangle (x, y+2), (x-3, y-2), (x+4, y-2) without its outline: rows of 7, 5, 3 and 1
        // pixels.
        for (int k = 0; k < 4; ++k)
            canvas.FillRect({x - 3 + k, y - 2 + k, x + 4 - k, y - 1 + k});
    }
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Brush()->SetColor(saved);
}

// Fills all of r with a gradient, then puts back the area two pixels inside it, so only the rim
// changes. Nothing is drawn without full colour or a target image. When r is four pixels or less
// across in either direction, inner is invalid, nothing is saved, and the whole of r takes the
// gradient.
void PaintGradientRim(TCanvas& canvas, TRect r, TGradientDirection direction, TColor start, TColor stop) {
    if (!FullColorDisplay || !canvas.Target())
        return;
    // The inner area is kept as it was: only the 2-pixel rim takes the gradient.
    QRect inner(r.Left + 2, r.Top + 2, r.Width() - 4, r.Height() - 4);
    QImage saved = inner.isValid() ? canvas.Target()->copy(inner) : QImage();
    FillGradient(canvas, r, direction, 1, start, stop);
    if (!saved.isNull()) {
        QPainter p(canvas.Target());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(inner.topLeft(), saved);
    }
}

// Looks each child's Transparent property up through its class info. Children without that
// property or without an ordinal getter are skipped, and only those answering non-zero are
// invalidated. A null panel does nothing.
void InvalidateTransparentChildren(TWinControl* panel) {
    if (!panel)
        return;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl* c = panel->Controls(i);
        const TPropInfo* p = c->ClassInfo().FindProp("Transparent");
        if (p && p->GetOrd && p->GetOrd(*c) != 0)
            c->Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------------
// Gradients

namespace {

// One run of equal colour: pos is its first pixel along the gradient axis, len its length in
// pixels.
struct TBand {
    int pos, len;
    QRgb color;
};

// Bands of equal colour over n pixels from `from` to `to` (16.16 fixed point per channel); a band is at
// least k pixels long.
std::vector<TBand> Bands(TColor from, TColor to, int n, int bandSteps) {
    std::vector<TBand> out;
    if (n <= 0)
        return out;
    // bandSteps up to 8 is used directly as the minimum band length. Larger values become 255 /
    // bandSteps + 1, so 64 gives 4 and 255 gives 2. Zero or negative values end at 1 after the
    // max.
    int k = bandSteps <= 8 ? bandSteps : 255 / std::max(bandSteps, 1) + 1;
    k = std::max(k, 1);
    int ch0[3] = {R(from), G(from), B(from)}, ch1[3] = {R(to), G(to), B(to)};
    long long acc[3], step[3];
    for (int c = 0; c < 3; ++c) {
        // Each channel starts in 16.16 fixed point and moves by step per pixel. From 0 to 255 over
        // n = 4, step is 255 * 65536 / 4, so the colours at i = 0 to 3 are 0, 63, 127 and 191 once
        // shifted back.
        acc[c] = static_cast<long long>(ch0[c]) << 16;
        step[c] = ((static_cast<long long>(ch1[c]) << 16) - (static_cast<long long>(ch0[c]) << 16)) / n;
    }
    auto colourAt = [&](int i) {
        return qRgb(static_cast<int>((acc[0] + step[0] * i) >> 16),
                    static_cast<int>((acc[1] + step[1] * i) >> 16),
                    static_cast<int>((acc[2] + step[2] * i) >> 16));
    };
    int i = 0;
    // Each band takes at least k pixels, then keeps growing while the colour stays the same, and
    // takes the colour of its first pixel. The last band may be shorter than k when n runs out.
    // Pixel i lies i / n of the way from `from` to `to`, so the final pixel is (n - 1) / n of the
    // way.
    while (i < n) {
        QRgb c = colourAt(i);
        int len = 1;
        while (i + len < n && (len < k || colourAt(i + len) == c))
            ++len;
        out.push_back({i, len, c});
        i += len;
    }
    return out;
}

// The area is intersected with the image, so parts outside it, or zero or negative sizes, draw
// nothing. Pixels are written as 32-bit values with alpha forced opaque, which matches the
// Format_RGB32 images FillGradient makes.
void Fill(QImage& img, int x, int y, int w, int h, QRgb c) {
    QRect area = img.rect() & QRect(x, y, w, h);
    for (int py = area.top(); py <= area.bottom(); ++py) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        for (int px = area.left(); px <= area.right(); ++px)
            line[px] = 0xFF000000u | c;
    }
}

// Paints only a strip at most 8 pixels wide across the gradient, then fills the rest by copying.
// For h = 10 with horizontal bands, mid = 5: the first band set covers rows 5 up to 0, the second
// rows 5 down to 9, and row 5 takes the stop colour both times.
void CenterGradient(QImage& img, bool horizontalBands, int bandSteps, TColor start, TColor stop) {
    int w = img.width(), h = img.height();
    int across = horizontalBands ? h : w; // the axis the colour changes along
    int strip = std::min(8, horizontalBands ? w : h);
    int mid = across / 2;
    auto put = [&](int pos, int len, QRgb c) {
        if (horizontalBands)
            Fill(img, 0, pos, strip, len, c);
        else
            Fill(img, pos, 0, len, strip, c);
    };
    // From the stop colour at the middle outwards to the start colour at both edges.
    for (const TBand& b : Bands(stop, start, mid + 1, bandSteps))
        put(mid - b.pos - b.len + 1, b.len, b.color);
    for (const TBand& b : Bands(stop, start, across - mid, bandSteps))
        put(mid + b.pos, b.len, b.color);
    // Doubling copies sideways until the image is full.
    int filled = strip, total = horizontalBands ? w : h;
    // Each pass copies as much as is already filled, up to what remains; a total of 30 from a
    // strip of 8 goes 8, then 16, then 30.
    while (filled < total) {
        int n = std::min(filled, total - filled);
        QImage part = horizontalBands ? img.copy(0, 0, n, h) : img.copy(0, 0, w, n);
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (horizontalBands)
            p.drawImage(filled, 0, part);
        else
            p.drawImage(0, filled, part);
        filled += n;
    }
}

// Starts solid in the start colour; equal colours, widths under 5 or heights of 4 or less stay
// solid. Otherwise the top-left quadrant is painted as nested rectangles and then mirrored. ix and
// iy widen the centre block of stop colour: for w = 40, h = 20 and gdHorizontalBox, hx = 19, ix =
// 10, cx = cy = 9, steps = 10, and step 0 covers x from 9 to 19 on row 9.
void BoxGradient(QImage& img, TGradientDirection d, TColor start, TColor stop) {
    int w = img.width(), h = img.height();
    img.fill(0xFF000000u | ToQRgb(start));
    if (start == stop || w < 5 || h <= 4)
        return;
    int hx = (w - 1) / 2, hy = (h - 1) / 2;
    int ix =
        (d == TGradientDirection::gdHorizontalBox || d == TGradientDirection::gdBigSquareBox) ? w / 4 : 0;
    int iy = (d == TGradientDirection::gdVerticalBox || d == TGradientDirection::gdBigSquareBox) ? h / 4 : 0;
    int cx = std::max(hx - ix, 0), cy = std::max(hy - iy, 0);
    int steps = std::max(cx, cy) + 1;
    long long sx = (static_cast<long long>(cx) << 16) / steps,
              sy = (static_cast<long long>(cy) << 16) / steps;
    std::vector<QRgb> colours(static_cast<std::size_t>(steps));
    for (const TBand& b : Bands(stop, start, steps, 1))
        for (int i = b.pos; i < b.pos + b.len; ++i)
            colours[static_cast<std::size_t>(i)] = b.color;
    // Nested rectangles from the outer band to the centre (stop colour) leave L-shaped bands.
    for (int i = steps - 1; i >= 0; --i) {
        // The loop runs from the outermost rectangle inwards, so each smaller rectangle overwrites
        // the middle of the one before, leaving L-shaped bands. Step 0, the stop colour, is drawn
        // last.
        int x = static_cast<int>(((static_cast<long long>(cx) << 16) - sx * i) >> 16);
        int y = static_cast<int>(((static_cast<long long>(cy) << 16) - sy * i) >> 16);
        Fill(img, x, y, hx + 1 - x, hy + 1 - y, colours[static_cast<std::size_t>(i)]);
    }
    // Mirror the top half down and the left half across.
    for (int y = hy + 1; y < h; ++y)
        for (int x = 0; x <= hx; ++x)
            img.setPixel(x, y, img.pixel(x, h - 1 - y));
    for (int y = 0; y < h; ++y)
        for (int x = hx + 1; x < w; ++x)
            img.setPixel(x, y, img.pixel(w - 1 - x, y));
}

// Each pixel's position is projected onto the vector (w, h) and divided by its squared length,
// giving t from 0 at the bottom-left corner (bottom-right when down) to about 1 at the opposite
// corner. For w = 3, h = 4: len2 = 25, steps = 6, and the top-right pixel (2, 0) gives t = 18 / 25
// = 0.72 and index int(0.72 * 5) = 3.
void DiagonalGradient(QImage& img, bool down, TColor start, TColor stop) {
    int w = img.width(), h = img.height();
    int steps = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 1;
    std::vector<QRgb> colours(static_cast<std::size_t>(steps));
    for (const TBand& b : Bands(start, stop, steps, 1))
        for (int i = b.pos; i < b.pos + b.len; ++i)
            colours[static_cast<std::size_t>(i)] = b.color;
    // Bands perpendicular to the diagonal: the start colour in the bottom-left corner (bottom-right when
    // mirrored), the stop colour in the opposite one.
    double len2 = static_cast<double>(w) * w + static_cast<double>(h) * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int px = down ? w - 1 - x : x;
            double t = (static_cast<double>(px) * w + static_cast<double>(h - 1 - y) * h) / len2;
            int i = std::clamp(static_cast<int>(t * (steps - 1)), 0, steps - 1);
            img.setPixel(x, y, 0xFF000000u | colours[static_cast<std::size_t>(i)]);
        }
}

} // namespace

// Moves the rectangle and clip into the target image's coordinates by subtracting the canvas
// origin, and resolves both colours through ColorToRGB so system colour constants blend as RGB.
// The two End directions go straight to GradientFillRect. The others are built in an image of size
// |w| by |h| and copied over, clipped.
void FillGradient(TCanvas& canvas, TRect r, TGradientDirection direction, int bandSteps, TColor start,
                  TColor stop) {
    QImage* target = canvas.Target();
    if (!target)
        return;
    // On the image, which may hold only the clipped part of the canvas.
    const TPoint o = canvas.Origin();
    const TRect c = canvas.ClipRect();
    const TRect clip{c.Left - o.X, c.Top - o.Y, c.Right - o.X, c.Bottom - o.Y};
    // An empty clip area means nothing on the image can change, so nothing is drawn.
    if (clip.Width() <= 0 || clip.Height() <= 0)
        return;
    r = {r.Left - o.X, r.Top - o.Y, r.Right - o.X, r.Bottom - o.Y};
    TColor a = ColorToRGB(start), b = ColorToRGB(stop);
    using D = TGradientDirection;
    if (direction == D::gdHorizontalEnd || direction == D::gdVerticalEnd) {
        GradientFillRect(*target, r, a, b, direction == D::gdHorizontalEnd, &clip);
        return;
    }
    int w = std::abs(r.Width()), h = std::abs(r.Height());
    if (w == 0 || h == 0)
        return;
    QImage img(w, h, QImage::Format_RGB32);
    // The base fill in the start colour is what remains wherever the chosen painter does not
    // write.
    img.fill(0xFF000000u | ToQRgb(a));
    switch (direction) {
    case D::gdHorizontalCenter:
        CenterGradient(img, true, bandSteps, a, b);
        break;
    case D::gdVerticalCenter:
        CenterGradient(img, false, bandSteps, a, b);
        break;
    case D::gdDiagonalUp:
    case D::gdDiagonalDown:
        DiagonalGradient(img, direction == D::gdDiagonalDown, a, b);
        break;
    default:
        BoxGradient(img, direction, a, b);
        break;
    }
    BitBlt(*target, r.Left, r.Top, w, h, &img, 0, 0, SRCCOPY, {}, &clip);
}

// ---------------------------------------------------------------------------------------------------
// Bitmaps

void StretchTransparentMasked(TCanvas& canvas, TRect dest, const TBitmap& bitmap, TRect src,
                              TColor transparent) {
    // Stretches the source to the destination size and builds a one-bit mask from the key colour.
    // The target is then combined with the mask by SRCAND and with the image by SRCPAINT. For key
    // pixels to leave the target showing, they must be black in the image; the step below makes
    // them so unless the key is already black.
    QImage* target = canvas.Target();
    int w = dest.Width(), h = dest.Height();
    if (!target || w <= 0 || h <= 0 || bitmap.Empty())
        return;
    TColor key = ColorToRGB(transparent);
    QImage image = StretchImage(bitmap.Image(), src, w, h);
    QImage mask = MonoMask(image, key);
    if (key != clBlack)
        BitBlt(image, 0, 0, w, h, &mask, 0, 0, 0x00220326); // transparent pixels to black (D and not S)
    BitBlt(*target, dest.Left, dest.Top, w, h, &mask, 0, 0, SRCAND);
    BitBlt(*target, dest.Left, dest.Top, w, h, &image, 0, 0, SRCPAINT);
}

// Stretches, then lets TransparentBlt skip key-coloured pixels directly, with no mask step.
void StretchTransparentDirect(TCanvas& canvas, TRect dest, const TBitmap& bitmap, TRect src,
                              TColor transparent) {
    QImage* target = canvas.Target();
    int w = dest.Width(), h = dest.Height();
    if (!target || w <= 0 || h <= 0 || bitmap.Empty())
        return;
    QImage image = StretchImage(bitmap.Image(), src, w, h);
    TransparentBlt(*target, dest, image, {0, 0, w, h}, transparent);
}

void StretchTransparentWhole(TCanvas& canvas, TRect dest, const TBitmap& bitmap, TColor transparent) {
    StretchTransparentMasked(canvas, dest, bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, transparent);
}

// Steps across the destination in bitmap-sized tiles from its top-left corner. Edge tiles take
// only the top-left part of the bitmap at the same size, so nothing is scaled. For a 16-pixel-wide
// bitmap over 40 pixels, tiles start at 0, 16 and 32, the last 8 wide.
void TileTransparent(TCanvas& canvas, TRect dest, const TBitmap& bitmap, TColor transparent) {
    int bw = bitmap.Width(), bh = bitmap.Height();
    if (bw <= 0 || bh <= 0)
        return;
    for (int y = dest.Top; y < dest.Bottom; y += bh)
        for (int x = dest.Left; x < dest.Right; x += bw) {
            int w = std::min(bw, dest.Right - x), h = std::min(bh, dest.Bottom - y);
            StretchTransparentMasked(canvas, {x, y, x + w, y + h}, bitmap, {0, 0, w, h}, transparent);
        }
}

// The parent's background is drawn at (0, 0) in Source mode, replacing the target's pixels rather
// than blending with them. invalidateParent is not read.
void PaintParentImage(TControl* control, TCanvas& canvas, bool /*invalidateParent*/) {
    // The parent's picture is computed here rather than asked of the parent's window, so the parent
    // never has to repaint for it: invalidating it from inside a paint would only start a repaint loop.
    QImage* target = canvas.Target();
    if (!control || !control->Parent() || !target)
        return;
    QImage under = ParentBackground(control);
    if (under.isNull())
        return;
    QPainter p(target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, under);
}

void PaintParentImageOnCanvas(TControl* control, TCanvas& canvas, bool invalidateParent) {
    PaintParentImage(control, canvas, invalidateParent);
}

// ---------------------------------------------------------------------------------------------------
// Text and platform

std::unique_ptr<TFont> CreateAngledFont(const TFont& font, int angle) {
    // The copy belongs to the caller. Orientation is set in tenths of a degree, so an angle of 90
    // becomes 900.
    auto f = std::make_unique<TFont>();
    f->Assign(&font);
    f->SetOrientation(angle * 10);
    return f;
}

// The font name is first replaced by its substitute family, then Qt is asked whether that family
// scales smoothly.
bool IsTrueTypeFont(const TFont& font) {
    return QFontDatabase::isSmoothlyScalable(QString::fromStdString(SubstituteFontFamily(font.Name())));
}

// "&&" becomes "&", and a single "&" is dropped along with nothing else. A trailing "&" is kept
// because it has no character after it; "Save && E&xit&" becomes "Save & Exit&".
std::string StripAccelerators(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            if (text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Returns '\0' for an empty string.
char LastCharOf(const std::string& text) {
    return text.empty() ? '\0' : text.back();
}

namespace {
// Changes only ASCII a to z, independent of the C locale, unlike std::toupper.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

// Returns the upper-cased character after the first single "&", skipping "&&" pairs; a final "&"
// with nothing after it is ignored. "Fish && &Chips" gives 'C', and a caption with no accelerator
// gives '\0'.
char AcceleratorOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return UpperAscii(caption[i + 1]);
    }
    return '\0';
}

// The comparison ignores ASCII case. A caption without an accelerator never matches, even for key
// '\0'.
bool MatchesAccelerator(const std::string& caption, char key) {
    const char accel = AcceleratorOf(caption);
    return accel && accel == UpperAscii(key);
}

int DrawTextIn(TCanvas& canvas, const std::string& text, TRect& r, unsigned flags) {
    return canvas.DrawText(text, r, flags);
}

// One line, centred both across and down.
void DrawTextCentred(TCanvas& canvas, const std::string& text, TRect r) {
    canvas.DrawText(text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

namespace {
// The watcher is parented to the watched widget, so Qt deletes it with that widget. It calls the
// enter or leave callback, when one is set, and then hands the event to the base filter so the
// widget still receives it.
class THoverWatcher : public QObject {
public:
    THoverWatcher(QObject* parent, std::function<void()> enter, std::function<void()> leave)
        : QObject(parent), FEnter(std::move(enter)), FLeave(std::move(leave)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Enter && FEnter)
            FEnter();
        else if (e->type() == QEvent::Leave && FLeave)
            FLeave();
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> FEnter, FLeave;
};
} // namespace

// Returns nullptr when there is no control or widget. Otherwise the returned watcher is owned by
// the widget; deleting it earlier stops the callbacks.
QObject* WatchMouseHover(TControl* control, std::function<void()> enter, std::function<void()> leave) {
    if (!control || !control->Widget())
        return nullptr;
    auto* w = new THoverWatcher(control->Widget(), std::move(enter), std::move(leave));
    control->Widget()->installEventFilter(w);
    return w;
}

namespace {
// The fixed profile answers as the NT line 6.1.
constexpr int kPlatform = 2, kMajor = 6, kMinor = 1;
} // namespace

// Tests for an exact match against the constant profile; only kind 8 returns true, and unknown
// kinds return false.
bool IsWindowsVersion(int kind) {
    bool nt = kPlatform == 2, w9x = kPlatform == 1;
    switch (kind) {
    case 0:
        return w9x && kMajor <= 4 && kMinor == 0;
    case 1:
        return nt && kMajor <= 4;
    case 2:
        return w9x && kMajor <= 4 && kMinor == 10;
    case 3:
        return w9x && kMajor <= 4 && kMinor == 90;
    case 4:
        return nt && kMajor == 5 && kMinor == 0;
    case 5:
        return nt && kMajor == 5 && kMinor == 1;
    case 6:
        return nt && kMajor == 5 && kMinor == 2;
    case 7:
        return nt && kMajor == 6 && kMinor == 0;
    case 8:
        return nt && kMajor == 6 && kMinor == 1;
    default:
        return false;
    }
}

// With the constant profile, every kind from 0 to 8 returns true except kind 2, whose test needs a
// minor version above 9; unknown kinds return false.
bool IsWindowsAtLeast(int kind) {
    bool nt = kPlatform == 2;
    switch (kind) {
    case 0:
        return kMajor > 3;
    case 1:
        return nt && kMajor > 3;
    case 2:
        return kMajor > 3 && kMinor > 9;
    case 3:
        return (kMajor >= 4 && kMinor >= 90) || kMajor > 4;
    case 4:
        return nt && kMajor > 4;
    case 5:
        return nt && ((kMajor == 5 && kMinor > 0) || kMajor > 5);
    case 6:
        return nt && ((kMajor > 4 && kMinor > 1) || kMajor > 5);
    case 7:
        return nt && kMajor > 5;
    case 8:
        return nt && ((kMajor > 5 && kMinor > 0) || kMajor > 6);
    default:
        return false;
    }
}

} // namespace kv
