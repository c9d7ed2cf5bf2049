/*
 * Tests the gDraw helpers in three groups. The first covers pure number, colour, paper-size and
 * geometry conversions, checked against tables of cases. The second draws text and gradients onto
 * an off-screen Surface and reads the result through InkColours (which colours were used) and Ink
 * (where they landed), always from the image that Done returns. The last covers the page-control
 * index helpers. Every drawing test builds a fresh Surface, so no ink carries over from one case
 * to the next.
 */
#include "plot/gDraw.h"

#include "platform/gui/PageControl.h"
#include "plot/gPlotAxisFormat.h"
#include "plot/gPlotTable.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <cmath>
#include <limits>
#include <set>

using namespace kv;

namespace {

// Used as an input, so that infinite values and ranges are shown to saturate or give fixed answers
// instead of being cast straight to int.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cases show that rounding goes to the even neighbour at halves (2.5 -> 2, 3.5 -> 4, -2.5 ->
// -2) and that truncation goes toward zero (-2.7 -> -2). Values beyond the int range, including
// 2147483647.4 just past INT_MAX, saturate to INT_MAX or INT_MIN, and NaN gives 0.
TEST(gDrawNumbers, SaturatingConversionsTakeTheNearestIntAndNeverOverflow) {
    // v is the input; round and trunc are the expected results of gRoundSaturated and
    // gTruncSaturated.
    struct Case {
        double v;
        int round, trunc;
    } cases[] = {
        {2.5, 2, 2},
        {3.5, 4, 3},
        {-2.5, -2, -2},
        {-2.7, -3, -2},
        {1e12, INT_MAX, INT_MAX},
        {-1e12, INT_MIN, INT_MIN},
        {kInf, INT_MAX, INT_MAX},
        {-kInf, INT_MIN, INT_MIN},
        {std::nan(""), 0, 0},
        {2147483647.4, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        // Each failure message carries the input value, so a failing row identifies itself.
        EXPECT_EQ(gRoundSaturated(c.v), c.round) << c.v;
        EXPECT_EQ(gTruncSaturated(c.v), c.trunc) << c.v;
    }
}

TEST(gDrawNumbers, LightenDarkenClampsEachPartAndResolvesSystemColours) {
    // Each colour part moves by the amount and is clamped to 0..255: 250+64 stops at 255, 10+64 =
    // 74 and 128+64 = 192. Darkening by 32 gives 20 -> 0, 40 -> 8 and 60 -> 28.
    EXPECT_EQ(gLightenDarkenColor(RGB(250, 10, 128), 64, true), RGB(255, 74, 192));
    EXPECT_EQ(gLightenDarkenColor(RGB(20, 40, 60), 32, false), RGB(0, 8, 28));
    const TColor face = ColorToRGB(clBtnFace);
    // With amount 0 the system colour comes back as its resolved RGB value, not as the clBtnFace
    // constant.
    EXPECT_EQ(gLightenDarkenColor(clBtnFace, 0, true), face);
}

// The rows work out as follows. With 3 significant digits, a range reaching magnitude 100 needs 0
// decimals, 0..0.5 needs 3 and 0..0.05 needs 4. A zero-width range (7..7) gives 1, a precision of
// 0 gives 0, and an infinite bound gives 0. The fixed-decimal style returns the precision (5)
// whatever the range.
TEST(gDrawNumbers, PrecisionToDecimals) {
    using S = TgPrecisionStyle;
    struct Case {
        int p;
        S style;
        double a, b;
        int decimals;
    } cases[] = {
        {3, S::ipsSignificantDigits, -100, 20, 0}, {3, S::ipsSignificantDigits, 0, 0.5, 3},
        {3, S::ipsSignificantDigits, 0, 0.05, 4},  {3, S::ipsSignificantDigits, 7, 7, 1},
        {0, S::ipsSignificantDigits, 0, 1, 0},     {5, S::ipsFixedDecimalPoints, 0, 1000, 5},
        {3, S::ipsSignificantDigits, 0, kInf, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gPrecisionToDecimals(c.p, c.style, c.a, c.b), c.decimals) << c.a << ".." << c.b;
}

// The argument is a span in days: 1.5 days = 36 h = 2160 min = 129600 s = 129600000 ms.
TEST(gDrawNumbers, DateTimeSpansInWholeUnits) {
    EXPECT_EQ(gDateTimeToSeconds(1.5), 129600);
    EXPECT_EQ(gDateTimeToMilliseconds(1.5), 129600000);
    EXPECT_EQ(gDateTimeToMinutes(1.5), 2160);
    EXPECT_EQ(gDateTimeToHours(1.5), 36);
    // 1 h 2 min 3.004 s.
    const double t = (3600 + 120 + 3.004) / 86400.0;
    // 3600 + 120 + 3.004 s converts to 3723004 ms, while the seconds version drops the 0.004 and
    // gives 3723.
    EXPECT_EQ(gDateTimeToMilliseconds(t), 3723004);
    EXPECT_EQ(gDateTimeToSeconds(t), 3723);
    // A whole day reached through rounding error counts once, not as a day plus 24 hours.
    EXPECT_EQ(gDateTimeToHours(1.0 - 1e-16), 24);
    // Negative spans (a half day included, whose time of day alone is positive) and spans too long
    // for an int give the fixed answers.
    EXPECT_EQ(gDateTimeToSeconds(-0.5), INT_MAX);
    EXPECT_EQ(gDateTimeToMilliseconds(-2), INT_MAX);
    // The minutes conversion answers a negative span with 10000 rather than INT_MAX.
    EXPECT_EQ(gDateTimeToMinutes(-0.5), 10000);
    // 100 days is 8 640 000 000 ms, which is above INT_MAX (about 2.15e9), so the result
    // saturates.
    EXPECT_EQ(gDateTimeToMilliseconds(100), INT_MAX);
    // NaN takes the same fixed answer as a negative or too-long span.
    EXPECT_EQ(gDateTimeToHours(std::nan("")), INT_MAX);
}

// Sizes are in inches, and metric sheets are given in millimetres divided by 25.4. Code 4 is the
// one landscape entry, 17 x 11. Codes 48 and 49, as well as 0, 69 and -3, all come back as 8.5 x
// 11.
TEST(gDrawNumbers, PaperSizes) {
    struct Case {
        int code;
        double w, h;
    } cases[] = {
        {1, 8.5, 11},
        {2, 8.5, 11},
        {3, 11, 17},
        {4, 17, 11},
        {5, 8.5, 14},
        {8, 297 / 25.4, 420 / 25.4},
        {9, 210 / 25.4, 297 / 25.4},
        {10, 210 / 25.4, 297 / 25.4},
        {11, 148 / 25.4, 210 / 25.4},
        {13, 182 / 25.4, 257 / 25.4},
        {20, 4.125, 9.5},
        {66, 420 / 25.4, 594 / 25.4},
        {48, 8.5, 11},
        {49, 8.5, 11},
        {0, 8.5, 11},
        {69, 8.5, 11},
        {-3, 8.5, 11},
    };
    for (const Case& c : cases) {
        // Both outputs start at zero, so a call that left them untouched cannot pass by accident.
        double w = 0, h = 0;
        gGetPaperSize(c.code, w, h);
        EXPECT_NEAR(w, c.w, 1e-9) << c.code;
        EXPECT_NEAR(h, c.h, 1e-9) << c.code;
    }
    double w = 0, h = 0;
    // No particular size is expected here; the test only checks that both dimensions come back
    // greater than 1.
    gGetPrinterPaperSize(w, h);
    EXPECT_GT(w, 1);
    EXPECT_GT(h, 1);
}

TEST(gDrawNumbers, PointsAndRectanglesForSwappedRoles) {
    EXPECT_EQ(gSwapPoint(false, 1, 2), (TPoint{1, 2}));
    EXPECT_EQ(gSwapPoint(true, 1, 2), (TPoint{2, 1}));
    // Corners are ordered into a normalised rectangle: (10,5) and (2,8) give Left 2, Top 5, Right
    // 10, Bottom 8.
    EXPECT_EQ(gRectFromCorners(10, 5, 2, 8), Rect(2, 5, 10, 8));
    EXPECT_EQ(gSwapRect(false, 10, 5, 2, 8), Rect(2, 5, 10, 8));
    // When swapped, each x/y pair is exchanged before normalising: (5,10) and (8,2) give Rect(5,
    // 2, 8, 10).
    EXPECT_EQ(gSwapRect(true, 10, 5, 2, 8), Rect(5, 2, 8, 10));
    int a = 1, b = 2;
    gSwapIntegers(a, b);
    // Both values are checked in one comparison: 21 means a became 2 and b became 1.
    EXPECT_EQ(a * 10 + b, 21);
    EXPECT_EQ(gDoublePoint(1.5, -2), (TgDoublePoint{1.5, -2}));
}

// A white bitmap with a canvas in a fixed font.
struct Surface {
    // image is declared before canvas, so it is already built when the canvas is constructed on
    // &image, since members are initialised in declaration order.
    QImage image;
    TCanvas canvas;
    Surface(int w, int h, QRgb background = 0xFFFFFF) : image(w, h, QImage::Format_RGB32), canvas(&image) {
        image.fill(background);
        canvas.Font()->SetName("Arial");
        canvas.Font()->SetHeight(-14);
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    }
    // Painting is ended before the image is copied out; every test reads its pixels from this
    // result.
    QImage Done() {
        canvas.EndPaint();
        return image;
    }
};

// Collects the distinct colours that differ from the background, with the alpha byte masked off.
// An empty set means nothing was drawn.
std::set<QRgb> InkColours(const QImage& img, QRgb background = 0xFFFFFF) {
    std::set<QRgb> s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != background)
                s.insert(img.pixel(x, y) & 0xFFFFFF);
    return s;
}

// Bounding box of the non-white pixels (empty rectangle when there are none).
TRect Ink(const QImage& img) {
    // The rectangle starts inverted so that the first ink pixel sets all four edges. Right and
    // Bottom end up exclusive (x + 1, y + 1), and the comparison is always against white, whatever
    // background the Surface used.
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r;
}

// Disabled text (the false argument) is drawn as two copies: a highlight made by lightening
// clBtnFace by 64 and a shadow made by darkening it by 32. The font colour set beforehand is left
// unchanged afterwards.
TEST(gDrawText, DisabledTextIsEmbossedUnlessBlackAndLeavesTheFontColour) {
    // The expected colours are derived the same way the drawing derives them, so the sets can be
    // matched exactly.
    const QRgb light = ToQRgb(gLightenDarkenColor(clBtnFace, 64, true)) & 0xFFFFFF;
    const QRgb dark = ToQRgb(gLightenDarkenColor(clBtnFace, 32, false)) & 0xFFFFFF;
    {
        // On a dark ground: the highlight copy may be white.
        Surface s(80, 30, 0x000080);
        s.canvas.Font()->SetColor(clRed);
        TRect r{0, 0, 80, 30};
        EXPECT_GT(gDrawText(s.canvas, "WWW", r, gtoLeft | gtoSingleLine, false, clBlue), 0);
        EXPECT_EQ(s.canvas.Font()->Color(), clRed);
        // The navy background must also be passed to InkColours, or every background pixel would
        // count as ink.
        const auto colours = InkColours(s.Done(), 0x000080);
        EXPECT_TRUE(colours.count(light)) << "highlight copy";
        EXPECT_TRUE(colours.count(dark)) << "shadow copy";
    }
    {
        Surface s(80, 30);
        TRect r{0, 0, 80, 30};
        gDrawText(s.canvas, "WWW", r, gtoLeft | gtoSingleLine, false, clBlack);
        const auto colours = InkColours(s.Done());
        EXPECT_FALSE(colours.count(light)) << "black disabled text is drawn once, plainly";
        EXPECT_TRUE(colours.count(0));
    }
    {
        Surface s(80, 30);
        TRect r{0, 0, 0, 0};
        // With gtoCalcRect nothing is drawn. The measured size is written into r, with r.Bottom
        // equal to the returned height; "WW" comes out wider than 10 px.
        const int h = gDrawText(s.canvas, "WW", r, gtoNoClip | gtoCalcRect, false, clBlue);
        EXPECT_TRUE(InkColours(s.Done()).empty()) << "measuring draws nothing";
        EXPECT_EQ(r.Bottom, h);
        EXPECT_GT(r.Right, 10);
    }
}

// The three texts mix CR, LF and CRLF line ends; each must give three lines (within 3 px of 3 x
// one) and a width equal to its widest line, "BB".
TEST(gDrawText, MeasuresLinesEndedByCrLfOrCrLf) {
    Surface s(10, 10);
    const int one = gTextHeightMultiLine(s.canvas, "A");
    EXPECT_GT(one, 0);
    for (const char* text : {"A\rBB\nA", "A\r\nBB\r\nA", "A\nBB\rA"}) {
        EXPECT_NEAR(gTextHeightMultiLine(s.canvas, text), 3 * one, 3) << text;
        EXPECT_EQ(gTextWidthMultiLine(s.canvas, text), s.canvas.TextWidth("BB"));
    }
    EXPECT_EQ(gTextWidthMultiLine(s.canvas, ""), 0);
    // At 1000 px the four words fit on one line. At the width of "alpha " plus 2 px the text must
    // wrap into at least three lines.
    const int wide = gTextHeightWrapped(s.canvas, "alpha beta gamma delta", 1000);
    EXPECT_EQ(wide, one);
    EXPECT_GE(gTextHeightWrapped(s.canvas, "alpha beta gamma delta", s.canvas.TextWidth("alpha ") + 2),
              3 * one);
    // Measuring alone must leave the image blank.
    EXPECT_TRUE(InkColours(s.Done()).empty());
}

// Whatever the line end, the text breaks into two lines: the ink is narrower than "Gain Gain" on
// one line and taller than a single line.
TEST(gDrawText, UprightTextBreaksAtEveryLineEnd) {
    for (const char* text : {"Gain\rGain", "Gain\nGain", "Gain\r\nGain"}) {
        Surface s(200, 200);
        s.canvas.Font()->SetColor(clBlack);
        TRect used;
        gDrawRotatedText(s.canvas, text, Rect(50, 50, 150, 150), TgRotationAngle::ira000,
                         TgAlignmentHorizontal::iahCenter, true, clBlack, used);
        const TRect ink = Ink(s.Done());
        EXPECT_LT(ink.Width(), s.canvas.TextWidth("Gain Gain")) << "two short lines, not one long one";
        EXPECT_GT(ink.Height(), s.canvas.TextHeight("Gain")) << "two lines high";
    }
}

// Each of the four turns is centred on Rect(50,50,150,150), whose middle is (100,100).
TEST(gDrawText, RotatedTextIsCentredOnTheRectangle) {
    const std::string text = "Frequency";
    for (auto rot : {TgRotationAngle::ira000, TgRotationAngle::ira090, TgRotationAngle::ira180,
                     TgRotationAngle::ira270}) {
        Surface s(200, 200);
        s.canvas.Font()->SetColor(clBlack);
        TRect used;
        gDrawRotatedText(s.canvas, text, Rect(50, 50, 150, 150), rot, TgAlignmentHorizontal::iahCenter, true,
                         clBlack, used);
        EXPECT_EQ(s.canvas.Font()->Orientation(), 0) << "the font is given back unturned";
        const int w = s.canvas.TextWidth(text), h = s.canvas.TextHeight(text);
        const bool upright = rot == TgRotationAngle::ira000 || rot == TgRotationAngle::ira180;
        // used swaps width and height at 90 and 270 degrees. Each size is rounded down to an even
        // number, for example a text width of 61 gives 60.
        EXPECT_EQ(used.Width(), upright ? w / 2 * 2 : h / 2 * 2);
        EXPECT_EQ(used.Height(), upright ? h / 2 * 2 : w / 2 * 2);
        const QImage img = s.Done();
        const TRect ink = Ink(img);
        // The glyphs lie inside the text rectangle (give or take the rounding of halves) and their
        // middle is near the centre.
        EXPECT_GE(ink.Left, used.Left - 2) << int(rot);
        EXPECT_LE(ink.Right, used.Right + 2) << int(rot);
        EXPECT_GE(ink.Top, used.Top - 2) << int(rot);
        EXPECT_LE(ink.Bottom, used.Bottom + 2) << int(rot);
        EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 100, upright ? 4 : 6) << int(rot);
        EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 100, upright ? 6 : 4) << int(rot);
        EXPECT_EQ(upright, ink.Width() > ink.Height()) << int(rot);
        // The render is kept as a PNG for inspection, with %1 replaced by the rotation number.
        img.save(QString::fromStdString(kvtest::OutputFile("gDrawRotated%1.png")).arg(int(rot)));
    }
}

