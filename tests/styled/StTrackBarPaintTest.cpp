#include "styled/StTrackBar.h"

#include "platform/core/Numbers.h"
#include "platform/gui/Forms.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

constexpr TColor kMedGray = 0xA4A0A0;
constexpr TColor kBevelLight = 0xF6F6F6; // 10 % of clMedGray over white

std::vector<std::uint8_t> ThumbBmp(TColor body, TColor edge) {
    TBitmap bmp(16, 29);
    TCanvas& c = *bmp.Canvas();
    c.Brush()->SetColor(clFuchsia);
    c.FillRect({0, 0, 16, 29});
    c.Brush()->SetColor(edge);
    c.FillRect({1, 0, 15, 29});
    c.Brush()->SetColor(body);
    c.FillRect({2, 1, 14, 28});
    c.Brush()->SetColor(clWhite);
    c.FillRect({2, 14, 14, 15}); // the value line
    return bmp.SaveToBytes();
}

std::unique_ptr<TGDIPPicture> Picture(TColor body, TColor edge) {
    auto pic = std::make_unique<TGDIPPicture>();
    pic->LoadFromBytes(ThumbBmp(body, edge));
    return pic;
}

// A form holding one main-window fader (graphic EQ: 26 x 193, 0..240) on a plain background, or a
// horizontal one (200 x 44, 0..20) with the pack's own slider and a drawn thumb.
struct FaderOnForm {
    TForm form{nullptr};
    TStTrackBar* fader;
    explicit FaderOnForm(bool vertical = true) {
        form.SetBounds(0, 0, vertical ? 60 : 220, vertical ? 260 : 240);
        form.SetColor(RGB(60, 70, 80));
        fader = new TStTrackBar(&form);
        fader->SetParent(&form);
        fader->TickMark()->SetStyle(TTickStyle::tsNone);
        if (!vertical) {
            fader->SetBounds(10, 10, 200, 44);
            fader->SetMax(20);
            fader->SetPosition(7);
            return;
        }
        fader->SetOrientation(TTrackBarOrientation::trVertical);
        fader->SetBounds(10, 10, 26, 193);
        fader->SetMax(240);
        fader->SetPageSize(6);
        fader->SetShowFocus(true);
        fader->SetTrackHint(false);
        fader->Slider()->SetSize(3);
        fader->Slider()->SetColor(clWhite);
        fader->Slider()->SetColorTo(clBlack);
        fader->Slider()->SetBorderColor(kMedGray);
        fader->Thumb()->SetPicture(Picture(RGB(40, 40, 40), RGB(120, 120, 120)).get());
        fader->Thumb()->SetPictureHot(Picture(RGB(40, 40, 140), RGB(120, 120, 120)).get());
        fader->Thumb()->SetPictureDown(Picture(RGB(140, 40, 40), RGB(120, 120, 120)).get());
    }
    // The fader's own pixels as the window shows them.
    QImage Render() {
        QImage img = form.RenderToImage();
        return img.copy(fader->Left(), fader->Top(), fader->Width(), fader->Height());
    }
    void Show() {
        form.Show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TColor At(const QImage& img, int x, int y) {
    return FromQRgb(img.pixel(x, y));
}

std::uint64_t Hash(const QImage& img) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            h ^= img.pixel(x, y) & 0xFFFFFFu;
            h *= 1099511628211ull;
        }
    return h;
}

// Where a failing image is written for a look.
void Keep(const QImage& img, const std::string& name) {
    QString dir = QString::fromStdString(kvtest::OutputFile("kv-fader"));
    QDir().mkpath(dir);
    img.save(dir + "/" + QString::fromStdString(name) + ".png");
    img.scaled(img.width() * 4, img.height() * 4).save(dir + "/" + QString::fromStdString(name) + "-x4.png");
}

TEST(StTrackBarPaintTest, SliderColumnsAndThumbPicture) {
    FaderOnForm f;
    f.fader->SetPosition(120);
    QImage img = f.Render();
    const TColor background = RGB(60, 70, 80);
    // Slider at x 13..15 below the thumb (y 150): grey bevel line, then two light lines.
    EXPECT_EQ(At(img, 13, 150), kMedGray);
    EXPECT_EQ(At(img, 14, 150), kBevelLight);
    EXPECT_EQ(At(img, 15, 150), kBevelLight);
    EXPECT_EQ(At(img, 12, 150), background); // transparent: the parent shows
    EXPECT_EQ(At(img, 16, 150), background);
    // The top line of the bevel.
    EXPECT_EQ(At(img, 14, 3), kMedGray);
    // Thumb (6, 82, 22, 111): keyed magenta columns show the parent; the body its own colour.
    EXPECT_EQ(At(img, 6, 90), background);
    EXPECT_EQ(At(img, 7, 90), RGB(120, 120, 120));
    EXPECT_EQ(At(img, 10, 90), RGB(40, 40, 40));
    EXPECT_EQ(At(img, 10, 96), clWhite);
    EXPECT_EQ(At(img, 21, 90), background);
    // Unfocused: no focus dots.
    for (int y = 0; y < 193; ++y)
        EXPECT_NE(At(img, 25, y), clBlack) << y;
}

