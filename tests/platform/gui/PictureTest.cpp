// PNG and JPEG pictures through libpng and libjpeg, and BMP sizes read from the header.

#include "platform/gui/Graphics.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

using namespace kv;

namespace {

// A picture with flat areas, a gradient and sharp edges.
QImage Pattern(int w, int h) {
    TBitmap bmp(w, h);
    TCanvas& c = *bmp.Canvas();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h / 2; ++y)
            c.SetPixel(x, y, RGB(x * 255 / w, y * 255 / h, 128));
    c.Brush()->SetColor(clNavy);
    c.FillRect(Rect(0, h / 2, w / 2, h));
    c.Brush()->SetColor(clYellow);
    c.FillRect(Rect(w / 2, h / 2, w, h));
    return bmp.Image();
}

int MaxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

double MeanChannelDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(PictureTest, PngRoundTripIsExactAndKeepsAlpha) {
    QImage src = Pattern(37, 23);
    auto bytes = EncodePng(src, 9);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    QImage back = DecodePng(bytes.data(), bytes.size());
    ASSERT_EQ(back.size(), src.size());
    EXPECT_EQ(MaxChannelDifference(src, back), 0);

    QImage alpha(4, 3, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 0));
    alpha.setPixel(1, 1, qRgba(200, 100, 50, 255));
    auto abytes = EncodePng(alpha, 0);
    QImage aback = DecodePng(abytes.data(), abytes.size());
    EXPECT_EQ(qAlpha(aback.pixel(0, 0)), 0);
    EXPECT_EQ(aback.pixel(1, 1), qRgba(200, 100, 50, 255));
}

// Copies of one picture share a single decoding; changing one copy leaves the others and later
// decodings as they were.
TEST(PictureTest, SamePngDecodedAgainIsSharedButChangesStayPrivate) {
    QImage src = Pattern(9, 7);
    auto bytes = EncodePng(src, 6);
    QImage first = DecodePng(bytes.data(), bytes.size());
    QImage second = DecodePng(bytes.data(), bytes.size());
    EXPECT_EQ(first.constBits(), second.constBits());
    first.setPixel(2, 3, qRgba(1, 2, 3, 255));
    EXPECT_EQ(MaxChannelDifference(src, second), 0);
    QImage third = DecodePng(bytes.data(), bytes.size());
    EXPECT_EQ(MaxChannelDifference(src, third), 0);
    EXPECT_NE(first.pixel(2, 3), third.pixel(2, 3));
}

// A decoding stays in the store while some picture still uses it and goes once none does.
TEST(PictureTest, UnsharedDecodingsAreReleased) {
    auto bytes = EncodePng(Pattern(31, 17), 6);
    ReleaseUnsharedDecodings();
    QImage held = DecodePng(bytes.data(), bytes.size());
    EXPECT_EQ(ReleaseUnsharedDecodings(), 0u);
    EXPECT_EQ(DecodePng(bytes.data(), bytes.size()).constBits(), held.constBits());
    const auto size = static_cast<std::size_t>(held.sizeInBytes());
    held = QImage();
    EXPECT_EQ(ReleaseUnsharedDecodings(), size + bytes.size());
    EXPECT_EQ(ReleaseUnsharedDecodings(), 0u);
}

// The PNG chunk checksum, to make damaged pictures whose chunks still look whole.
std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Where the IDAT chunk's data starts.
std::size_t IdatData(const std::vector<std::uint8_t>& png) {
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length =
            (std::size_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (std::equal(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8,
                       "IDAT"))
            return at + 8;
        at += 12 + length;
    }
    return 0;
}

