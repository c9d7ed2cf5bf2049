// The canvas's pixel rules, probed pixel by pixel.

#include "platform/gui/Graphics.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

using namespace kv;

namespace {

struct Probe {
    int x, y;
    TColor expected;
};

struct CanvasCase {
    const char* what;
    std::function<void(TCanvas&)> draw;
    std::vector<Probe> probes;
};

// Each case draws on a fresh 40x20 bitmap, so pen, brush and background settings never carry from
// one case to the next. The probes expect clBlack from lines and outlines drawn without a pen
// colour, and clWhite where nothing was drawn.
TEST(CanvasTest, PixelRules) {
    const CanvasCase cases[] = {
        {"a line leaves out its end pixel",
         [](TCanvas& c) {
             c.MoveTo(2, 5);
             // Pixels 2 through 9 of row 5 turn black, while the end point (10, 5) and the pixel
             // before the start stay white.
             c.LineTo(10, 5);
         },
         {{2, 5, clBlack}, {9, 5, clBlack}, {10, 5, clWhite}, {1, 5, clWhite}}},
        {"a diagonal line leaves out its end pixel",
         [](TCanvas& c) {
             c.MoveTo(0, 0);
             // The diagonal covers (0,0) through (3,3); the end point (4,4) is left out as on the
             // horizontal line.
             c.LineTo(4, 4);
         },
         {{0, 0, clBlack}, {3, 3, clBlack}, {4, 4, clWhite}}},
        {"a rectangle leaves out its right and bottom edge; the brush fills the inside",
         [](TCanvas& c) {
             c.Brush()->SetColor(clRed);
             // The outline covers columns 2..7 and rows 3..8, so (8,3) and (2,9) stay white; the
             // inside from (3,4) to (6,7) takes the red brush.
             c.Rectangle(2, 3, 8, 9);
         },
         {{2, 3, clBlack},
          {7, 3, clBlack},
          {7, 8, clBlack},
          {2, 8, clBlack},
          {8, 3, clWhite},
          {2, 9, clWhite},
          {3, 4, clRed},
          {6, 7, clRed}}},
        {"pen width 0 draws one pixel like width 1",
         [](TCanvas& c) {
             // Width 0 must still draw the one-pixel column x=5 from y=2 to 11, with the
             // neighbours at x=4 and x=6 left white.
             c.Pen()->SetWidth(0);
             c.MoveTo(5, 2);
             c.LineTo(5, 12);
         },
         {{5, 2, clBlack}, {5, 11, clBlack}, {4, 6, clWhite}, {6, 6, clWhite}, {5, 12, clWhite}}},
        {"a dashed pen fills its gaps with the brush colour when the brush is solid",
         [](TCanvas& c) {
             c.Brush()->SetColor(clYellow);
             c.Pen()->SetStyle(TPenStyle::psDash);
             c.MoveTo(0, 4);
             // The probes fix the pattern on this line: dash through x=17, gap from 18 to 23 in
             // the solid yellow brush, and the next dash from 24.
             c.LineTo(30, 4);
         },
         {{0, 4, clBlack}, {17, 4, clBlack}, {18, 4, clYellow}, {23, 4, clYellow}, {24, 4, clBlack}}},
        {"a dashed pen leaves its gaps alone when the brush is clear",
         [](TCanvas& c) {
             c.Brush()->SetStyle(TBrushStyle::bsClear);
             c.Pen()->SetStyle(TPenStyle::psDash);
             c.MoveTo(0, 4);
             // The pattern is the same as in the case above, but with a clear brush the gap pixel
             // (18, 4) keeps the white ground.
             c.LineTo(30, 4);
         },
         {{17, 4, clBlack}, {18, 4, clWhite}, {24, 4, clBlack}}},
        {"FillRect covers left..right-1; FrameRect is one pixel in the brush colour",
         [](TCanvas& c) {
             c.Brush()->SetColor(clBlue);
             c.FillRect(Rect(1, 1, 4, 4));
             c.Brush()->SetColor(clGreen);
             // FillRect(1,1,4,4) fills 1..3 in both directions. FrameRect(10,10,15,15) draws a
             // ring on 10..14 in the brush colour and leaves (12,12) and (15,14) white.
             c.FrameRect(Rect(10, 10, 15, 15));
         },
         {{1, 1, clBlue},
          {3, 3, clBlue},
          {4, 3, clWhite},
          {10, 10, clGreen},
          {14, 14, clGreen},
          {12, 12, clWhite},
          {15, 14, clWhite}}},
        {"a clear pen: the rectangle is filled one pixel smaller",
         [](TCanvas& c) {
             c.Pen()->SetStyle(TPenStyle::psClear);
             c.Brush()->SetColor(clRed);
             // With an outline, Rectangle(0,0,5,5) would cover 0..4. Without one, only 0..3 is
             // filled, so (4,4) stays white.
             c.Rectangle(0, 0, 5, 5);
         },
         {{0, 0, clRed}, {3, 3, clRed}, {4, 4, clWhite}}},
        {"a hatch brush leaves its gaps alone by default",
         [](TCanvas& c) {
             c.Brush()->SetColor(clRed);
             c.Brush()->SetStyle(TBrushStyle::bsHorizontal);
             // Row 3 carries the red hatch line, and row 1, a gap, keeps the white ground because
             // the default background is see-through.
             c.FillRect(Rect(0, 0, 8, 8));
         },
         {{3, 3, clRed}, {3, 1, clWhite}}},
        {"an opaque background fills the gaps of a hatch brush and a dashed pen",
         [](TCanvas& c) {
             c.Brush()->SetColor(clRed);
             c.Brush()->SetStyle(TBrushStyle::bsCross);
             c.SetBkMode(true, clAqua);
             // Opaque mode paints the hatch gaps aqua. The dotted line drawn after it also gets
             // aqua gaps: (3,12) is a gap, (0,12) and (6,12) are dots.
             c.FillRect(Rect(0, 0, 8, 8));
             c.Pen()->SetStyle(TPenStyle::psDot);
             c.MoveTo(0, 12);
             c.LineTo(12, 12);
         },
         {{1, 1, clAqua}, {0, 3, clRed}, {4, 0, clRed}, {0, 12, clBlack}, {3, 12, clAqua}, {6, 12, clBlack}}},
        {"shapes take the hatch too, their gaps left alone or in the opaque background",
         [](TCanvas& c) {
             c.Pen()->SetStyle(TPenStyle::psClear);
             c.Brush()->SetColor(clRed);
             c.Brush()->SetStyle(TBrushStyle::bsHorizontal);
             c.Ellipse(0, 0, 18, 18);
             c.SetBkMode(true, clAqua);
             // The ellipse is drawn before SetBkMode, so its gap at (9,1) stays white. The polygon
             // is drawn after it, so its gap at (29,1) turns aqua.
             c.Polygon({{20, 0}, {38, 0}, {38, 18}, {20, 18}});
         },
         {{9, 3, clRed}, {9, 11, clRed}, {9, 1, clWhite}, {29, 3, clRed}, {29, 1, clAqua}}},
        {"an XOR pen over black gives the pen colour",
         [](TCanvas& c) {
             c.Brush()->SetColor(clBlack);
             c.FillRect(Rect(0, 0, 40, 20));
             c.Pen()->SetMode(TPenMode::pmXor);
             c.Pen()->SetColor(clRed);
             c.MoveTo(0, 1);
             // Black XOR red is red on (0,1); the excluded end point (5,1) keeps the black fill.
             c.LineTo(5, 1);
         },
         {{0, 1, clRed}, {5, 1, clBlack}}},
    };
    for (const auto& c : cases) {
        // The trace adds the case text to each failure below, and each EXPECT adds the probed
        // coordinates.
        SCOPED_TRACE(c.what);
        TBitmap bmp(40, 20);
        c.draw(*bmp.Canvas());
        for (const Probe& p : c.probes)
            EXPECT_EQ(bmp.Canvas()->Pixel(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    }
}

// The one-pixel primitives in every pen mode, over a picture of many colours (so that the modes that
// read the destination show), on a bitmap and on a control's see-through image, whole and cut by a clip
// rectangle and by the image's edges. Each case's hash covers all of these drawings; the images were
// checked against the probes above.
TEST(CanvasTest, OnePixelPrimitivesKeepTheirPixelsInEveryModeAndClip) {
    struct Case {
        const char* what;
        std::function<void(TCanvas&)> draw;
        // This is the expected 64-bit hash of all the drawings that the loops below make for this
        // case.
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"lines in every direction, into and out of the image",
         [](TCanvas& c) {
             for (int i = 0; i < 16; ++i) {
                 const double a = i * 3.14159265358979 / 8;
                 c.MoveTo(24, 20);
                 // The sixteen rays step by pi/8 around (24,20), reaching 30 pixels across and 26
                 // down. For i=0 the end is (54,20), which lies beyond the 48-pixel width, so
                 // clipping at the image edge is exercised.
                 c.LineTo(24 + static_cast<int>(std::lround(30 * std::cos(a))),
                          20 + static_cast<int>(std::lround(26 * std::sin(a))));
             }
             c.MoveTo(-5, 3);
             c.LineTo(60, 3);
             // A repeated LineTo to the current position has zero length and must leave every
             // pixel unchanged.
             c.LineTo(60, 3); // no length: nothing
             c.MoveTo(5, -4);
             c.LineTo(5, 50);
         },
         0xa0debc7507e8f763ull},
        {"dashed pens, opaque and see-through, one run over several lines",
         [](TCanvas& c) {
             const TPenStyle styles[] = {TPenStyle::psDash, TPenStyle::psDot, TPenStyle::psDashDot,
                                         TPenStyle::psDashDotDot};
             for (int i = 0; i < 4; ++i) {
                 c.Pen()->SetStyle(styles[i]);
                 c.Brush()->SetColor(clAqua);
                 // Odd i switch the background to see-through, and no call switches it back. So
                 // only i=0 runs in the canvas's starting mode, which fills dash gaps with the
                 // solid aqua brush.
                 if (i % 2)
                     c.SetBkMode(false, clAqua);
                 c.MoveTo(1, 2 + 5 * i);
                 c.LineTo(30, 4 + 5 * i);
                 // The second segment continues from the first one's end, so the pattern must
                 // carry across the joint rather than restart.
                 c.LineTo(45, 2 + 5 * i);
             }
             c.Pen()->SetStyle(TPenStyle::psDot);
             c.SetBkMode(true, clFuchsia);
             c.Polyline({{2, 38}, {20, 24}, {46, 37}, {46, 22}});
         },
         0x64a5506ff6fd809full},
        {"rectangle outlines, filled and hollow, down to one pixel wide",
         [](TCanvas& c) {
             c.Brush()->SetColor(clYellow);
             c.Rectangle(3, 3, 20, 15);
             c.Rectangle(-3, 18, 9, 44);
             // By the rule that right and bottom edges are left out, this outline is the single
             // column x=22. The next two are the single row y=30 and the single pixel (26,33).
             c.Rectangle(22, 4, 23, 30);  // one pixel wide
             c.Rectangle(25, 30, 46, 31); // one pixel high
             c.Rectangle(26, 33, 27, 34);
             c.Brush()->SetStyle(TBrushStyle::bsClear);
             c.Rectangle(12, 10, 44, 27);
             c.Pen()->SetStyle(TPenStyle::psDashDot);
             // The dash-dot outline runs past the right edge, since x=52 is beyond the 48-pixel
             // width.
             c.Rectangle(30, 6, 52, 24);
         },
         0xb77f852f78eeb1e3ull},
        {"pixels, focus rectangles and brush fills",
         [](TCanvas& c) {
             // The first point lies off the image. For i=-2, (i*7)%41 is -14 because C++ keeps the
             // sign of the left operand. The last one, i=47, lands at (47,1).
             for (int i = -2; i < 50; i += 3)
                 c.SetPixel(i, (i * 7) % 41, clLime);
             c.DrawFocusRect({2, 2, 40, 30});
             c.DrawFocusRect({9, 7, 10, 36});
             // This focus rectangle is one row high and crosses both side edges of the image.
             c.DrawFocusRect({-3, 33, 50, 34});
             c.Brush()->SetColor(clPurple);
             c.FillRect({30, 20, 60, 50});
             c.Brush()->SetColor(clGreen);
             c.FrameRect({4, 26, 27, 39});
         },
         0x302cd05806f807e3ull},
        {"clear and no-operation pens draw nothing",
         [](TCanvas& c) {
             c.Brush()->SetStyle(TBrushStyle::bsClear);
             c.Pen()->SetStyle(TPenStyle::psClear);
             c.MoveTo(0, 0);
             c.LineTo(40, 30);
             c.Rectangle(5, 5, 30, 30);
         },
         0x246b80af1a246b83ull},
    };
    // All eight pen modes are run. The many-coloured ground makes the modes that read the
    // destination (pmNot, pmXor, pmNotXor) give a different result on each pixel.
    const TPenMode modes[] = {TPenMode::pmBlack, TPenMode::pmWhite,   TPenMode::pmNop, TPenMode::pmNot,
                              TPenMode::pmCopy,  TPenMode::pmNotCopy, TPenMode::pmXor, TPenMode::pmNotXor};
    // The clip lies inside the 48x40 image and cuts through most of the drawings above.
    const TRect clip{7, 5, 37, 31};
    // Many colours on the bitmap; on the control's image a see-through band as the bridge leaves it.
    auto ground = [](QImage& img) {
        // Rows 12..15 get value 0, which in the premultiplied format is fully transparent; all
        // other pixels are opaque. For example, x=10, y=20 gives qRgb(50, 120, 200).
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, y >= 12 && y < 16 ? 0u : qRgb(x * 5, y * 6, (x * y) & 0xFF));
    };
    for (const Case& c : cases) {
        // This is the 64-bit FNV-1a offset basis. Each pixel's 32-bit value is XORed in and the
        // sum is multiplied by the FNV prime, wrapping modulo 2^64. The loop order below therefore
        // fixes the expected value.
        std::uint64_t h = 1469598103934665603ull;
        // There are 8 modes, 2 targets and 2 clip states, so 32 drawings are folded into one hash
        // per case.
        for (TPenMode mode : modes)
            for (int target = 0; target < 2; ++target)
                for (bool clipped : {false, true}) {
                    // Both images are rebuilt on every pass, so no drawing sees an earlier one;
                    // `own` is built even when the bitmap is the target.
                    TBitmap bmp(48, 40);
                    QImage control(48, 40, QImage::Format_ARGB32_Premultiplied);
                    ground(target ? control : bmp.Image());
                    TCanvas own(&control);
                    TCanvas& canvas = target ? own : *bmp.Canvas();
                    // The pen colour is set after the canvas is chosen, so both targets draw with
                    // the same colour, which the modes combine with the ground.
                    canvas.Pen()->SetColor(RGB(200, 90, 30));
                    canvas.Pen()->SetMode(mode);
                    if (clipped)
                        canvas.SetClipRect(&clip);
                    c.draw(canvas);
                    // EndPaint runs before any pixel is read, so the canvas has finished its
                    // drawing on the image that is hashed.
                    canvas.EndPaint();
                    const QImage& img = target ? control : bmp.Image();
                    for (int y = 0; y < img.height(); ++y)
                        for (int x = 0; x < img.width(); ++x) {
                            h ^= img.pixel(x, y);
                            h *= 1099511628211ull;
                        }
                }
        // On a mismatch the actual hash is printed in hex, in the same form as the expected
        // literals.
        EXPECT_EQ(h, c.hash) << c.what << ": hash 0x" << std::hex << h;
    }
    // A run of pixels in one go sets what they set one by one, clipped alike.
    std::vector<TPoint> run;
    // The run starts at x=-3 and ends at x=59, so it crosses both side edges. Negative i give
    // negative y, for example i=-3 gives y=-15.
    for (int i = -3; i < 60; ++i)
        run.push_back({i, (i * 5) % 43});
    TBitmap one(48, 40), all(48, 40);
    for (TBitmap* b : {&one, &all}) {
        ground(b->Image());
        b->Canvas()->SetClipRect(&clip);
    }
    for (const TPoint& p : run)
        one.Canvas()->SetPixel(p.X, p.Y, clRed);
    // The same run through SetPixels, under the same clip, must give an image identical to the
    // pixel-by-pixel one.
    all.Canvas()->SetPixels(run, clRed);
    EXPECT_TRUE(one.Image() == all.Image());
}

TEST(CanvasTest, FocusRectangleTwiceRestoresThePicture) {
    TBitmap bmp(30, 20);
    TCanvas& c = *bmp.Canvas();
    c.Brush()->SetColor(clTeal);
    // The teal band and the red diagonal below make the focus rectangle cross pixels of different
    // colours.
    c.FillRect(Rect(0, 0, 30, 10));
    c.Pen()->SetColor(clRed);
    c.MoveTo(0, 12);
    c.LineTo(30, 3);
    // copy() takes a deep copy, so later drawing cannot change `before`.
    QImage before = bmp.Image().copy();
    c.DrawFocusRect(Rect(2, 2, 25, 15));
    QImage once = bmp.Image().copy();
    EXPECT_NE(once, before);
    // Dotted: every other pixel of the top edge changes.
    EXPECT_NE(once.pixel(2, 2), before.pixel(2, 2));
    EXPECT_EQ(once.pixel(3, 2), before.pixel(3, 2));
    // Drawing the same focus rectangle a second time must undo the first exactly, pixel for pixel.
    c.DrawFocusRect(Rect(2, 2, 25, 15));
    EXPECT_EQ(bmp.Image(), before);
}

TEST(CanvasTest, RotatedTextIsAnchoredAtItsStartPoint) {
    // Text drawn at 90 degrees from (20, 60) runs upwards from there: ink lies above the start point
    // and to its right within one line height, never below it or left of it.
    TBitmap bmp(80, 80);
    TCanvas& c = *bmp.Canvas();
    c.Brush()->SetStyle(TBrushStyle::bsClear);
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-14);
    // The value 900 is the 90 degrees of the comment above.
    c.Font()->SetOrientation(900);
    c.TextOut(20, 60, "HHHH");
    // Pixels that differ from white make up the ink bounds.
    QRect ink = InkBounds(bmp.Image(), qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.right(), 20 + c.TextHeight("H"));
    EXPECT_LE(ink.bottom(), 60);
    // The ink ends no lower than the start row 60 and at most five pixels above it.
    EXPECT_GE(ink.bottom(), 55);
    EXPECT_GT(ink.height(), ink.width());