TEST(StTrackBarPaintTest, ThumbStatePictures) {
    FaderOnForm f;
    f.fader->SetPosition(120);
    // Hot and down pictures; a state without its own picture keeps the one chosen so far.
    f.fader->MouseMove({}, 14, 96);
    ASSERT_TRUE(f.fader->ThumbHot());
    EXPECT_EQ(At(f.Render(), 10, 90), RGB(40, 40, 140));
    f.fader->MouseDown(TMouseButton::mbLeft, {}, 14, 96);
    EXPECT_EQ(At(f.Render(), 10, 90), RGB(140, 40, 40));
    f.fader->MouseUp(TMouseButton::mbLeft, {}, 14, 96);
    f.fader->Thumb()->SetPictureHot(nullptr);
    EXPECT_EQ(At(f.Render(), 10, 90), RGB(40, 40, 40));

    // Disabled: PictureDisabled whatever hot and down say; without it the state's picture.
    f.fader->SetEnabled(false);
    EXPECT_EQ(At(f.Render(), 10, 90), RGB(40, 40, 40));
    f.fader->Thumb()->SetPictureDisabled(Picture(RGB(128, 128, 128), RGB(90, 90, 90)).get());
    EXPECT_EQ(At(f.Render(), 10, 90), RGB(128, 128, 128));
}

TEST(StTrackBarPaintTest, GoldenImagesWithoutText) {
    FaderOnForm f;
    f.Show();
    struct Case {
        const char* name;
        int position;
        bool focused, enabled;
        std::uint64_t hash;
    };
    // Pixel hashes of images looked at and approved (kept as PNG under the temporary folder).
    const Case cases[] = {
        {"min", 0, false, true, 0x2d0aa07ce35cb2efull},
        {"mid", 120, false, true, 0xe0cd51232cab8d17ull},
        {"max", 240, false, true, 0xaa893e6fdfb9a0cfull},
        {"min-focus", 0, true, true, 0xadb03a16f6ead33full},
        {"mid-focus", 120, true, true, 0x58e8228ed7bd5867ull},
        {"max-focus", 240, true, true, 0x2332427836ea461full},
        {"min-off", 0, false, false, 0xe6212bb3daf7bc8full},
        {"mid-off", 120, false, false, 0x281e4fee17c234bfull},
        {"max-off", 240, false, false, 0xdcbab87b1436f7bfull},
    };
    for (const Case& c : cases) {
        f.fader->SetEnabled(c.enabled);
        f.fader->SetPosition(c.position);
        if (c.focused) {
            f.form.Widget()->activateWindow();
            f.fader->SetFocus();
            QCoreApplication::processEvents();
        } else {
            f.fader->Widget()->clearFocus();
        }
        ASSERT_EQ(f.fader->Focused(), c.focused) << c.name;
        QImage img = f.Render();
        if (Hash(img) != c.hash) {
            Keep(img, std::string("golden-") + c.name);
            ADD_FAILURE() << c.name << ": image changed, written to " << kvtest::OutputFile("kv-fader")
                          << "; hash " << std::hex << Hash(img);
        }
        if (c.focused) {
            // A dotted black rectangle one pixel inside the right and bottom edges.
            int dots = 0;
            for (int y = 0; y < 192; ++y)
                dots += At(img, 25, y) == clBlack;
            EXPECT_EQ(dots, 96) << c.name;
            EXPECT_TRUE(At(img, 0, 0) == clBlack);
        }
    }
}