// Over 11 rows, row 0 takes the start colour, row 10 the stop colour, and row 5 lies exactly
// halfway: 200/2 = 100, 100/2 = 50, 50/2 = 25.
TEST(gDrawGradient, StraightFillsRunFromStartToStop) {
    const TColor a = RGB(0, 0, 0), b = RGB(200, 100, 50);
    {
        Surface s(10, 11);
        gDrawGradient(s.canvas, Rect(0, 0, 10, 11), TgFillDirection::ifdTopBottom, a, b);
        const QImage img = s.Done();
        EXPECT_EQ(FromQRgb(img.pixel(5, 0)), a);
        EXPECT_EQ(FromQRgb(img.pixel(5, 5)), RGB(100, 50, 25));
        EXPECT_EQ(FromQRgb(img.pixel(5, 10)), b);
        EXPECT_EQ(FromQRgb(img.pixel(9, 10)), b) << "strokes reach the right edge";
        // The brush style set before the call is back in place afterwards.
        EXPECT_EQ(s.canvas.Brush()->Style(), TBrushStyle::bsClear);
    }
    {
        Surface s(11, 4);
        gDrawGradient(s.canvas, Rect(0, 0, 11, 4), TgFillDirection::ifdRightLeft, a, b);
        const QImage img = s.Done();
        // Right-to-left puts the stop colour at column 0 and the start colour at column 10.
        EXPECT_EQ(FromQRgb(img.pixel(0, 2)), b);
        EXPECT_EQ(FromQRgb(img.pixel(10, 2)), a);
    }
}