    // Unrotated, the same text lies right of and below the start point.
    TBitmap flat(80, 80);
    flat.Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
    flat.Canvas()->Font()->SetName("Arial");
    flat.Canvas()->Font()->SetHeight(-14);
    flat.Canvas()->TextOut(20, 30, "HHHH");
    QRect flatInk = InkBounds(flat.Image(), qRgb(255, 255, 255));
    EXPECT_GE(flatInk.left(), 20);
    EXPECT_GE(flatInk.top(), 30);
    EXPECT_GT(flatInk.width(), flatInk.height());
    // TextOut moves the pen position right by the text width and leaves y at 30.
    EXPECT_EQ(flat.Canvas()->PenPos(), (TPoint{20 + flat.Canvas()->TextWidth("HHHH"), 30}));
}

TEST(CanvasTest, AntialiasedDrawingAddressesPixelCentres) {
    // With the half-pixel offset a one-pixel line on an integer row covers exactly that row.
    TBitmap bmp(20, 10);
    // The painter comes from the canvas itself. EndAntialiased must come before Pixel reads the
    // result.
    QPainter& p = bmp.Canvas()->BeginAntialiased();
    p.setPen(QPen(Qt::black, 1));
    // Without the offset, an antialiased one-pixel line on integer y=4 would straddle rows 3 and
    // 4, and the checks at rows 3 and 5 would fail.
    p.drawLine(QPointF(2, 4), QPointF(15, 4));
    bmp.Canvas()->EndAntialiased();
    EXPECT_EQ(bmp.Canvas()->Pixel(8, 4), clBlack);
    EXPECT_EQ(bmp.Canvas()->Pixel(8, 3), clWhite);
    EXPECT_EQ(bmp.Canvas()->Pixel(8, 5), clWhite);
}

