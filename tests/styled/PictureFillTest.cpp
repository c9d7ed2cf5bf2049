// Pictures kept as bytes, the fill descriptor, the picture container and the picture control.

#include "platform/gui/Forms.h"
#include "platform/gui/Layout.h"
#include "styled/PictureContainer.h"
#include "styled/RTFLabel.h"
#include "styled/StOfficeImage.h"
#include "styled/StyledClasses.h"
#include "styled/gdiplus/GDIPFill.h"
#include "styled/gdiplus/IniFile.h"
#include "tests/styled/StyledTestImages.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using namespace kv;

namespace {

// Colour values are plain 0xRRGGBB, with no alpha byte, so they can be passed to MakeBmp.
constexpr std::uint32_t kMagenta = 0xFF00FF, kGreen = 0x00FF00;

// The fader thumb: 16 x 29, 24 bits, magenta background (bottom-left pixel) around a green bar.
std::vector<std::uint8_t> Thumb() {
    // The bar covers columns 4 to 11, eight pixels wide. Every other column is magenta, including
    // the bottom-left pixel the pictures treat as the key colour.
    return kvtest::MakeBmp(16, 29, [](int x, int) { return x >= 4 && x < 12 ? kGreen : kMagenta; });
}

// One folder per test process: test processes run side by side.
std::string TempPath(const std::string& name) {
    // The function-local static is built on the first call and shared by every later call in this
    // process. All files of one test run therefore land in one folder.
    static const kvtest::TempDir dir;
    return dir / name;
}

TEST(GdipPicture, LayoutBytesMeasuredOnlyWhenAsked) {
    const auto bmp = Thumb();
    // The size follows from the BMP layout. It is a 54-byte header plus 29 rows of 16 × 3 = 48
    // bytes, which need no padding because 48 is already a multiple of 4: 54 + 1392 = 1446.
    ASSERT_EQ(bmp.size(), 1446u);
    TGDIPPicture p;
    p.SetData(kvtest::DataText(bmp));
    EXPECT_FALSE(p.GetEmpty());
    // Setting the data does not measure it. Width and height stay 0 until GetImageSizes is called.
    EXPECT_EQ(p.Width(), 0);
    EXPECT_EQ(p.Height(), 0);
    EXPECT_TRUE(p.GetImageSizes());
    EXPECT_EQ(p.Width(), 16);
    EXPECT_EQ(p.Height(), 29);

    TMemoryStream out;
    p.WriteData(&out);
    EXPECT_EQ(out.Bytes(), bmp);
    TGDIPPicture q;
    // The position is moved away from 0 on purpose, to show that ReadData rewinds before reading.
    out.SetPosition(100); // read from the beginning whatever the position
    q.ReadData(&out);
    EXPECT_EQ(q.Bytes(), bmp);

    TGDIPPicture empty;
    // With no bytes there is nothing to measure, so GetImageSizes reports failure.
    EXPECT_FALSE(empty.GetImageSizes());
}

TEST(GdipPicture, KeyColourStaysTransparentAndStretching) {
    TGDIPPicture p;
    p.SetData(kvtest::DataText(Thumb()));
    QImage img(40, 70, QImage::Format_RGB32);
    img.fill(0xFF123456);
    TCanvas canvas(&img);
    // At twice the size each source pixel covers 2 × 2, so the bar's columns 4..11 become 8..23.
    // Pixels (1,1) and (30,57) map to magenta, which is keyed out, so the background stays.
    p.Draw(canvas, TRect{0, 0, 32, 58}); // stretched to twice the size
    EXPECT_EQ(img.pixel(1, 1), 0xFF123456u);
    EXPECT_EQ(img.pixel(30, 57), 0xFF123456u);
    EXPECT_EQ(img.pixel(16, 50), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(22, 50), 0xFF00FF00u); // x 22 is bar pixel 11 only when stretched

    TStGDIPPicture st;
    st.SetData(kvtest::DataText(Thumb()));
    img.fill(0xFF123456);
    // The styled picture ignores the rectangle's size. Column 8 is inside the bar, and column 22
    // lies past the picture's 16-pixel width.
    st.Draw(canvas, TRect{0, 0, 32, 58}); // drawn at its own size
    EXPECT_EQ(img.pixel(8, 20), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(22, 20), 0xFF123456u);

    // The smoothed draw keys the bottom-left colour when the picture is transparent.
    st.SetTransparent(true);
    img.fill(0xFF123456);
    TGPGraphics g(&canvas);
    // The rectangle is 16 × 29 at offset 2. Pixel (3,3) maps to source (1,1), which is magenta and
    // keyed out. Pixel (8,10) maps to source column 6, which is in the bar.
    st.GDIPDraw(&g, TRect{2, 2, 18, 31});
    EXPECT_EQ(img.pixel(3, 3), 0xFF123456u);
    EXPECT_EQ(img.pixel(8, 10), 0xFF00FF00u);
    // A 24-bit BMP carries no alpha channel, so transparency here comes only from the key colour.
    EXPECT_EQ(st.PixelDepth(), 24);
    EXPECT_FALSE(st.HasAlpha());
}

TEST(GdipPicture, AssignOrderAndUnsupportedSources) {
    TGDIPPicture p;
    p.SetData(kvtest::DataText(Thumb()));
    std::string events;
    p.OnChange = [&](TObject*) { events += "change,"; };
    p.OnClear = [&](TObject*) { events += "clear,"; };
    // Assigning null fires OnChange before OnClear, then drops the bytes.
    p.Assign(nullptr);
    EXPECT_EQ(events, "change,clear,");
    EXPECT_TRUE(p.GetEmpty());
    EXPECT_TRUE(p.Bytes().empty());

    // A class the picture cannot take leaves it empty, and its old bytes do not come back on save.
    p.SetData(kvtest::DataText(Thumb()));
    TFont font;
    // A font is not a picture source. The assign clears the picture rather than keeping the
    // previous thumb.
    p.Assign(&font);
    EXPECT_TRUE(p.GetEmpty());
    TMemoryStream saved;
    p.WriteData(&saved);
    // The stream stays at zero bytes, which shows that the cleared state is what gets saved.
    EXPECT_EQ(saved.Size(), 0u);

    TStGDIPPicture st;
    TGDIPPicture src;
    src.SetData(kvtest::DataText(Thumb()));
    // The styled class takes a plain picture's bytes and its sizes, without calling GetImageSizes
    // first.
    st.Assign(&src);
    EXPECT_EQ(st.Bytes(), Thumb());
    EXPECT_EQ(st.Width(), 16);
}

// Sizes are kept until the bytes change: new bytes by any route are measured afresh, and a copy takes
// the source's sizes with its bytes.
TEST(GdipPicture, SizesFollowTheBytes) {
    TGDIPPicture p;
    p.SetData(kvtest::DataText(Thumb()));
    ASSERT_TRUE(p.GetImageSizes());
    EXPECT_EQ(QSize(p.Width(), p.Height()), QSize(16, 29));
    // New bytes through SetData replace the kept 16 × 29. GetImageSizes then reports 5 × 3.
    p.SetData(kvtest::DataText(kvtest::MakeBmp(5, 3, [](int, int) { return kGreen; })));
    EXPECT_TRUE(p.GetImageSizes());
    EXPECT_EQ(QSize(p.Width(), p.Height()), QSize(5, 3));
    // LoadFromBytes measures on the spot. The sizes are checked with no GetImageSizes call in
    // between.
    p.LoadFromBytes(kvtest::MakePng(12, 9, 0xFF0000FF));
    EXPECT_EQ(QSize(p.Width(), p.Height()), QSize(12, 9));
    TBitmap jpegSource(7, 4);
    p.LoadFromBytes(EncodeJpeg(jpegSource.Image(), 90)); // measured by decoding
    EXPECT_EQ(QSize(p.Width(), p.Height()), QSize(7, 4));

    TGDIPPicture copy;
    copy.SetData(kvtest::DataText(Thumb()));
    EXPECT_TRUE(copy.GetImageSizes());
    // The copy had already measured the thumb. Assign must replace those 16 × 29 sizes with the
    // source's 7 × 4.
    copy.Assign(&p);
    EXPECT_EQ(QSize(copy.Width(), copy.Height()), QSize(7, 4));
    TStGDIPPicture st;
    st.Assign(&p);
    EXPECT_EQ(QSize(st.Width(), st.Height()), QSize(7, 4));
    // Assigning a picture to itself must neither clear it nor re-measure it into something else.
    st.Assign(&st); // itself: unchanged
    EXPECT_EQ(st.Bytes(), p.Bytes());
    EXPECT_EQ(QSize(st.Width(), st.Height()), QSize(7, 4));
}

// A BMP whose header asks for more pixels than the file holds is neither measured nor decoded nor
// drawn: 4000 x 4000 in a few hundred bytes would otherwise cost 64 MB to decode.
TEST(GdipPicture, DamagedBmpIsNotDecoded) {
    std::vector<std::uint8_t> bytes = Thumb();
    // Offsets 18 and 22 are the width and height fields of the BMP info header. Only the header is
    // changed; the pixel bytes stay thumb-sized.
    kvtest::PutLE(bytes, 18, 4000, 4);
    kvtest::PutLE(bytes, 22, 4000, 4);
    std::vector<std::unique_ptr<TGDIPPictureBase>> pictures;
    pictures.push_back(std::make_unique<TGDIPPicture>());
    pictures.push_back(std::make_unique<TStGDIPPicture>());
    for (const auto& p : pictures) {
        p->SetData(kvtest::DataText(bytes));
        // Measuring still succeeds as a call, but the refused header leaves both sizes at 0.
        EXPECT_TRUE(p->GetImageSizes());
        EXPECT_EQ(QSize(p->Width(), p->Height()), QSize(0, 0));
        EXPECT_TRUE(p->ToImage().isNull());
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(0xFF123456);
        TCanvas canvas(&img);
        // The two classes each have their own Draw. The cast picks the one for the object's actual
        // class.
        if (auto* plain = dynamic_cast<TGDIPPicture*>(p.get()))
            plain->Draw(canvas, TRect{0, 0, 20, 20});
        else
            static_cast<TStGDIPPicture&>(*p).Draw(canvas, TRect{0, 0, 20, 20});
        // The canvas is ended before the pixels are read, so anything it would draw has reached
        // the image.
        canvas.EndPaint();
        EXPECT_EQ(img.pixel(10, 10), 0xFF123456u);
    }
}

TEST(GdipPicture, LoadFromUrlAndHeaderSizes) {
    const std::string png = TempPath("pic.png"), tif = TempPath("pic.TIF");
    {
        const auto bytes = kvtest::MakePng(12, 9, 0xFF0000FF);
        // The temporary stream writes and closes at the end of the statement, before the picture
        // opens the file.
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A little-endian TIFF header with width 300 and height 200 as SHORTs.
        std::vector<std::uint8_t> t(8 + 2 + 24 + 4, 0);
        // "II" marks little-endian byte order and 42 is the TIFF marker. Offset 4 points the first
        // directory at byte 8, where the entry count 2 sits. Each 12-byte entry then starts at 10
        // + 12i, holding tag, type and value. The trailing 4 zero bytes end the directory chain.
        t[0] = t[1] = 'I';
        t[2] = 42;
        t[4] = 8;
        t[8] = 2;
        const std::uint16_t entries[2][3] = {{256, 3, 300}, {257, 3, 200}};
        for (int i = 0; i < 2; ++i) {
            kvtest::PutLE(t, 10 + 12 * static_cast<std::size_t>(i), entries[i][0], 2);
            kvtest::PutLE(t, 12 + 12 * static_cast<std::size_t>(i), entries[i][1], 2);
            kvtest::PutLE(t, 18 + 12 * static_cast<std::size_t>(i), entries[i][2], 2);
        }
        std::ofstream(tif, std::ios::binary)
            .write(reinterpret_cast<const char*>(t.data()), static_cast<std::streamsize>(t.size()));
    }
    TStGDIPPicture p;
    int changes = 0;
    p.OnChange = [&](TObject*) { ++changes; };
    // An http URL is not loaded. The picture stays empty, and OnChange does not fire, which is why
    // the count is 1 after the file URL.
    p.LoadFromURL("http://" + png);
    EXPECT_TRUE(p.GetEmpty());
    p.LoadFromURL("file://" + png);
    EXPECT_FALSE(p.GetEmpty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p.Width(), 12);
    EXPECT_EQ(p.Height(), 9);
    p.LoadFromFile(tif); // ".TIF" is read like ".TIFF"
    EXPECT_EQ(p.Width(), 300);
    EXPECT_EQ(p.Height(), 200);
    // A missing file empties the picture instead of keeping the TIFF's sizes.
    p.LoadFromFile(TempPath("missing.png"));
    EXPECT_TRUE(p.GetEmpty());
    std::remove(png.c_str());
    std::remove(tif.c_str());
}

// A picture file costs memory for its bytes, not for the largest file a load would take.
TEST(GdipPicture, LoadingASmallFileTakesMemoryForItsBytes) {
    const std::string png = TempPath("small.png");
    const std::vector<std::uint8_t> bytes = kvtest::MakePng(12, 9, 0xFF0000FF);
    // The same PNG bytes are reused by every case's comparison.
    kvtest::WriteAll(png, std::string(bytes.begin(), bytes.end()));
    const struct {
        const char* how;
        std::function<bool()> load;
    } cases[] = {
        {"memory stream",
         [&] {
             TMemoryStream s;
             s.LoadFromFile(png);
             return s.Bytes() == bytes;
         }},
        {"picture",
         [&] {
             TGDIPPicture p;
             p.LoadFromFile(png);
             return p.Bytes() == bytes && p.Width() == 12 && p.Height() == 9;
         }},
        {"styled picture from a file URL",
         [&] {
             TStGDIPPicture p;
             p.LoadFromURL("file://" + png);
             return p.Bytes() == bytes && p.Width() == 12 && p.Height() == 9;
         }},
    };
    long mostKiB = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_TRUE(c.load());
        // The loader runs again inside the measurement. On failure std::_Exit ends the process at
        // once, without destructors or exit handlers.
        const auto growthKiB = kvtest::PeakMemoryGrowthKiB([&] {
            if (!c.load())
                std::_Exit(1);
        });
        // The measurement is optional and can come back empty. The test stops here in that case
        // instead of comparing nothing.
        ASSERT_TRUE(growthKiB);
        // The limit is 64 × 1024 KiB, that is 64 MiB, for a file of a few hundred bytes.
        EXPECT_LT(*growthKiB, 64 * 1024) << bytes.size() << " bytes loaded";
        mostKiB = std::max(mostKiB, *growthKiB);
    }
    // Only the largest growth over all three loaders is recorded as the test property.
    RecordProperty("peak_memory_growth_kib", static_cast<int>(mostKiB));
}