// Every kind of fader the pack can draw without text, in both orientations and in its states, against
// pixel hashes of images looked at and approved: gradients, bevels, frames, ticks and focus dots must
// keep every pixel however the canvas draws them.
TEST(StTrackBarPaintTest, KindsOrientationsAndStatesKeepTheirPixels) {
    using Dir = TTrackGradientDirection;
    struct Case {
        const char* name;
        bool vertical;
        std::function<void(TStTrackBar&)> setup;
        std::uint64_t hash;
    };
    // A horizontal fader with a drawn line thumb (canvas lines only) on a wide slider.
    auto lineThumb = [](TStTrackBar& t) {
        t.Thumb()->SetShape(TThumbShape::tsLine);
        t.Thumb()->SetStyle(TThumbStyle::tstOffice2007);
        t.Thumb()->SetColor(RGB(200, 40, 40));
        t.Thumb()->SetColorTo(RGB(90, 20, 20));
        t.Slider()->SetSize(9);
        t.Slider()->SetColor(RGB(250, 240, 10));
        t.Slider()->SetColorTo(RGB(10, 60, 200));
    };
    auto background = [](Dir d) {
        return [d](TStTrackBar& t) {
            t.SetTransparent(false);
            t.SetColor(RGB(230, 220, 90));
            t.SetColorTo(RGB(20, 90, 160));
            t.SetDirection(d);
            t.SetBorderColor(clMaroon);
        };
    };
    auto completed = [&](Dir d, bool rounded, bool bevel) {
        return [=](TStTrackBar& t) {
            lineThumb(t);
            t.Slider()->SetDirection(d);
            t.Slider()->SetColorCompleted(RGB(250, 30, 30));
            t.Slider()->SetColorCompletedTo(RGB(30, 250, 30));
            t.Slider()->SetRounded(rounded);
            t.Slider()->SetBorder3D(bevel);
            t.Slider()->SetBorderColor(clNavy);
        };
    };
    const Case cases[] = {
        {"v-hot", true, [](TStTrackBar& t) { t.MouseMove({}, 14, 96); }, 0x639caaed2fd960c7ull},
        {"v-down", true, [](TStTrackBar& t) { t.MouseDown(TMouseButton::mbLeft, {}, 14, 96); },
         0x70db0c85dd0d5867ull},
        {"v-wide-focus", true,
         [](TStTrackBar& t) {
             t.SetWidth(27);
             t.SetPosition(180);
             t.SetFocus();
         },
         0xa8e8f2c947864c15ull},
        {"v-opaque", true, background(Dir::gdVerticalInOut), 0xe54e6884d944ff39ull},
        {"v-completed", true, completed(Dir::gdHorizontal, false, true), 0xff18afc6f9d66ce8ull},
        {"v-completed-rounded", true, completed(Dir::gdVertical, true, true), 0x42b4ef001e07dfd3ull},
        {"h-line-thumb", false, lineThumb, 0x7d3b1b628082f674ull},
        {"h-line-thumb-focus", false,
         [&](TStTrackBar& t) {
             lineThumb(t);
             t.SetShowFocus(true);
             t.SetFocus();
         },
         0x8822932eda562074ull},
        {"h-bg-horizontal", false, background(Dir::gdHorizontal), 0xd0620984b31fc123ull},
        {"h-bg-vertical", false, background(Dir::gdVertical), 0x1bb94c9a75b17350ull},
        {"h-bg-horizontal-inout", false, background(Dir::gdHorizontalInOut), 0xbb274aab7e536c67ull},
        {"h-bg-vertical-inout", false, background(Dir::gdVerticalInOut), 0x240c64cf3aa40a1eull},
        {"h-completed-vertical", false, completed(Dir::gdVertical, false, true), 0x173a63b894987633ull},
        {"h-completed-inout", false, completed(Dir::gdHorizontalInOut, false, false), 0x7e2a77921ac7bb8dull},
        {"h-completed-vinout-rounded", false, completed(Dir::gdVerticalInOut, true, false),
         0xdf8d08fec26799e7ull},
        {"h-disabled", false,
         [&](TStTrackBar& t) {
             completed(Dir::gdHorizontal, false, true)(t);
             t.SetTransparent(false);
             t.SetColorDisabled(RGB(200, 200, 200));
             t.SetColorDisabledTo(RGB(100, 100, 100));
             t.SetBorderColorDisabled(clGray);
             t.Slider()->SetColorDisabled(RGB(220, 220, 220));
             t.Slider()->SetColorDisabledTo(RGB(60, 60, 60));
             t.Slider()->SetColorCompletedDisabled(RGB(160, 120, 120));
             t.Slider()->SetColorCompletedDisabledTo(RGB(120, 120, 160));
             t.Slider()->SetBorderColorDisabled(clBlack);
             t.SetEnabled(false);
         },
         0xde1f767c76462c38ull},
        {"h-ticks", false,
         [&](TStTrackBar& t) {
             lineThumb(t);
             t.TickMark()->SetStyle(TTickStyle::tsAuto);
             t.TickMark()->SetPosition(TTickMark::tmBoth);
             t.TickMark()->SetLine3D(true);
             t.TickMark()->SetColor(clBlack);
         },
         0x60985a28c36ee42eull},
    };
    for (const Case& c : cases) {
        FaderOnForm f(c.vertical);
        if (c.vertical)
            f.fader->SetPosition(120);
        f.Show();
        f.form.Widget()->activateWindow();
        QCoreApplication::processEvents();
        c.setup(*f.fader);
        QCoreApplication::processEvents();
        QImage img = f.Render();
        if (Hash(img) != c.hash) {
            Keep(img, std::string("kind-") + c.name);
            ADD_FAILURE() << c.name << ": image changed, written to " << kvtest::OutputFile("kv-fader")
                          << "; hash 0x" << std::hex << Hash(img);
        }
    }
}