// A PNG picture is measured from its header and decoded when its pixels are first asked for, in
// each copy alike, to the pixels an immediate decoding gives.
TEST(PictureTest, PngIsDecodedWhenItsPixelsAreFirstAskedFor) {
    const auto bytes = EncodePng(Pattern(37, 23), 6);
    TPicture p;
    p.LoadFromBytes(bytes);
    const auto* png = dynamic_cast<const TPngImage*>(p.Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(png->Pending());
    EXPECT_EQ(p.Width(), 37);
    EXPECT_EQ(p.Height(), 23);
    TPicture copy;
    copy.Assign(&p);
    const auto* copied = dynamic_cast<const TPngImage*>(copy.Graphic());
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->Pending());
    EXPECT_EQ(copy.Graphic()->SaveToBytes(), bytes);

    const QImage decoded = DecodePng(bytes.data(), bytes.size());
    EXPECT_EQ(p.Graphic()->ToImage(), decoded);
    EXPECT_FALSE(png->Pending());
    EXPECT_EQ(copy.Graphic()->ToImage(), decoded);
    // Converted to a bitmap it is the same picture.
    EXPECT_EQ(copy.Bitmap()->Image(), decoded.convertToFormat(QImage::Format_RGB32));
}

// Damage that the chunks' checksums or lengths show fails at loading, with the decoder's message;
// data made to pass those checks loads and then shows blank.
TEST(PictureTest, DamagedPngFailsAtLoadingAsTheDecoderDoes) {
    const auto good = EncodePng(Pattern(30, 20), 6);
    const std::size_t idat = IdatData(good);
    ASSERT_GT(idat, 0u);
    std::vector<std::vector<std::uint8_t>> damaged(3, good);
    damaged[0].resize(good.size() - 20); // cut inside the data
    damaged[1][idat + 5] ^= 0x55;        // a changed byte under the checksum
    damaged[2][good.size() - 5] ^= 0x01; // the end chunk's checksum
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const auto& bytes = damaged[i];
        std::string decoderSays;
        try {
            DecodePng(bytes.data(), bytes.size());
        } catch (const EKvError& e) {
            decoderSays = e.what();
        }
        TPicture p;
        try {
            p.LoadFromBytes(bytes);
            // Only damage the decoder itself lets pass loads.
            EXPECT_EQ(decoderSays, "") << i;
        } catch (const EKvError& e) {
            EXPECT_EQ(e.what(), decoderSays) << i;
            EXPECT_TRUE(p.Empty()) << i;
        }
    }
    EXPECT_THROW(TPicture().LoadFromBytes(damaged[0]), EKvError);

    // Garbage in place of the compressed pixels, under a right checksum.
    std::vector<std::uint8_t> forged = good;
    const std::size_t length = (std::size_t{forged[idat - 8]} << 24) | (forged[idat - 7] << 16) |
                               (forged[idat - 6] << 8) | forged[idat - 5];
    for (std::size_t k = 0; k < length; ++k)
        forged[idat + k] = static_cast<std::uint8_t>(k * 37 + 11);
    const std::uint32_t crc = Crc(forged.data() + idat - 4, length + 4);
    for (int k = 0; k < 4; ++k)
        forged[idat + length + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    ASSERT_THROW(DecodePng(forged.data(), forged.size()), EKvError);
    TPicture p;
    ASSERT_NO_THROW(p.LoadFromBytes(forged));
    const QImage blank = p.Graphic()->ToImage();
    ASSERT_EQ(blank.size(), QSize(30, 20));
    EXPECT_EQ(blank.pixel(7, 7), 0u);
}

// A large picture of few colours is kept with a colour table: it gives and draws the same pixels
// as its plain decoding. One of many colours stays as decoded.
TEST(PictureTest, LargePictureOfFewColoursKeepsItsPixels) {
    TBitmap few(400, 200);
    TCanvas& c = *few.Canvas();
    c.Brush()->SetColor(RGB(40, 60, 90));
    c.FillRect(Rect(0, 0, 400, 200));
    c.Pen()->SetColor(clYellow);
    c.Ellipse(20, 20, 380, 180);
    c.Pen()->SetColor(clRed);
    c.MoveTo(0, 199);
    c.LineTo(399, 0);
    const std::vector<std::pair<QImage, bool>> cases = {{few.Image(), true}, {Pattern(400, 200), false}};
    for (const auto& [source, table] : cases) {
        const auto bytes = EncodePng(source, 6);
        const QImage decoded = DecodePng(bytes.data(), bytes.size());
        TPicture p;
        p.LoadFromBytes(bytes);
        EXPECT_EQ(p.Graphic()->DrawnImage().format() == QImage::Format_Indexed8, table);
        EXPECT_EQ(p.Graphic()->ToImage(), decoded);
        for (bool stretched : {false, true}) {
            TBitmap drawn(420, 230), plain(420, 230);
            const TRect r = stretched ? Rect(3, 4, 413, 221) : Rect(5, 6, 405, 206);
            TPngImage reference;
            reference.FromImage(decoded);
            if (stretched) {
                drawn.Canvas()->StretchDraw(r, p.Graphic());
                plain.Canvas()->StretchDraw(r, &reference);
            } else {
                drawn.Canvas()->Draw(r.Left, r.Top, p.Graphic());
                plain.Canvas()->Draw(r.Left, r.Top, &reference);
            }
            EXPECT_EQ(drawn.Image(), plain.Image()) << table << stretched;
        }
    }
}