// ---------------------------------------------------------------------------------------------------
// Fill

QImage White(int w, int h) {
    // The fill tests start from opaque white, so any untouched pixel reads 0xFFFFFFFF.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFF);
    return img;
}

TEST(GdipFill, OneBodyOrTwoHalvesOverlappingByTwoPixels) {
    TGDIPFill fill;
    fill.SetColor(clRed);
    // With no second colour the body is one solid colour, so every row of column 20 is pure red.
    fill.SetColorTo(clNone); // solid
    QImage img = White(40, 20);
    TGPGraphics g(&img);
    fill.Fill(&g, TGPRectF{0, 0, 40, 20});
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(img.pixel(20, y), 0xFFFF0000u) << y;

    // A mirror colour splits the body into an upper half and a lower mirror half, drawn at half
    // opacity here.
    fill.SetColorMirror(clBlue);
    fill.SetOpacityMirror(128);
    img.fill(0xFFFFFFFF);
    fill.Fill(&g, TGPRectF{0, 0, 40, 20});
    // Upper half rows 0..10, lower half rows 9..19: rows 9 and 10 have both.
    EXPECT_EQ(img.pixel(20, 8), 0xFFFF0000u);
    for (int y : {9, 10}) {
        EXPECT_GT(qRed(img.pixel(20, y)), 100) << y;
        EXPECT_GT(qBlue(img.pixel(20, y)), 100) << y;
        EXPECT_LT(qGreen(img.pixel(20, y)), 10) << y;
    }
    // Row 11 has only the lower half. Blue at 128 over white leaves red and green near 127 and
    // blue at 255.
    EXPECT_LT(qRed(img.pixel(20, 11)), 140);
    EXPECT_GT(qGreen(img.pixel(20, 11)), 100); // blue at half over white
}