TEST(StTrackBarPaintTest, CompletedPartAndGradients) {
    FaderOnForm f;
    f.fader->Slider()->SetColorCompleted(clRed);
    f.fader->Slider()->SetColorCompletedTo(clRed);
    f.fader->Slider()->SetBorderColor(clNone);
    // At Min the whole slider shows the face colours; at Max the completed colours.
    f.fader->SetPosition(0);
    QImage low = f.Render();
    EXPECT_NE(At(low, 14, 50), clRed);
    f.fader->SetPosition(240);
    QImage high = f.Render();
    EXPECT_EQ(At(high, 14, 150), clRed);
    f.fader->SetPosition(120);
    QImage mid = f.Render();
    EXPECT_EQ(At(mid, 14, 150), clRed); // below the thumb's centre
    EXPECT_NE(At(mid, 14, 50), clRed);

    // A white-to-black band gradient in 20 steps ends one step short of black.
    TBitmap bmp(40, 10);
    DrawBandGradient(*bmp.Canvas(), clWhite, clBlack, true, {0, 0, 40, 10}, 20);
    EXPECT_EQ(At(bmp.Image(), 0, 5), clWhite);
    EXPECT_EQ(At(bmp.Image(), 38, 5), RGB(13, 13, 13));
    EXPECT_EQ(BlendColor(kMedGray, clWhite, 10), kBevelLight);
    EXPECT_EQ(BlendColor(clRed, clBlue, 100), clRed);
    EXPECT_EQ(BlendColor(clRed, clBlue, 0), clBlue);
}

// The band gradient as rectangles drawn one after the other, each with pen and brush in its colour.
void BandsAsRectangles(TCanvas& canvas, TColor from, TColor to, bool horizontal, TRect r, int steps) {
    if (steps == 0)
        steps = 1;
    TColor f = ColorToRGB(from), t = ColorToRGB(to);
    int fr = f & 0xFF, fg = (f >> 8) & 0xFF, fb = (f >> 16) & 0xFF;
    int dr = (t & 0xFF) - fr, dg = ((t >> 8) & 0xFF) - fg, db = ((t >> 16) & 0xFF) - fb;
    if (horizontal)
        r.Right -= 1;
    else
        r.Bottom -= 1;
    const int start = horizontal ? r.Left : r.Top;
    const long double b = static_cast<long double>(horizontal ? r.Width() : r.Height()) / steps;
    for (int i = 0; i < steps; ++i) {
        TColor c = RGB(fr + RoundEven(static_cast<long double>(i) * dr / steps),
                       fg + RoundEven(static_cast<long double>(i) * dg / steps),
                       fb + RoundEven(static_cast<long double>(i) * db / steps));
        int a = start + RoundEven(i * b);
        int e = a + RoundEven(b) + 1;
        canvas.Pen()->SetColor(c);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
        canvas.Pen()->SetWidth(1);
        canvas.Brush()->SetColor(c);
        canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas.Rectangle(horizontal ? TRect{a, r.Top, e, r.Bottom} : TRect{r.Left, a, r.Right, e});
    }
}