TEST(CanvasTest, OpaqueTextFillsItsCellWithTheBrush) {
    TBitmap bmp(60, 30);
    TCanvas& c = *bmp.Canvas();
    c.Brush()->SetColor(clYellow);
    c.TextOut(5, 5, "ab");
    EXPECT_EQ(c.Pixel(5, 5), clYellow);
    // The cell filled with the brush runs from (5,5) to (5+TextWidth-1, 5+TextHeight-1), and the
    // first column past it stays white.
    EXPECT_EQ(c.Pixel(5 + c.TextWidth("ab") - 1, 5 + c.TextHeight("ab") - 1), clYellow);
    EXPECT_EQ(c.Pixel(5 + c.TextWidth("ab"), 5), clWhite);
}

TEST(CanvasTest, SystemColoursAndFontSubstitutesAreFixed) {
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(212, 208, 200));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    const std::pair<const char*, const char*> substitutes[] = {
        {"tahoma", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"SimSun", "WenQuanYi Micro Hei"},
        {"", "Liberation Sans"},
    };
    // The lower-case "tahoma" entry shows that the lookup maps that spelling to the same family as
    // the other sans names.
    for (const auto& [name, family] : substitutes)
        EXPECT_EQ(SubstituteFontFamily(name), family) << name;
    TFont f;
    f.SetSize(8);
    // After SetSize(8), Height reads back -11 and Size reads back 8.
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
}