// A one-row rectangle (2..3) holds a single stroke in the start colour for either vertical
// direction, and rows 1 and 3 stay white.
TEST(gDrawGradient, OneStrokeTakesTheStartColourAndEmptyRectanglesDrawNothing) {
    const TColor a = RGB(10, 20, 30), b = RGB(200, 100, 50);
    for (auto dir : {TgFillDirection::ifdTopBottom, TgFillDirection::ifdBottomTop}) {
        Surface s(10, 5);
        gDrawGradient(s.canvas, Rect(0, 2, 10, 3), dir, a, b);
        const QImage img = s.Done();
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(FromQRgb(img.pixel(x, 2)), a) << x;
        EXPECT_EQ(FromQRgb(img.pixel(0, 1)), clWhite);
        EXPECT_EQ(FromQRgb(img.pixel(0, 3)), clWhite);
    }
    Surface s(10, 10);
    // A zero-size rectangle and an inverted one (Right and Bottom below Left and Top) both leave
    // the image blank.
    gDrawGradient(s.canvas, Rect(3, 3, 3, 3), TgFillDirection::ifdLeftRight, a, b);
    gDrawGradient(s.canvas, Rect(3, 3, 1, 1), TgFillDirection::ifdTopBottom, a, b);
    EXPECT_TRUE(InkColours(s.Done()).empty());
}

