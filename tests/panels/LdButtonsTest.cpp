// The LED library: update counting, palette and 3D text, the drawing routines, and the LED toggle and
// hover buttons' input sequences and looks.

#include "panels/led/LdDemoButton.h"
#include "panels/led/LdPowerButton.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

using namespace kv;

namespace {

// Compares only the RGB part of a pixel: the mask drops the alpha byte, so a rendered pixel
// matches a colour whatever its alpha holds.
QRgb Px(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFFu;
}
// Masks the converted colour in the same way, so Px and Rgb values compare directly.
QRgb Rgb(TColor c) {
    return ToQRgb(c) & 0xFFFFFFu;
}
// Scans every pixel and stops at the first exact RGB match, so antialiased shades close to the
// colour do not count.
bool HasColour(const QImage& img, TColor c) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Px(img, x, y) == Rgb(c))
                return true;
    return false;
}
// Bounding box of the pixels of one exact colour.
QRect ColourBounds(const QImage& img, TColor c) {
    // Starts as a null rectangle. Uniting a null QRect with a pixel gives that pixel, so the first
    // match sets the box and each later match widens it. An image without the colour returns the
    // null, empty rectangle.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Px(img, x, y) == Rgb(c))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// Counts the paints that reach the screen.
template <class B> class Counted : public B {
public:
    using B::B;
    // Counts first and then hands on to the base class, so paints counts every paint the control
    // receives, including one that was held back until EndUpdate.
    void Paint(TCanvas& canvas) override {
        ++paints;
        B::Paint(canvas);
    }
    int paints = 0;
};

// Gives the tests a form that is on screen with its pending messages handled, so that controls
// parented to it receive real paints that Counted can see.
struct ShownForm {
    TForm form{nullptr};
    ShownForm() {
        form.SetBounds(0, 0, 300, 200);
        form.Show();
        Application->ProcessMessages();
    }
};

} // namespace

TEST(LdControlsTest, UpdateCountHoldsRepaintsAndNeverGoesBelowZero) {
    ShownForm f;
    auto* b = new Counted<TLdPowerButton>(&f.form);
    b->SetParent(&f.form);
    // Lets the new button's first paint happen, then clears the count so that only paints caused
    // by the update calls below are counted.
    Application->ProcessMessages();
    b->paints = 0;
    // Two nested BeginUpdate calls: the change made between them must wait until the count is back
    // at zero.
    b->BeginUpdate();
    b->BeginUpdate();
    b->SetActive(true);
    b->EndUpdate();
    EXPECT_EQ(b->paints, 0) << "one EndUpdate of two repaints nothing";
    b->EndUpdate();
    EXPECT_EQ(b->paints, 1);
    // A stray EndUpdate must not leave the count negative: the next change repaints again.
    b->EndUpdate();
    // The paints counted so far; the single change below must add exactly one.
    int before = b->paints;
    EXPECT_EQ(b->UpdateCount(), 0);
    b->SetActive(false);
    EXPECT_EQ(b->paints, before + 1);
}

TEST(LdControlsTest, PaletteAssignNotifiesOnceAndColorOfPicksByIndex) {
    // b is the source, and only a's notifications are counted.
    TLdPalette a, b;
    int changes = 0;
    a.OnChange = [&](TObject*) { ++changes; };
    b.SetLow(clRed);
    b.SetHigh(clBlue);
    // Both colours come over from b in one step, so the two colour changes give a single
    // notification, not one per colour.
    a.Assign(&b);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a.Low(), clRed);
    EXPECT_EQ(a.High(), clBlue);
    a.Assign(&b);
    EXPECT_EQ(changes, 2) << "an assignment notifies once even when nothing changed";
    // Index 0 picks Low, and so does any index below it, as -5 shows; index 1 picks High.
    EXPECT_EQ(a.ColorOf(0), clRed);
    EXPECT_EQ(a.ColorOf(-5), clRed);
    EXPECT_EQ(a.ColorOf(1), clBlue);
}