TEST(GdipFill, RoundedCornersAndAliasedBorder) {
    TGDIPFill fill;
    fill.SetColor(clGreen);
    fill.SetColorTo(clNone);
    // A radius of 6 keeps the fill away from the outermost corner pixels. Those stay white, while
    // the mid-edges take the black border.
    fill.SetRounding(6);
    fill.SetBorderColor(clBlack);
    QImage img = White(100, 23);
    TGPGraphics g(&img);
    // The rectangle is 99 × 22, so its far corners are pixels 98 and 21, not 99 and 22.
    fill.Fill(&g, TGPRectF{0, 0, 99, 22});
    for (QPoint corner : {QPoint(0, 0), QPoint(98, 0), QPoint(0, 21), QPoint(98, 21)})
        EXPECT_EQ(img.pixel(corner), 0xFFFFFFFFu) << corner.x() << "," << corner.y();
    EXPECT_EQ(img.pixel(50, 11), ColorToOpaqueARGB(clGreen));
    EXPECT_EQ(img.pixel(50, 0), 0xFF000000u);
    EXPECT_EQ(img.pixel(0, 11), 0xFF000000u);
    // The caller set no smoothing: the border has no blended pixels.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 12; ++x) {
            const QRgb c = img.pixel(x, y);
            // A pixel counts as pure if it is the border's black, the background's white, or the
            // green body.
            const bool pure = c == 0xFF000000u || c == 0xFFFFFFFFu || qGreen(c) >= 0x60;
            EXPECT_TRUE(pure) << x << "," << y << " " << std::hex << c;
        }
}