TEST(PictureTest, JpegRoundTripStaysWithinTolerance) {
    QImage src = Pattern(64, 48);
    for (bool progressive : {false, true}) {
        auto bytes = EncodeJpeg(src, 90, progressive);
        ASSERT_GT(bytes.size(), 3u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        QImage back = DecodeJpeg(bytes.data(), bytes.size());
        ASSERT_EQ(back.size(), src.size());
        EXPECT_LT(MeanChannelDifference(src, back), 3.0);
        // Inside flat areas (away from the colour edges that chroma subsampling blurs) pixels stay close.
        QRect inner(4, 30, 24, 14);
        EXPECT_LT(MaxChannelDifference(src.copy(inner), back.copy(inner)), 8);
    }
    // Lower quality: smaller and further off, but still the same picture.
    auto small = EncodeJpeg(src, 10);
    EXPECT_LT(small.size(), EncodeJpeg(src, 95).size());
}

TEST(PictureTest, DamagedDataAndBadSettingsAreErrors) {
    std::vector<std::uint8_t> junk{0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    EXPECT_THROW(DecodePng(junk.data(), junk.size()), EKvError);
    auto jpeg = EncodeJpeg(Pattern(16, 16), 80);
    jpeg.resize(jpeg.size() / 3);
    // A cut JPEG still decodes (libjpeg fills the rest) or fails cleanly; it never crashes.
    try {
        DecodeJpeg(jpeg.data(), jpeg.size());
    } catch (const EKvError&) {
    }
    std::vector<std::uint8_t> notJpeg{0xFF, 0xD8, 0xFF, 0x00, 0x00};
    EXPECT_THROW(DecodeJpeg(notJpeg.data(), notJpeg.size()), EKvError);
    EXPECT_THROW(EncodeJpeg(Pattern(4, 4), 0), EKvError);
    EXPECT_THROW(EncodeJpeg(Pattern(4, 4), 101), EKvError);
    EXPECT_THROW(EncodePng(Pattern(4, 4), 10), EKvError);
    TPicture p;
    EXPECT_THROW(p.LoadFromBytes({'G', 'I', 'F', '8'}), EKvError);
    EXPECT_TRUE(p.Empty());
}

TEST(PictureTest, PictureKnowsItsFormatAndConvertsToBitmap) {
    // A directory of its own: other builds may run this test at the same time.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path();
    std::string png = (dir + "/p.png").toStdString(), jpg = (dir + "/p.jpg").toStdString();
    TPngImage pi;
    pi.FromImage(Pattern(20, 10));
    pi.SaveToFile(png);
    TJPEGImage ji;
    ji.FromImage(Pattern(20, 10));
    ji.SaveToFile(jpg);

    TPicture a, b;
    a.LoadFromFile(png);
    b.LoadFromFile(jpg);
    EXPECT_NE(dynamic_cast<TPngImage*>(a.Graphic()), nullptr);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(b.Graphic()), nullptr);
    EXPECT_EQ(a.Width(), 20);
    // A loaded picture writes back the bytes it was loaded from.
    EXPECT_EQ(a.Graphic()->SaveToBytes(), ReadFileBytes(png));

    TPicture copy;
    copy.Assign(&b);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(copy.Graphic()), nullptr);
    TBitmap* bmp = copy.Bitmap();
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Width(), 20);
    EXPECT_EQ(bmp->Height(), 10);
    EXPECT_THROW(a.LoadFromFile((dir + "/missing.png").toStdString()), EKvError);
}