TEST(LdControlsTest, PaletteRecoloursATwoToneBitmap) {
    // A 4 x 1 strip: columns 0 and 1 black, 2 and 3 white, then column 3 painted gray, so one
    // pixel is in neither of the two tones.
    TBitmap bmp(4, 1);
    for (int x = 0; x < 4; ++x)
        bmp.Canvas()->SetPixel(x, 0, x < 2 ? clBlack : clWhite);
    bmp.Canvas()->SetPixel(3, 0, clGray);
    TLdPalette p;
    // With a default palette, pixels in the first given colour (black) become clGreen and pixels
    // in the second (white) become clLime; a pixel in neither colour, such as the gray one, keeps
    // its colour.
    p.ToBMP(&bmp, clBlack, clWhite);
    EXPECT_EQ(Px(bmp.Image(), 0, 0), Rgb(clGreen));
    EXPECT_EQ(Px(bmp.Image(), 2, 0), Rgb(clLime));
    EXPECT_EQ(Px(bmp.Image(), 3, 0), Rgb(clGray));
}

TEST(LdControlsTest, Font3DDrawsItsCopiesInTheirColours) {
    // Each style lists whether the red highlight copy and the lime shadow copy must show; the blue
    // face text must show for every style, and f3dShadow draws the shadow copy only.
    struct Case {
        TLdFont3DStyle style;
        bool highlight, shadow;
    } cases[] = {{TLdFont3DStyle::f3dNone, false, false},
                 {TLdFont3DStyle::f3dRaised, true, true},
                 {TLdFont3DStyle::f3dSunken, true, true},
                 {TLdFont3DStyle::f3dShadow, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        TBitmap bmp(80, 40);
        TCanvas& cv = *bmp.Canvas();
        cv.Brush()->SetColor(clWhite);
        cv.FillRect({0, 0, 80, 40});
        // A large bold font gives strokes wide enough that the offset copies leave pixels of their
        // own colour beside the face text.
        cv.Font()->SetHeight(-28);
        cv.Font()->SetStyle({TFontStyle::fsBold});
        cv.Font()->SetColor(clBlue);
        TLdFont3D f;
        f.SetStyle(c.style);
        // Highlight and shadow colours differ from the blue font and the white ground, so
        // HasColour can tell all three copies apart.
        f.SetHighlightColor(clRed);
        f.SetShadowColor(clLime);
        f.Paint(cv, {0, 0, 80, 40}, DT_SINGLELINE | DT_CENTER | DT_VCENTER, "HI");
        EXPECT_TRUE(HasColour(bmp.Image(), clBlue));
        EXPECT_EQ(HasColour(bmp.Image(), clRed), c.highlight);
        EXPECT_EQ(HasColour(bmp.Image(), clLime), c.shadow);
        EXPECT_EQ(cv.Font()->Color(), clBlue) << "the font colour is restored";
    }
}

TEST(LdControlsTest, Frame3DRingsAndTheRectangleLeftInside) {
    TBitmap bmp(10, 10);
    TCanvas& cv = *bmp.Canvas();
    cv.Brush()->SetColor(clWhite);
    cv.FillRect({0, 0, 10, 10});
    TRect r{0, 0, 10, 10};
    // A frame 2 pixels wide on the 10 x 10 rectangle: the top and left rings take red, the bottom
    // and right rings take blue, and r shrinks by 2 on each side to {2, 2, 8, 8}.
    DrawFrame3D(cv, r, clRed, clBlue, 2);
    EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
    EXPECT_EQ(Px(bmp.Image(), 0, 0), Rgb(clRed));
    EXPECT_EQ(Px(bmp.Image(), 1, 5), Rgb(clRed));
    EXPECT_EQ(Px(bmp.Image(), 9, 9), Rgb(clBlue));
    EXPECT_EQ(Px(bmp.Image(), 8, 5), Rgb(clBlue));
    EXPECT_EQ(Px(bmp.Image(), 9, 0), Rgb(clBlue)) << "the top-right corner belongs to the bottom colour";
    EXPECT_EQ(Px(bmp.Image(), 5, 5), Rgb(clWhite));
    TRect same{0, 0, 10, 10};
    // Width 0 leaves the rectangle unchanged.
    DrawFrame3D(cv, same, clRed, clBlue, 0);
    EXPECT_EQ(same, (TRect{0, 0, 10, 10}));
}

TEST(LdControlsTest, ImageTextLayoutTable) {
    // The 1 x 1 bitmap is used only for its canvas, to measure text.
    TBitmap scratch(1, 1);
    TCanvas& cv = *scratch.Canvas();
    TRect measured{0, 0, 100, 0};
    // DT_CALCRECT measures instead of drawing, so tw is the width of "On" in the canvas's font;
    // the expected text positions below are built from it.
    cv.DrawText("On", measured, DT_CALCRECT);
    const int tw = measured.Width();
    // Each case gives the content rectangle, spacing and margin (-1 meaning automatic), the layout
    // and the text, plus the expected image corner and text left for a 12 x 12 image; a textX of
    // -1 leaves the text unchecked. For example, with margin 3 and spacing 5 in 100 x 20, the
    // image sits at (3, 4) and the text at 3 + 12 + 5 = 20. With empty text in 47 x 16 the image
    // sits at (18, 2), and the same area offset by (10, 20) gives (28, 22).
    struct Case {
        const char* what;
        TRect content;
        int spacing, margin;
        TLdImageTextLayout layout;
        const char* text;
        int imageX, imageY, textX;
    } cases[] = {
        {"empty text centres the image", {0, 0, 47, 16}, 5, -1, TLdImageTextLayout::ImageLeft, "", 18, 2, -1},
        {"margin given", {0, 0, 100, 20}, 5, 3, TLdImageTextLayout::ImageLeft, "On", 3, 4, 3 + 12 + 5},
        {"image right",
         {0, 0, 100, 20},
         5,
         3,
         TLdImageTextLayout::ImageRight,
         "On",
         100 - 3 - 12,
         4,
         100 - 3 - 12 - 5 - tw},
        {"content offset", {10, 20, 57, 36}, 5, -1, TLdImageTextLayout::ImageLeft, "", 28, 22, -1},
        {"spread",
         {0, 0, 100, 20},
         -1,
         -1,
         TLdImageTextLayout::ImageLeft,
         "On",
         (100 - 12 - tw) / 3,
         4,
         (100 - 12 - tw) / 3 * 2 + 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPoint img;
        TRect text;
        // img receives the image's top-left corner and text the text rectangle, both in the same
        // coordinates as the content rectangle, as the offset case shows.
        CalcImageTextLayout(cv, c.content, {12, 12}, c.spacing, c.margin, c.layout, c.text, img, text);
        EXPECT_EQ(img.X, c.imageX);
        EXPECT_EQ(img.Y, c.imageY);
        if (c.textX >= 0) {
            EXPECT_EQ(text.Left, c.textX);
        }
    }
}

TEST(LdControlsTest, TileBitmapCoversPastTheEdges) {
    // A solid red 16 x 16 tile, so every pixel the tiling reaches turns red.
    TBitmap tile(16, 16);
    tile.Canvas()->Brush()->SetColor(clRed);
    tile.Canvas()->FillRect({0, 0, 16, 16});
    TBitmap bmp(50, 30);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect({0, 0, 50, 30});
    // The 40 x 20 target is not a multiple of 16, so tiles start at x 0, 16, 32 and y 0, 16, and
    // each one is drawn whole, out to x 48 and y 32.
    TileBitmap(*bmp.Canvas(), {0, 0, 40, 20}, &tile);
    // Pixel (47, 29) lies outside the 40 x 20 rectangle but inside the last tile, so it is red;
    // column 49 lies past that tile's end at 48, so it stays white.
    EXPECT_EQ(Px(bmp.Image(), 47, 31 - 2), Rgb(clRed)) << "the last column runs past the right edge";
    EXPECT_EQ(Px(bmp.Image(), 49, 0), Rgb(clWhite));
}

// ---------------------------------------------------------------------------------------------------
// LED toggle button

namespace {

// One letter for the button's state when an event fires, "A" while active and "a" while not, so
// the log shows whether the toggle came before each handler.
std::string ActiveMark(const TLdPowerButton& b) {
    return b.Active() ? "A" : "a";
}

} // namespace

TEST(LdPowerButtonTest, PressReleaseAndKeySequences) {
    // The steps a case can take. SetOn sets the active state directly, twice.
    enum Op { LDown, LUp, RUp, MoveOut, MoveIn, SpaceDown, SpaceUp, Accel, SetOn };
    struct Case {
        const char* what;
        std::vector<Op> ops;
        const char* log;
    } cases[] = {
        {"press and release inside", {LDown, LUp}, "down up:A click:A "},
        {"drag out and release outside", {LDown, MoveOut, LUp}, "down up:a "},
        {"drag out and back", {LDown, MoveOut, MoveIn, LUp}, "down up:A click:A "},
        {"right release ends a held left press", {LDown, RUp}, "down up:A click:A "},
        {"space press and release", {SpaceDown, SpaceUp}, "click:A "},
        {"space release without a press here", {SpaceUp}, ""},
        {"accelerator clicks without toggling", {Accel}, "click:a "},
        {"SetActive raises nothing", {SetOn}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLdPowerButton b(nullptr);
        b.SetBounds(0, 0, 47, 16);
        b.SetCaption("&InA");
        std::string log;
        b.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "down "; };
        b.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
            log += "up:" + ActiveMark(b) + " ";
        };
        b.OnClick = [&](TObject*) { log += "click:" + ActiveMark(b) + " "; };
        for (Op op : c.ops) {
            // The key is passed as a variable, and a fresh one is made for each step.
            std::uint16_t space = VK_SPACE;
            switch (op) {
            case LDown:
                b.MouseDown(TMouseButton::mbLeft, {TShiftItem::ssLeft}, 5, 5);
                break;
            case LUp:
                // While the button still shows pressed the release is at (5, 5); otherwise it is
                // at x = 90, outside the 47-pixel width, so a drag out counts as a release
                // outside.
                b.MouseUp(TMouseButton::mbLeft, {}, b.Pressed() ? 5 : 90, 5);
                break;
            case RUp:
                // A right release while the left press is held ends the press as a left release
                // inside would, toggling and then clicking.
                b.MouseUp(TMouseButton::mbRight, {}, 5, 5);
                break;
            case MoveOut:
                b.MouseMove({TShiftItem::ssLeft}, 90, 5);
                break;
            case MoveIn:
                b.MouseMove({TShiftItem::ssLeft}, 5, 5);
                break;
            case SpaceDown:
                b.KeyDown(space, {});
                break;
            case SpaceUp:
                b.KeyUp(space, {});
                break;
            case Accel:
                EXPECT_TRUE(b.DialogChar('i'));
                break;
            case SetOn:
                // Setting the same state a second time still raises no click or mouse event.
                b.SetActive(true);
                b.SetActive(true);
                break;
            }
        }
        EXPECT_EQ(log, c.log);
    }
}

TEST(LdPowerButtonTest, MainWindowLookIsTheLedRingsCoreAndCaption) {
    TLdPowerButton b(nullptr);
    // The button is 16 pixels high and the LED 12, so the LED's top is (16 - 12) / 2 = 2.
    b.SetBounds(0, 0, 47, 16);
    b.SetColor(clBlack);
    // With outline and bevel widths 0 the corner pixel keeps the black button colour, which the
    // check at (0, 0) relies on.
    b.SetOutlineWidth(0);
    b.SetBevelWidth(0);
    b.Palette()->SetLow(clOlive);
    b.Palette()->SetHigh(clYellow);
    b.Font()->SetName("Tahoma");
    b.Font()->SetHeight(-11);
    b.Font()->SetColor(clAqua);
    b.SetCaption("InA");
    for (bool active : {false, true}) {
        SCOPED_TRACE(active);
        b.SetActive(active);
        QImage img = b.RenderToImage();
        const TRect led = b.ImageRect();
        ASSERT_EQ(led.Width(), 12);
        ASSERT_EQ(led.Height(), 12);
        EXPECT_EQ(led.Top, 2);
        // Outer ring: shadow at the top-left, highlight at the bottom-right; then a black ring.
        EXPECT_EQ(Px(img, led.Left, led.Top + 5), Rgb(clBtnShadow));
        EXPECT_EQ(Px(img, led.Right - 1, led.Top + 5), Rgb(clBtnHighlight));
        EXPECT_EQ(Px(img, led.Left + 1, led.Top + 5), Rgb(clBlack));
        // The 8 x 8 core in the palette colour.
        QRect core = ColourBounds(img, active ? clYellow : clOlive);
        EXPECT_EQ(core, QRect(led.Left + 2, led.Top + 2, 8, 8));
        EXPECT_EQ(Px(img, 0, 0), Rgb(clBlack)) << "no frame rings with widths 0";
        // The caption's ink, smoothed towards the black ground: aqua at any strength.
        QRect caption;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Aqua text antialiased over black keeps red near zero and green close to blue at
                // every strength, so this test finds every caption pixel.
                if (qRed(p) < 40 && qGreen(p) > 100 && qAbs(qGreen(p) - qBlue(p)) < 40)
                    caption |= QRect(x, y, 1, 1);
            }
        EXPECT_FALSE(caption.isEmpty());
        // The whole caption lies right of the LED.
        EXPECT_GE(caption.left(), led.Right);
    }
    // Disabled, the core loses the palette colour, but the shadow ring is still drawn.
    b.SetEnabled(false);
    QImage disabled = b.RenderToImage();
    EXPECT_FALSE(HasColour(disabled, clYellow)) << "a disabled LED shows the button colour";
    EXPECT_TRUE(HasColour(disabled, clBtnShadow));
}