TEST(GdipFill, ShadowFocusAndPicturePlacement) {
    TGDIPFill fill;
    fill.SetShadowOffset(4);
    QImage img = White(200, 120);
    TGPGraphics g(&img);
    // Fill returns the body without its shadow. The 4-pixel offset comes off the width and height,
    // 100 − 4 = 96 and 50 − 4 = 46, while X and Y stay put.
    const TGPRectF body = fill.Fill(&g, TGPRectF{10, 10, 100, 50});
    EXPECT_FLOAT_EQ(body.X, 10);
    EXPECT_FLOAT_EQ(body.Y, 10);
    EXPECT_FLOAT_EQ(body.Width, 96);
    EXPECT_FLOAT_EQ(body.Height, 46);

    // A focus outline whose radius would go below zero is drawn square.
    TGDIPFill focus;
    // The focus outline is inset by the border width, so X is 10 + 3 = 13. A rounding of 1 minus
    // that inset is negative, so the outline is square, and row 13 holds a run of red.
    focus.SetRounding(1);
    focus.SetBorderWidth(3);
    focus.SetFocus(true);
    focus.SetFocusColor(clRed);
    img.fill(0xFFFFFFFF);
    focus.Fill(&g, TGPRectF{10, 10, 50, 30});
    EXPECT_FLOAT_EQ(focus.FocusRect().X, 13);
    int red = 0;
    for (int x = 13; x < 63; ++x)
        red += img.pixel(x, 13) == 0xFFFF0000u;
    EXPECT_GT(red, 10);

    // Pictures are placed in (X, Y, X + W, Y + H) of a fill away from the origin.
    TGDIPFill placed;
    // With no body colour, only the picture is painted in the fill.
    placed.SetColor(clNone);
    TStGDIPPicture pic;
    pic.SetData(kvtest::DataText(kvtest::MakePng(10, 10, 0xFFFF0000)));
    placed.SetPicture(&pic);
    placed.SetPicturePosition(TFillPicturePosition::ppBottomRight);
    img.fill(0xFFFFFFFF);
    // The fill spans 50..149 by 30..89, so the bottom-right 10 × 10 picture covers 140..149 by
    // 80..89. Pixel 145 is inside it and 139 is just left of it.
    placed.Fill(&g, TGPRectF{50, 30, 100, 60});
    EXPECT_EQ(img.pixel(145, 85), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(139, 85), 0xFFFFFFFFu);
}