TEST(CanvasTest, OnePainterServesARunOfCallsAndCopiesStayAsTaken) {
    TBitmap bmp(40, 20);
    TCanvas& c = *bmp.Canvas();
    c.Pen()->SetWidth(3);
    c.Pen()->SetColor(clRed);
    c.MoveTo(2, 5);
    c.LineTo(30, 5);
    // ToImage is taken while the canvas is in the middle of a run of calls. The copy must keep
    // only the first line: its (10,12) and (5,17) stay white, while the canvas later shows red and
    // blue there.
    const QImage taken = bmp.ToImage(); // between two calls of a run
    c.MoveTo(2, 12);
    c.LineTo(30, 12);
    c.Brush()->SetColor(clBlue);
    c.FillRect({0, 15, 10, 20});
    EXPECT_EQ(FromQRgb(taken.pixel(10, 5)), clRed);
    EXPECT_EQ(FromQRgb(taken.pixel(10, 12)), clWhite);
    EXPECT_EQ(FromQRgb(taken.pixel(5, 17)), clWhite);
    EXPECT_EQ(c.Pixel(10, 12), clRed);
    EXPECT_EQ(c.Pixel(5, 17), clBlue);
    // A canvas drawing onto another bitmap's pixels sees what that bitmap's canvas drew so far.
    TBitmap other(40, 20);
    // The copy from `c` must include everything drawn on `c` so far, the second red line and the
    // blue fill.
    other.Canvas()->CopyRect({0, 0, 40, 20}, c, {0, 0, 40, 20});
    EXPECT_EQ(other.Canvas()->Pixel(10, 12), clRed);
    EXPECT_EQ(other.Canvas()->Pixel(5, 17), clBlue);

    // A wide polyline sets the pixels of its segments drawn one by one.
    TBitmap lines(60, 40), poly(60, 40);
    // The short step from (20,25) to (21,25) makes a one-pixel segment inside the wide polyline.
    const std::vector<TPoint> points{{3, 30}, {12, 4}, {20, 25}, {21, 25}, {40, 10}, {55, 36}};
    for (TBitmap* b : {&lines, &poly}) {
        b->Canvas()->Pen()->SetWidth(2);
        b->Canvas()->Pen()->SetColor(clGreen);
    }
    poly.Canvas()->Polyline(points);
    lines.Canvas()->MoveTo(points[0].X, points[0].Y);
    for (std::size_t i = 1; i < points.size(); ++i)
        lines.Canvas()->LineTo(points[i].X, points[i].Y);
    // Width-2 Polyline and the chain of LineTo calls must produce identical pixels.
    EXPECT_TRUE(poly.ToImage() == lines.ToImage());
}