// Copying a picture (as a TPicture or an image list does) gives an equal picture of the same kind: the
// bytes it was loaded from, its codec settings and its transparency. Another kind comes over by its
// pixels and is written in the copy's own format.
TEST(PictureTest, CopiesOfEitherKindKeepBytesSettingsAndTransparency) {
    const QImage pattern = Pattern(24, 16);
    TPngImage png;
    png.LoadFromBytes(EncodePng(pattern, 6));
    png.SetCompressionLevel(3);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(EncodeJpeg(pattern, 60));
    jpeg.SetCompressionQuality(40);
    jpeg.SetProgressiveEncoding(true);
    struct Case {
        const char* kind;
        TGraphic* source;
        std::function<bool(const TGraphic&)> sameSettings;
    };
    const Case cases[] = {
        {"png", &png,
         [](const TGraphic& g) {
             auto* p = dynamic_cast<const TPngImage*>(&g);
             return p && p->CompressionLevel() == 3;
         }},
        {"jpeg", &jpeg,
         [](const TGraphic& g) {
             auto* j = dynamic_cast<const TJPEGImage*>(&g);
             return j && j->CompressionQuality() == 40 && j->ProgressiveEncoding();
         }},
    };
    for (const Case& c : cases) {
        c.source->SetTransparent(true);
        TPicture picture;
        picture.SetGraphic(c.source);
        const TGraphic* copy = picture.Graphic();
        ASSERT_NE(copy, nullptr) << c.kind;
        EXPECT_TRUE(c.sameSettings(*copy)) << c.kind;
        EXPECT_TRUE(copy->Transparent()) << c.kind;
        EXPECT_EQ(copy->SaveToBytes(), c.source->SaveToBytes()) << c.kind;
        EXPECT_EQ(copy->ToImage(), c.source->ToImage()) << c.kind;
    }
    // Across kinds: the pixels, written anew in the receiving kind's format.
    TPngImage fromJpeg;
    fromJpeg.Assign(&jpeg);
    EXPECT_EQ(fromJpeg.ToImage().convertToFormat(QImage::Format_RGB32), jpeg.ToImage());
    EXPECT_EQ(fromJpeg.SaveToBytes().at(1), 'P');
    TJPEGImage fromPng;
    fromPng.Assign(&png);
    EXPECT_EQ(fromPng.ToImage().format(), QImage::Format_RGB32);
    EXPECT_EQ(fromPng.SaveToBytes().at(1), 0xD8);
    EXPECT_LT(MeanChannelDifference(fromPng.ToImage(), pattern), 3.0);
}

} // namespace