TEST(GdipFill, OnePixelWideFillIsOnlyItsBorderLine) {
    TGDIPFill fill;
    fill.SetColor(clRed);
    fill.SetBorderColor(clBlue);
    QImage img = White(10, 30);
    TGPGraphics g(&img);
    // A 1-pixel-wide fill leaves no room for a body, so column 4 shows the blue border and not
    // red. Columns 3 and 5 are untouched.
    fill.Fill(&g, TGPRectF{4, 2, 1, 20});
    EXPECT_EQ(img.pixel(4, 10), 0xFF0000FFu);
    for (int x : {3, 5})
        EXPECT_EQ(img.pixel(x, 10), 0xFFFFFFFFu) << x;
}

// Each case is picture w × h fitted into W × H. Normal keeps the size unless it is too big: 400 ×
// 100 in 200 × 200 shrinks by half to 200 × 50. Stretch scales by the tighter ratio, min(300/100,
// 300/50) = 3, giving 300 × 150. A zero or negative dimension gives 0 × 0.
TEST(GdipFill, FitPictureSizeTable) {
    struct Case {
        double w, h, W, H;
        TPictureMode mode;
        double outW, outH;
    } cases[] = {
        {100, 50, 300, 300, TPictureMode::pmNormal, 100, 50},
        {100, 50, 300, 300, TPictureMode::pmStretch, 300, 150},
        {50, 100, 300, 100, TPictureMode::pmStretch, 50, 100},
        {400, 100, 200, 200, TPictureMode::pmNormal, 200, 50},
        {0, 10, 100, 100, TPictureMode::pmStretch, 0, 0},
        {10, 10, 100, -1, TPictureMode::pmNormal, 0, 0},
    };
    for (const auto& c : cases) {
        // The outputs start at −1, so a case passes only if FitPictureSize writes both values.
        double w = -1, h = -1;
        FitPictureSize(c.w, c.h, c.W, c.H, c.mode, w, h);
        EXPECT_DOUBLE_EQ(w, c.outW) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_DOUBLE_EQ(h, c.outH) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
    }
}