// Packed bitmaps: every way to the pixels (the image, the canvas, a canvas taken before the packing)
// finds them as they were, and drawing goes on as on a bitmap never packed.
TEST(CanvasTest, PackedBitmapKeepsEveryPixel) {
    struct Case {
        const char* name;
        std::function<void(QImage&)> draw;
        // This is whether Pack is expected to leave the bitmap packed for this picture.
        bool packs;
    };
    const std::vector<Case> cases = {
        {"lines on a plain ground",
         [](QImage& img) {
             img.fill(qRgb(0, 0, 0));
             QPainter p(&img);
             p.setPen(QColor(0, 140, 0));
             // Green vertical lines every 37 columns on black make long runs of a few colours.
             for (int x = 0; x < img.width(); x += 37)
                 p.drawLine(x, 0, x, img.height() - 1);
         },
         true},
        {"more than 256 colours in runs",
         [](QImage& img) {
             for (int y = 0; y < img.height(); ++y)
                 for (int x = 0; x < img.width(); ++x)
                     img.setPixel(x, y, qRgb(y % 256, y / 256, x / 100));
         },
         true},
        {"noise",
         [](QImage& img) {
             unsigned v = 12345;
             for (int y = 0; y < img.height(); ++y)
                 for (int x = 0; x < img.width(); ++x) {
                     // A linear congruential step. The high 24 bits of v become the opaque colour,
                     // so neighbouring pixels rarely repeat, and this picture is expected not to
                     // pack.
                     v = v * 1103515245u + 12345u;
                     img.setPixel(x, y, 0xFF000000u | (v >> 8));
                 }
         },
         false},
    };
    for (const Case& c : cases) {
        TBitmap packed(700, 300), plain(700, 300);
        c.draw(packed.Image());
        c.draw(plain.Image());
        // This canvas is taken before packing and draws on the packed bitmap later, after a second
        // Pack.
        TCanvas* early = packed.Canvas();
        packed.Pack();
        EXPECT_EQ(packed.Packed(), c.packs) << c.name;
        EXPECT_EQ(packed.Width(), 700) << c.name;
        EXPECT_EQ(packed.Height(), 300) << c.name;
        // A pixel read through the packed bitmap's canvas must match the plain bitmap's.
        EXPECT_EQ(packed.Canvas()->Pixel(5, 7), plain.Canvas()->Pixel(5, 7)) << c.name;
        packed.Pack();
        for (TBitmap* b : {&packed, &plain}) {
            TCanvas* canvas = b == &packed ? early : b->Canvas();
            canvas->Pen()->SetColor(clYellow);
            canvas->MoveTo(3, 290);
            canvas->LineTo(650, 10);
        }
        // Drawing through the early canvas must leave the bitmap unpacked, with every pixel equal
        // to the plain one's.
        EXPECT_FALSE(packed.Packed()) << c.name;
        EXPECT_TRUE(packed.Image() == plain.Image()) << c.name;
        packed.Pack();
        EXPECT_TRUE(packed.ToImage() == plain.ToImage()) << c.name;
        // A new size keeps what fits, as on the plain one.
        packed.Pack();
        packed.SetSize(400, 400);
        // The width shrinks from 700 to 400 and the height grows from 300 to 400. Packed and plain
        // must crop and extend alike.
        plain.SetSize(400, 400);
        EXPECT_TRUE(packed.Image() == plain.Image()) << c.name;
    }
}

} // namespace