// Gradients of every length and band count, forward, backward and empty, with a copying and an XOR pen,
// cut by a clip: the same pixels and the same pen and brush left behind as the bands drawn as rectangles.
TEST(StTrackBarPaintTest, BandGradientCoversWhatItsRectanglesCovered) {
    int compared = 0;
    for (bool horizontal : {true, false})
        for (int length = -3; length <= 70; ++length)
            for (int steps : {0, 1, 2, 3, 7, 20, 33, 80, 201})
                for (TPenMode mode : {TPenMode::pmCopy, TPenMode::pmXor}) {
                    if (mode == TPenMode::pmXor && length % 7 != 0)
                        continue;
                    const TRect r = horizontal ? TRect{4, 3, 4 + length, 12} : TRect{3, 4, 12, 4 + length};
                    const TRect clip{0, 0, 60, 60};
                    TBitmap want(80, 80), got(80, 80);
                    for (TBitmap* bmp : {&want, &got}) {
                        QImage& img = bmp->Image();
                        for (int y = 0; y < img.height(); ++y)
                            for (int x = 0; x < img.width(); ++x)
                                img.setPixel(x, y, qRgb(x * 3, y * 3, 90));
                        bmp->Canvas()->Pen()->SetMode(mode);
                        bmp->Canvas()->SetClipRect(&clip);
                    }
                    BandsAsRectangles(*want.Canvas(), RGB(250, 20, 130), RGB(10, 240, 60), horizontal, r,
                                      steps);
                    DrawBandGradient(*got.Canvas(), RGB(250, 20, 130), RGB(10, 240, 60), horizontal, r,
                                     steps);
                    ASSERT_TRUE(got.Image() == want.Image()) << (horizontal ? "horizontal" : "vertical")
                                                             << " length " << length << " steps " << steps;
                    ASSERT_EQ(got.Canvas()->Pen()->Color(), want.Canvas()->Pen()->Color());
                    ASSERT_EQ(got.Canvas()->Brush()->Color(), want.Canvas()->Brush()->Color());
                    ++compared;
                }
    EXPECT_GT(compared, 1000);
}

TEST(StTrackBarPaintTest, ShapesTicksButtonsAndLabelDraw) {
    // The paths no window of the program takes: drawn shapes, ticks with text, buttons, the label,
    // a background gradient and rating pictures. They must paint inside the control without failing.
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 400);
    form.SetColor(clWhite);
    int y = 0;
    std::vector<TStTrackBar*> faders;
    for (TThumbShape shape : {TThumbShape::tsPointer, TThumbShape::tsRectangle, TThumbShape::tsRoundRect,
                              TThumbShape::tsRound, TThumbShape::tsLine, TThumbShape::tsTriangle}) {
        auto* f = new TStTrackBar(&form);
        f->SetParent(&form);
        f->SetBounds(0, y, 200, 50);
        f->Thumb()->SetShape(shape);
        f->TickMark()->SetPosition(TTickMark::tmBoth);
        f->TickMark()->SetShowText(shape == TThumbShape::tsPointer);
        f->Buttons()->SetVisible(shape == TThumbShape::tsRectangle);
        f->TrackLabel()->SetVisible(shape == TThumbShape::tsRoundRect);
        f->SetTransparent(shape != TThumbShape::tsRound);
        f->SetColor(clSilver);
        f->SetColorTo(clGray);
        f->SetBorderColor(clBlack);
        f->SetPosition(4);
        faders.push_back(f);
        y += 55;
    }
    QImage img = form.RenderToImage();
    if (kvtest::KeepingFiles())
        Keep(img, "shapes");
    // The pointer thumb is filled in its face colours somewhere inside its rectangle.
    TRect th = faders[0]->GetThumbRect();
    int coloured = 0;
    for (int py = th.Top; py < th.Bottom; ++py)
        for (int px = th.Left; px < th.Right; ++px)
            coloured += At(img, px, py) != clWhite;
    EXPECT_GT(coloured, th.Width() * th.Height() / 3);
    // Ticks of the last fader: the first one grows up from the top area's lower edge and down from the
    // bottom area's upper edge, at the thumb's pointer for value 0.
    const TStTrackBar& last = *faders.back();
    TRect tl = last.GetTopLeftTickRect(), br = last.GetBottomRightTickRect();
    const int x0 = last.GetTrackRect().Left + last.GetThumbPointerOffset(), top = 5 * 55;
    EXPECT_EQ(At(img, x0, top + tl.Bottom - 1), clBlack);
    EXPECT_EQ(At(img, x0, top + tl.Bottom - 4), clBlack);
    EXPECT_EQ(At(img, x0, top + tl.Bottom - 5), clWhite);
    EXPECT_EQ(At(img, x0, top + br.Top), clBlack);
    EXPECT_EQ(At(img, x0, top + br.Top + 4), clWhite);
    // The gradient background of the opaque one starts in its Color inside the frame.
    EXPECT_EQ(At(img, 1, 3 * 55 + 25), clSilver);
    EXPECT_EQ(At(img, 0, 3 * 55 + 25), clBlack);
}

} // namespace