TEST(GdipFill, IniRoundTripKeepsPictureSizeAndRefusesBadHex) {
    const std::string file = TempPath("fill.ini");
    // Any file left over from an earlier run is removed, so the section holds only what SaveToFile
    // writes.
    std::remove(file.c_str());
    TGDIPFill a;
    a.SetColor(0x123456);
    a.SetGradientType(gtHatch);
    a.SetRounding(6);
    a.SetPictureSize(TFillPictureSize::psCustom);
    a.SetPictureWidth(33);
    a.SetGlow(TGlowMode::gmRadial);
    TStGDIPPicture pic;
    pic.SetData(kvtest::DataText(Thumb()));
    a.SetPicture(&pic);
    a.SaveToFile(file, "Face");

    TGDIPFill b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.LoadFromFile(file, "Face");
    // Loading a whole section fires OnChange once, not once per key.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.Color(), 0x123456);
    EXPECT_EQ(b.GradientType(), gtHatch);
    EXPECT_EQ(b.Rounding(), 6);
    EXPECT_EQ(b.PictureSize(), TFillPictureSize::psCustom);
    EXPECT_EQ(b.PictureWidth(), 33);
    EXPECT_EQ(b.Glow(), TGlowMode::gmRadial);
    EXPECT_EQ(b.Picture()->Bytes(), Thumb());

    // "ABC" has an odd number of hex digits and "0G" has a non-hex digit. Each is written as the
    // picture, with a data size and a colour beside it.
    for (const char* bad : {"ABC", "0G"}) {
        TIniFile ini(file);
        ini.WriteString("Face", "Picture", bad);
        ini.WriteInteger("Face", "PictureDataSize", 4);
        ini.WriteInteger("Face", "Color", 1);
        TGDIPFill c;
        EXPECT_THROW(c.LoadFromFile(file, "Face"), EConvertError) << bad;
        EXPECT_EQ(c.Color(), 0xC0C0C0) << bad; // nothing was taken from the refused section
    }
    std::remove(file.c_str());
}