TEST(LdPowerButtonTest, PressedLookIsSunken) {
    TLdPowerButton b(nullptr);
    // Default colours and widths: a black outline at the corner pixel and a bevel one pixel in.
    b.SetBounds(0, 0, 60, 20);
    QImage up = b.RenderToImage();
    EXPECT_EQ(Px(up, 0, 0), Rgb(clBlack)) << "outline";
    EXPECT_EQ(Px(up, 1, 1), Rgb(clBtnHighlight)) << "raised bevel";
    // A press alone, with no release, turns the bevel sunken: shadow at the top-left and highlight
    // at the bottom-right corner (59, 19).
    b.MouseDown(TMouseButton::mbLeft, {}, 3, 3);
    QImage down = b.RenderToImage();
    EXPECT_EQ(Px(down, 1, 1), Rgb(clBtnShadow)) << "sunken bevel";
    EXPECT_EQ(Px(down, 59, 19), Rgb(clBtnHighlight));
}

// ---------------------------------------------------------------------------------------------------
// Hover button

TEST(LdDemoButtonTest, PressReleaseAndKeySequences) {
    // LUpIn releases at (5, 5), inside the 65 x 17 button; LUpOut releases at x = 90, outside it.
    enum Op { LDown, LUpIn, LUpOut, MoveOut, MoveIn, SpaceDown, SpaceUp, Accel };
    struct Case {
        const char* what;
        std::vector<Op> ops;
        const char* log;
    } cases[] = {
        {"press and release inside: click before mouse up", {LDown, LUpIn}, "down click up "},
        {"drag out and back", {LDown, MoveOut, MoveIn, LUpIn}, "down click up "},
        {"release outside", {LDown, MoveOut, LUpOut}, "down up "},
        {"space press and release", {SpaceDown, SpaceUp}, "click "},
        {"space release without a press", {SpaceUp}, ""},
        {"accelerator", {Accel}, "click "},
    };
    // Unlike the toggle button, a release inside fires OnClick before OnMouseUp, and a release
    // outside gives no click.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLdDemoButton b(nullptr);
        b.SetBounds(0, 0, 65, 17);
        b.SetCaption("&Reset");
        std::string log;
        b.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "down "; };
        b.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "up "; };
        b.OnClick = [&](TObject*) { log += "click "; };
        for (Op op : c.ops) {
            std::uint16_t space = VK_SPACE;
            switch (op) {
            case LDown:
                b.MouseDown(TMouseButton::mbLeft, {TShiftItem::ssLeft}, 5, 5);
                EXPECT_TRUE(b.Down());
                break;
            case LUpIn:
                b.MouseUp(TMouseButton::mbLeft, {}, 5, 5);
                break;
            case LUpOut:
                b.MouseUp(TMouseButton::mbLeft, {}, 90, 5);
                break;
            case MoveOut:
                b.MouseMove({TShiftItem::ssLeft}, 90, 5);
                // While the left button is held, Down follows the pointer, going up outside and
                // down again when the pointer returns.
                EXPECT_FALSE(b.Down()) << "the face pops up outside";
                break;
            case MoveIn:
                b.MouseMove({TShiftItem::ssLeft}, 5, 5);
                EXPECT_TRUE(b.Down());
                break;
            case SpaceDown:
                b.KeyDown(space, {});
                break;
            case SpaceUp:
                b.KeyUp(space, {});
                break;
            case Accel:
                // Uppercase 'R' still matches the R accelerator and clicks.
                b.DialogChar('R');
                break;
            }
        }
        EXPECT_EQ(log, c.log);
        // Every sequence ends with the face up, including the key and accelerator clicks.
        EXPECT_FALSE(b.Down());
    }
}