namespace {

QByteArray SavedBmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void Put32(QByteArray& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::optional<QSize> HeaderSize(const QByteArray& b) {
    return BmpSizeFromHeader(reinterpret_cast<const std::uint8_t*>(b.constData()),
                             static_cast<std::size_t>(b.size()));
}

QSize DecodedSize(const QByteArray& b) {
    QImage image;
    image.loadFromData(b, "BMP");
    return image.isNull() ? QSize(0, 0) : image.size();
}

// BMP files of each depth the header reader answers for, and one stored top-down.
std::vector<QByteArray> SampleBmps() {
    std::vector<QByteArray> out;
    QImage mono(13, 7, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    QImage few(16, 29, QImage::Format_Indexed8);
    few.setColorCount(16);
    for (int i = 0; i < 16; ++i)
        few.setColor(i, qRgb(i * 16, 0, 255 - i * 16));
    few.fill(3);
    QImage many(33, 5, QImage::Format_Indexed8);
    many.setColorCount(200);
    for (int i = 0; i < 200; ++i)
        many.setColor(i, qRgb(i, i, 0));
    many.fill(150);
    for (const QImage& image :
         {mono, few, many, Pattern(17, 9), Pattern(16, 29).convertToFormat(QImage::Format_ARGB32)})
        out.push_back(SavedBmp(image));
    QByteArray topDown = out.back();
    Put32(topDown, 22, static_cast<std::uint32_t>(-29));
    out.push_back(topDown);
    return out;
}

} // namespace

// Sizes are read from a BMP header without decoding; whenever the header gives one, decoding the file
// gives the same, also for headers with any one byte changed and for files cut anywhere.
TEST(PictureTest, BmpHeaderGivesTheSizeDecodingGives) {
    int answered = 0;
    for (const QByteArray& bmp : SampleBmps()) {
        ASSERT_EQ(HeaderSize(bmp), std::optional<QSize>(DecodedSize(bmp)));
        std::vector<QByteArray> variants;
        for (int cut = 0; cut < bmp.size(); cut += 3)
            variants.push_back(bmp.left(cut));
        for (int at = 0; at < 54; ++at)
            for (int change : {-1, 1, 0x80}) {
                QByteArray v = bmp;
                v[at] = static_cast<char>(v[at] + change);
                variants.push_back(v);
            }
        for (const QByteArray& v : variants) {
            const std::optional<QSize> header = HeaderSize(v);
            if (header && !header->isEmpty()) {
                ++answered;
                EXPECT_EQ(*header, DecodedSize(v));
            }
        }
    }
    EXPECT_GT(answered, 100);
}

// A header cut short, or one whose pixels are not in the file, gives 0 x 0 (such a file is not to be
// decoded: a few bytes could ask for a huge image); kinds only decoding can judge give no answer.
TEST(PictureTest, BmpHeadersThatAreDamagedOrUnusual) {
    const QByteArray thumb = SampleBmps()[1]; // 16 x 29, 4 bits, 16 colours
    const int pixelsAt = 14 + 40 + 16 * 4;
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> change;
        std::optional<QSize> expected;
    };
    const QSize damaged(0, 0);
    const Case cases[] = {
        {"whole", [](QByteArray&) {}, QSize(16, 29)},
        {"cut in the file header", [](QByteArray& b) { b.truncate(12); }, damaged},
        {"cut in the info header", [](QByteArray& b) { b.truncate(30); }, damaged},
        {"a row short", [](QByteArray& b) { b.chop(8); }, damaged},
        {"pixels past the end", [](QByteArray& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size() + 1)); },
         damaged},
        {"4000 x 4000 in a few bytes",
         [](QByteArray& b) {
             Put32(b, 18, 4000);
             Put32(b, 22, 4000);
         },
         damaged},
        {"widest width", [](QByteArray& b) { Put32(b, 18, 0x7FFFFFFF); }, damaged},
        {"tallest top-down height", [](QByteArray& b) { Put32(b, 22, 0x80000001u); }, damaged},
        {"run-length coded", [](QByteArray& b) { Put32(b, 30, 2); }, std::nullopt},
        {"old short header", [](QByteArray& b) { Put32(b, 14, 12); }, std::nullopt},
        {"negative width", [](QByteArray& b) { Put32(b, 18, static_cast<std::uint32_t>(-16)); },
         std::nullopt},
        {"seven bits a pixel", [](QByteArray& b) { b[28] = 7; }, std::nullopt},
        {"more colours than the depth has", [](QByteArray& b) { Put32(b, 46, 17); }, std::nullopt},
        {"colour table over the pixels", [](QByteArray& b) { Put32(b, 10, pixelsAt - 4); }, std::nullopt},
    };
    for (const Case& c : cases) {
        QByteArray b = thumb;
        c.change(b);
        EXPECT_EQ(HeaderSize(b), c.expected) << c.what;
    }
    // 13 x 7 at one bit: two bytes of each row, two of padding, which the last row may leave out.
    const QByteArray mono = SampleBmps()[0];
    EXPECT_EQ(HeaderSize(mono.left(mono.size() - 2)), QSize(13, 7));
    EXPECT_EQ(HeaderSize(mono.left(mono.size() - 3)), damaged);
    const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_EQ(BmpSizeFromHeader(png, sizeof png), std::nullopt);
    EXPECT_EQ(BmpSizeFromHeader(nullptr, 0), std::nullopt);
}