TEST(GdipFill, ClipboardRoundTrip) {
    TGDIPFill a;
    a.SetColor(0x0A0B0C);
    a.SetBorderWidth(3);
    TStGDIPPicture pic;
    pic.SetData(kvtest::DataText(Thumb()));
    a.SetPicture(&pic);
    // The clipboard carries the same fields as the ini file, including the picture bytes.
    a.SaveToClipBoard();
    TGDIPFill b;
    b.LoadFromClipBoard();
    EXPECT_EQ(b.Color(), 0x0A0B0C);
    EXPECT_EQ(b.BorderWidth(), 3);
    EXPECT_EQ(b.Picture()->Bytes(), Thumb());
}

// ---------------------------------------------------------------------------------------------------
// Container, picture control and layouts

TEST(PictureContainer, FindPictureIgnoresCaseAndTakesTheFirst) {
    // A container with no items finds nothing.
    TGDIPPictureContainer c(nullptr);
    EXPECT_EQ(c.FindPicture("logo"), nullptr);
    TPictureItem* first = c.Items()->Add();
    first->SetName("Logo");
    TPictureItem* second = c.Items()->Add();
    second->SetName("LOGO");
    // Matching ignores case, and the first item in order wins over the later "LOGO".
    EXPECT_EQ(c.FindPicture("lOgO"), first->Picture());
    EXPECT_EQ(c.FindPicture("other"), nullptr);
    EXPECT_EQ(c.Version(), "1.0.0.0");
}

TEST(StOfficeImage, CentredUnscaledOrStretched) {
    TStOfficeImage image(nullptr);
    // The picture is 537 × 67 in a 630 × 113 control, centred at ((630 − 537)/2, (113 − 67)/2),
    // which rounds down to (46, 23). It covers columns 46..582 and rows 23..89, and the checks sit
    // just inside and just outside those edges.
    image.SetBounds(50, 0, 630, 113);
    image.Picture()->SetData(kvtest::DataText(kvtest::MakeJpeg(537, 67, 0xFF2040C0)));
    QImage img = White(630, 113);
    TCanvas canvas(&img);
    // Paint draws in the control's own coordinates, so the Left of 50 does not shift the image.
    image.Paint(canvas);
    EXPECT_NE(img.pixel(46, 23), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(45, 23), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(46, 22), 0xFFFFFFFFu);
    EXPECT_NE(img.pixel(46 + 536, 23 + 66), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(46 + 537, 23 + 66), 0xFFFFFFFFu);

    // Stretched, the picture reaches both opposite corners of the 630 × 113 client area.
    image.SetStretch(true);
    img.fill(0xFFFFFFFF);
    image.Paint(canvas);
    EXPECT_NE(img.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_NE(img.pixel(629, 112), 0xFFFFFFFFu);

    TStOfficeImage empty(nullptr);
    img.fill(0xFFFFFFFF);
    // With no picture, Paint leaves the canvas untouched.
    empty.Paint(canvas);
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.Version(), "1.1.0.0");
}

TEST(StyledLayout, PictureBytesAndRichTextSurviveALayout) {
    // The styled classes are registered so that ReadLayout can create them from their class names.
    RegisterStyledClasses();
    const auto jpeg = kvtest::MakeJpeg(40, 10, 0xFF808080);
    // The rich text holds two escaped bytes, so the round trip must keep the text exactly as
    // written.
    const std::string rtf = "{\\rtf1\\ansi \\'d6\\'d0 x}";
    std::string text;
    {
        TForm form(nullptr);
        form.SetName("fmSheet");
        auto* pic = new TStOfficeImage(&form);
        pic->SetName("StOfficeImage1");
        pic->SetParent(&form);
        pic->Picture()->SetData(kvtest::DataText(jpeg));
        auto* label = new TRTFLabel(&form);
        label->SetName("RTFLabel");
        label->SetParent(&form);
        label->SetRichText(rtf);
        label->SetTransparent(true);
        text = WriteLayout(form);
    }
    TForm again(nullptr);
    // ReadLayout returns one message per problem. An empty list means every object and property
    // was taken.
    const auto problems = ReadLayout(text, again);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    auto* pic = dynamic_cast<TStOfficeImage*>(again.FindComponent("StOfficeImage1"));
    auto* label = dynamic_cast<TRTFLabel*>(again.FindComponent("RTFLabel"));
    ASSERT_NE(pic, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(pic->Picture()->Bytes(), jpeg);
    EXPECT_EQ(label->RichText(), rtf);
    EXPECT_TRUE(label->Transparent());
}

} // namespace