TEST(LdDemoButtonTest, FacesHoverFlatDisabledAndShiftWhileDown) {
    TLdDemoButton b(nullptr);
    b.SetBounds(0, 0, 80, 24);
    b.SetColor(clBlack);
    // The caption is drawn in FontLeave's aqua while the mouse is away and in FontEnter's yellow
    // while it is over the button.
    b.FontLeave()->SetColor(clAqua);
    b.FontEnter()->SetColor(clYellow);
    b.SetCaption("Bypass");
    QImage leave = b.RenderToImage();
    EXPECT_TRUE(HasColour(leave, clAqua));
    EXPECT_FALSE(HasColour(leave, clYellow));
    b.MouseEnter();
    EXPECT_TRUE(HasColour(b.RenderToImage(), clYellow)) << "FontEnter under the mouse";
    // The yellow caption's bounds before and after a press must differ by exactly one pixel to the
    // right and one down.
    QRect upText = ColourBounds(b.RenderToImage(), clYellow);
    b.MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    QRect downText = ColourBounds(b.RenderToImage(), clYellow);
    EXPECT_EQ(downText.topLeft(), upText.topLeft() + QPoint(1, 1)) << "the caption shifts while down";
    b.MouseUp(TMouseButton::mbLeft, {}, 5, 5);

    // In flat mode the bevel at (1, 1) is drawn only while the mouse is over the button, and it is
    // sunken while pressed.
    b.SetFlat(true);
    b.MouseLeave();
    EXPECT_EQ(Px(b.RenderToImage(), 1, 1), Rgb(clBlack)) << "flat: no bevel without the mouse";
    b.MouseEnter();
    EXPECT_EQ(Px(b.RenderToImage(), 1, 1), Rgb(clBtnHighlight));
    b.MouseDown(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_EQ(Px(b.RenderToImage(), 1, 1), Rgb(clBtnShadow)) << "a pressed flat button is sunken";
    b.MouseUp(TMouseButton::mbLeft, {}, 5, 5);

    // The mouse is still counted as over the button (MouseEnter had no matching MouseLeave), yet
    // the caption takes clInactiveCaption, not either font colour.
    b.SetEnabled(false);
    QImage disabled = b.RenderToImage();
    EXPECT_FALSE(HasColour(disabled, clYellow));
    EXPECT_TRUE(HasColour(disabled, clInactiveCaption)) << "disabled text colour, also under the mouse";
}