TEST(gDrawGradient, AreaFillsCoverFromTheOriginAndMarkTheCentre) {
    const TColor a = RGB(255, 0, 0), b = RGB(0, 0, 255);
    for (auto dir :
         {TgFillDirection::ifdTopLeftBottomRight, TgFillDirection::ifdBottomLeftTopRight,
          TgFillDirection::ifdRectangleOut, TgFillDirection::ifdRectangleIn, TgFillDirection::ifdCircleOut}) {
        Surface s(40, 30);
        gDrawGradient(s.canvas, Rect(0, 0, 40, 30), dir, a, b);
        const QImage img = s.Done();
        img.save(QString::fromStdString(kvtest::OutputFile("gDrawGradient%1.png")).arg(int(dir)));
        int white = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                white += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        // Fewer than 120 of the 1200 pixels may stay white, that is, under a tenth.
        EXPECT_LT(white, 40 * 30 / 10) << int(dir);
        if (dir == TgFillDirection::ifdRectangleOut) {
            // (19,14) is the middle pixel of 40 x 30. Filling outward puts the start colour there,
            // and filling inward puts the stop colour there.
            EXPECT_EQ(FromQRgb(img.pixel(19, 14)), a);
        }
        if (dir == TgFillDirection::ifdRectangleIn) {
            EXPECT_EQ(FromQRgb(img.pixel(19, 14)), b);
        }
    }
}

} // namespace

// The tests read -1 for an empty control. Setting 3 or 99, past the last of three pages, keeps
// page 1. Setting -1 deselects. A page whose tab is hidden can still be chosen.
TEST(gDrawPages, ActivePageIndexRestoresWhatItStoredAndIgnoresIndexesPastTheEnd) {
    TPageControl pc(nullptr);
    int changes = 0;
    pc.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(gGetActivePageIndex(&pc), -1); // no pages
    gSetActivePageIndex(&pc, 0);
    EXPECT_EQ(gGetActivePageIndex(&pc), -1);
    for (int i = 0; i < 3; ++i)
        (new TTabSheet(&pc))->SetPageControl(&pc);
    pc.Pages(1)->SetTabVisible(false); // a page without a tab is still shown by index

    struct Step {
        int set, expected;
    };
    for (const Step& s : {Step{2, 2}, Step{1, 1}, Step{3, 1}, Step{99, 1}, Step{-1, -1}, Step{0, 0}}) {
        gSetActivePageIndex(&pc, s.set);
        EXPECT_EQ(gGetActivePageIndex(&pc), s.expected) << s.set;
        EXPECT_EQ(pc.ActivePageIndex(), s.expected) << s.set;
    }
    // None of these code-driven changes fire OnChange.
    EXPECT_EQ(changes, 0); // turned from code

    // What one editor window stored, the next one restores.
    gSetActivePageIndex(&pc, 2);
    const int stored = gGetActivePageIndex(&pc);
    TPageControl next(nullptr);
    for (int i = 0; i < 3; ++i)
        (new TTabSheet(&next))->SetPageControl(&next);
    // An index read from one control selects the same page on a fresh control with as many pages,
    // and leaves that page visible.
    gSetActivePageIndex(&next, stored);
    EXPECT_EQ(next.ActivePage(), next.Pages(2));
    EXPECT_TRUE(next.Pages(2)->Visible());

    // No control: nothing happens.
    gSetActivePageIndex(nullptr, 0);
    EXPECT_EQ(gGetActivePageIndex(nullptr), -1);
}
