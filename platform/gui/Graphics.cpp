/*
 * Converts colours, streams fonts, pens and brushes, and draws onto a QImage through TCanvas, then
 * stores pictures as TBitmap, TEncodedImage (PNG and JPEG) and TPicture. Colours go through a
 * fixed table of system colours, so output does not depend on the machine. TCanvas draws one-pixel
 * pens, solid fills, single pixels and focus rectangles by writing pixels directly, and everything
 * else through a QPainter it makes on first use and resets on each call. The canvas's painter is
 * ended before its target image is replaced, packed or resized. Change events chain outward: a pen
 * change restarts the canvas's dash pattern, a brush change drops any SetBkMode override, and a
 * graphic's change reaches the TPicture that holds it.
 */
#include "platform/gui/Graphics.h"

#include "platform/core/FileIO.h"
#include "platform/gui/IdleRelease.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv {

// ---------------------------------------------------------------------------------------------------
// Colours

namespace {
// The classic desktop scheme; one fixed table so that rendering never depends on the machine.
constexpr std::array<TColor, 31> kSystemColors = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200)};
} // namespace

// A value whose top byte is 0xFF names a system colour, and its low byte indexes kSystemColors.
// For example, 0xFF00000F reads entry 15, and an index past the table's 31 entries gives black.
// Any other value keeps only its low 24 bits, so 0x02FF0000 becomes 0x00FF0000.
TColor ColorToRGB(TColor color) {
    auto u = static_cast<std::uint32_t>(color);
    if ((u & 0xFF000000u) == 0xFF000000u) {
        std::size_t index = u & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
    }
    if (color == clNone || color == clDefault)
        return clBlack;
    return static_cast<TColor>(u & 0x00FFFFFFu);
}

// TColor keeps red in the low byte and blue in bits 16 to 23. qRgb takes the channels in order and
// sets alpha to 0xFF, so RGB(10, 36, 106) becomes qRgb(10, 36, 106).
QRgb ToQRgb(TColor color) {
    TColor c = ColorToRGB(color);
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The alpha of the QRgb is dropped; a TColor has no alpha.
TColor FromQRgb(QRgb rgb) {
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// The names that layout text may use for colour properties; Idents() passes the map to the Color
// properties of fonts, pens and brushes. It is built once, on the first call.
const TIdentMap& ColorIdents() {
    static const TIdentMap m{{
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {clScrollBar, "clScrollBar"},
        {clBackground, "clBackground"},
        {clActiveCaption, "clActiveCaption"},
        {clInactiveCaption, "clInactiveCaption"},
        {clMenu, "clMenu"},
        {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"},
        {clMenuText, "clMenuText"},
        {clWindowText, "clWindowText"},
        {clCaptionText, "clCaptionText"},
        {clActiveBorder, "clActiveBorder"},
        {clInactiveBorder, "clInactiveBorder"},
        {clAppWorkSpace, "clAppWorkSpace"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},
        {clBtnShadow, "clBtnShadow"},
        {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
        {clBtnHighlight, "clBtnHighlight"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {cl3DLight, "cl3DLight"},
        {clInfoText, "clInfoText"},
        {clInfoBk, "clInfoBk"},
    }};
    return m;
}

std::vector<std::string> EnumIdents(TFontStyle) {
    return {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
}
std::vector<std::string> EnumIdents(TFontPitch) {
    return {"fpDefault", "fpVariable", "fpFixed"};
}
std::vector<std::string> EnumIdents(TPenStyle) {
    return {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
}
std::vector<std::string> EnumIdents(TPenMode) {
    return {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmXor", "pmNotXor"};
}
std::vector<std::string> EnumIdents(TBrushStyle) {
    return {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
            "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
}

// The first table entry that matches under SameText wins. A name not in the table passes through
// unchanged, and an empty name gets Liberation Sans. For example, "Courier New" becomes
// "Liberation Mono".
std::string SubstituteFontFamily(const std::string& name) {
    static const std::pair<const char*, const char*> table[] = {
        // Liberation Sans has Arial's widths, close to Tahoma's; DejaVu Sans is wider and would cut the
        // texts the layouts' boxes were made for. DejaVu Sans has Verdana's widths.
        {"Tahoma", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
        {"MS Shell Dlg 2", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"SimSun", "WenQuanYi Micro Hei"},
        {"NSimSun", "WenQuanYi Micro Hei"},
        {"\xe5\xae\x8b\xe4\xbd\x93", "WenQuanYi Micro Hei"}, // the simplified Chinese "Song" face
        {"Microsoft YaHei", "WenQuanYi Micro Hei"},
        {"MingLiU", "WenQuanYi Micro Hei"},
        {"PMingLiU", "WenQuanYi Micro Hei"},
    };
    for (const auto& [from, to] : table)
        if (SameText(name, from))
            return to;
    return name.empty() ? std::string("Liberation Sans") : name;
}

// ---------------------------------------------------------------------------------------------------
// Fonts, pens, brushes

KV_REGISTER_CLASS(TGraphicsObject, TPersistent, b) {}

// Layouts store Height and not Size; Size is derived from Height at the fixed 96 DPI.
KV_REGISTER_CLASS(TFont, TGraphicsObject, b) {
    b.Prop("Charset", &TFont::Charset, &TFont::SetCharset).Default(1);
    b.Prop("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText).Idents(ColorIdents(), "TColor");
    b.Prop("Height", &TFont::Height, &TFont::SetHeight);
    b.Prop("Name", &TFont::Name, &TFont::SetName);
    b.Prop("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
    b.Prop("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(TFontPitch::fpDefault);
    b.Prop("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

TFont::TFont() = default;

// An empty name is ignored, so a font keeps its last real name. Changed fires only when the name
// actually differs.
void TFont::SetName(const std::string& v) {
    if (v != FName && !v.empty()) {
        FName = v;
        Changed();
    }
}
// A negative Height is the em size in pixels at 96 DPI. Height -11 gives lround(8.25) = 8 points.
// A positive Height gives a negative Size, for example 13 gives -10.
int TFont::Size() const {
    return static_cast<int>(std::lround(-FHeight * 72.0 / 96.0));
}
// Stores the size as a negative pixel height: 8 points gives -lround(10.67) = -11, which Size
// reads back as 8.
void TFont::SetSize(int points) {
    SetHeight(-static_cast<int>(std::lround(points * 96.0 / 72.0)));
}
void TFont::SetHeight(int v) {
    Update(FHeight, v);
}
void TFont::SetColor(TColor v) {
    Update(FColor, v);
}
void TFont::SetStyle(TFontStyles v) {
    Update(FStyle, v);
}
void TFont::SetOrientation(int v) {
    Update(FOrientation, v);
}
void TFont::SetPitch(TFontPitch v) {
    Update(FPitch, v);
}
void TFont::SetCharset(int v) {
    Update(FCharset, v);
}

// Compares all seven fields; Assign uses it to skip a copy that would change nothing.
bool TFont::SameAs(const TFont& o) const {
    return FName == o.FName && FHeight == o.FHeight && FColor == o.FColor && FStyle == o.FStyle &&
           FOrientation == o.FOrientation && FPitch == o.FPitch && FCharset == o.FCharset;
}

// The fields are copied directly rather than through the setters, so listeners get one Changed
// instead of up to seven. A font that is already equal gets none. A source that is not a font goes
// to the base class.
void TFont::Assign(const TPersistent* source) {
    if (auto* f = dynamic_cast<const TFont*>(source)) {
        if (SameAs(*f))
            return;
        FName = f->FName;
        FHeight = f->FHeight;
        FColor = f->FColor;
        FStyle = f->FStyle;
        FOrientation = f->FOrientation;
        FPitch = f->FPitch;
        FCharset = f->FCharset;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// Turns the stored settings into a QFont at the fixed 96 DPI. Font metrics and drawing in TCanvas
// both go through this.
QFont TFont::ToQFont() const {
    QFont f;
    // Chinese text falls back to the one installed CJK face, whatever the main face is.
    f.setFamilies(
        {QString::fromStdString(SubstituteFontFamily(FName)), QStringLiteral("WenQuanYi Micro Hei")});
    // A positive height includes the internal leading; the em size is a little smaller.
    int px = FHeight < 0 ? -FHeight : std::max(1, FHeight * 7 / 8);
    f.setPixelSize(std::max(1, px));
    f.setBold(FStyle.Contains(TFontStyle::fsBold));
    f.setItalic(FStyle.Contains(TFontStyle::fsItalic));
    f.setUnderline(FStyle.Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(FStyle.Contains(TFontStyle::fsStrikeOut));
    // Full hinting and no kerning make each glyph's advance independent of its neighbours, so
    // measured widths match drawn widths.
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    if (FPitch == TFontPitch::fpFixed)
        f.setFixedPitch(true);
    return f;
}

KV_REGISTER_CLASS(TPen, TGraphicsObject, b) {
    b.Prop("Color", &TPen::Color, &TPen::SetColor).Default(clBlack).Idents(ColorIdents(), "TColor");
    b.Prop("Mode", &TPen::Mode, &TPen::SetMode).Default(TPenMode::pmCopy);
    b.Prop("Style", &TPen::Style, &TPen::SetStyle).Default(TPenStyle::psSolid);
    b.Prop("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::SetColor(TColor v) {
    Update(FColor, v);
}
void TPen::SetWidth(int v) {
    Update(FWidth, v);
}
void TPen::SetStyle(TPenStyle v) {
    Update(FStyle, v);
}
void TPen::SetMode(TPenMode v) {
    Update(FMode, v);
}
// Unlike TFont::Assign, this fires Changed even when nothing differs. On a canvas's own pen, that
// restarts the dash pattern.
void TPen::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPen*>(source)) {
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

KV_REGISTER_CLASS(TBrush, TGraphicsObject, b) {
    b.Prop("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).Idents(ColorIdents(), "TColor");
    b.Prop("Style", &TBrush::Style, &TBrush::SetStyle).Default(TBrushStyle::bsSolid);
}

// Changed also clears the canvas's SetBkMode override when this brush belongs to a canvas.
void TBrush::SetColor(TColor v) {
    if (v != FColor) {
        FColor = v;
        if (FStyle == TBrushStyle::bsClear)
            FStyle = TBrushStyle::bsSolid; // as the old framework: a colour makes a clear brush solid
        Changed();
    }
}
void TBrush::SetStyle(TBrushStyle v) {
    Update(FStyle, v);
}
void TBrush::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TBrush*>(source)) {
        FColor = p->FColor;
        FStyle = p->FStyle;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------------------
// Canvas

KV_REGISTER_CLASS(TCanvas, TPersistent, b) {}

TCanvas::TCanvas() = default;

// Made at first use: most bitmaps and many controls never draw through their canvas.
TFont* TCanvas::Font() const {
    if (!FFont)
        FFont = std::make_unique<TFont>();
    return FFont.get();
}
// The pen is made lazily from a const accessor. Its change hook restarts the dash count, so a new
// style or colour begins its pattern at the start.
TPen* TCanvas::Pen() const {
    if (!FPen) {
        FPen = std::make_unique<TPen>();
        FPen->OnChange = [this](TObject*) { FDashPhase = 0; };
    }
    return FPen.get();
}
// Any change to the brush drops the background set by SetBkMode, so Opaque and BkColor follow the
// brush again.
TBrush* TCanvas::Brush() const {
    if (!FBrush) {
        FBrush = std::make_unique<TBrush>();
        FBrush->OnChange = [this](TObject*) { FBkOverride = false; };
    }
    return FBrush.get();
}

// Sets the background of text, dash gaps and hatches without changing the brush. It holds until
// the brush next changes.
void TCanvas::SetBkMode(bool opaque, TColor background) {
    FBkOverride = true;
    FBkOpaque = opaque;
    FBkColor = background;
}

TColor TCanvas::BkColor() const {
    return FBkOverride ? FBkColor : Brush()->Color();
}

// Ends the painter so it never outlives the canvas while still bound to the target image.
TCanvas::~TCanvas() {
    EndPaint();
}

// The painter is bound to the old image, so it is ended before the target changes. `origin` is the
// canvas coordinate of the image's top-left pixel.
void TCanvas::SetTarget(QImage* target, TPoint origin) {
    EndPaint();
    FTarget = target;
    FOrigin = origin;
}

void TCanvas::EndPaint() const {
    FPainter.reset();
}

// The painter is kept between calls, so state left by an earlier caller (TextOut's translate and
// rotate, CopyRect's composition mode, BeginAntialiased's hint) is reset here each time. The
// translation maps canvas coordinates to image pixels: with origin (100, 50), canvas point (100,
// 50) is pixel (0, 0). The clip is set again, so a new SetClipRect takes effect on the next call.
QPainter& TCanvas::Painter() {
    if (!FPainter)
        FPainter = std::make_unique<QPainter>(Surface());
    QPainter& p = *FPainter;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.resetTransform();
    p.translate(-FOrigin.X, -FOrigin.Y);
    p.setClipRect(Clip());
    return p;
}

// A null rectangle removes the clip. The clip is in canvas coordinates and keeps the right and
// bottom edges exclusive.
void TCanvas::SetClipRect(const TRect* r) {
    FHasClip = r != nullptr;
    if (r)
        FClip = *r;
}

// Returns TRect with exclusive right and bottom edges: QRect(0, 0, 10, 5) gives {0, 0, 10, 5}.
TRect TCanvas::ClipRect() const {
    const QRect c = Clip();
    return {c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
}

// The target's extent in canvas coordinates, cut down to the user clip if one is set. Without a
// target the rectangle is empty, so nothing is drawn.
QRect TCanvas::Clip() const {
    const QImage* target = Surface();
    QRect all(FOrigin.X, FOrigin.Y, target ? target->width() : 0, target ? target->height() : 0);
    if (!FHasClip)
        return all;
    return all.intersected(QRect(FClip.Left, FClip.Top, FClip.Width(), FClip.Height()));
}

bool TCanvas::Opaque() const {
    return FBkOverride ? FBkOpaque : Brush()->Style() == TBrushStyle::bsSolid;
}

bool TCanvas::PenVisible() const {
    return Pen()->Style() != TPenStyle::psClear && Pen()->Mode() != TPenMode::pmNop;
}

// Writes pixels straight into the image's 32-bit words and skips QPainter, so pen modes such as
// XOR can read the destination pixel.
class TCanvas::TPixelTarget {
public:
    // `clip` in the canvas's coordinates; the image's top-left pixel lies at `origin`.
    TPixelTarget(QImage* image, const QRect& clip, TPoint origin)
        : FImage(image), FClip(clip), FOrigin(origin) {}

    void Plot(int x, int y, QRgb colour, TPenMode mode) {
        if (!FClip.contains(x, y))
            return;
        if (!FBits) {
            // Taken at the first pixel inside the clip: a primitive that plots nothing never detaches an
            // image that shares its pixels.
            FBits = reinterpret_cast<QRgb*>(FImage->bits());
            // The stride is in pixels rather than bytes, because FBits points to QRgb values.
            FStride = FImage->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        }
        // Converts canvas coordinates to image coordinates by subtracting the origin; the clip
        // test above keeps the result inside the image.
        QRgb* px = FBits + (y - FOrigin.Y) * FStride + (x - FOrigin.X);
        // Only the RGB part takes part in the mix, and the pixel is written back fully opaque. For
        // example, pmXor with destination 0x00FF00 and colour 0xFFFFFF gives 0xFF00FF; pmNot
        // inverts the destination and ignores the colour.
        QRgb d = *px & 0xFFFFFFu, c = colour & 0xFFFFFFu, r = c;
        switch (mode) {
        case TPenMode::pmBlack:
            r = 0;
            break;
        case TPenMode::pmWhite:
            r = 0xFFFFFF;
            break;
        case TPenMode::pmNop:
            return;
        case TPenMode::pmNot:
            r = ~d;
            break;
        case TPenMode::pmCopy:
            r = c;
            break;
        case TPenMode::pmNotCopy:
            r = ~c;
            break;
        case TPenMode::pmXor:
            r = d ^ c;
            break;
        case TPenMode::pmNotXor:
            r = ~(d ^ c);
            break;
        }
        *px = 0xFF000000u | (r & 0xFFFFFFu);
    }

private:
    QImage* FImage;
    QRect FClip; // empty without a target
    TPoint FOrigin;
    QRgb* FBits = nullptr;
    qsizetype FStride = 0;
};

// Without a target, the clip is an empty rectangle, so every Plot returns before touching any
// image.
TCanvas::TPixelTarget TCanvas::PixelTarget() const {
    QImage* target = Surface();
    return TPixelTarget(target, target ? Clip() : QRect(), FOrigin);
}

namespace {
// On/off runs of the one-pixel pen styles, in pixels.
const std::vector<int>& DashPattern(TPenStyle s) {
    // Even entries are on runs and odd entries are off runs. psDash draws 18 pixels, skips 6 and
    // repeats every 24. Solid is empty, which makes the period 0 and every pixel on.
    static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    switch (s) {
    case TPenStyle::psDash:
        return dash;
    case TPenStyle::psDot:
        return dot;
    case TPenStyle::psDashDot:
        return dashDot;
    case TPenStyle::psDashDotDot:
        return dashDotDot;
    default:
        return solid;
    }
}
} // namespace

// Draws a one-pixel Bresenham line. FDashPhase lives on the canvas, so the dash pattern runs on
// from one segment to the next until the pen changes or Rectangle resets it. With lastPixel false
// the end point is left out, so a shared join between segments is plotted once, which matters
// under pmXor.
void TCanvas::PenLine(TPixelTarget& target, int x0, int y0, int x1, int y1, bool lastPixel) {
    const auto& pattern = DashPattern(Pen()->Style());
    int period = 0;
    for (int n : pattern)
        period += n;
    const QRgb fg = ToQRgb(Pen()->Color()), bg = ToQRgb(BkColor());
    const bool opaque = Opaque();
    const TPenMode mode = Pen()->Mode();
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Starting error for the line: for (0,0) to (3,1), dx = 3, dy = -1 and err = 2.
    int err = dx + dy;
    int x = x0, y = y0;
    for (;;) {
        bool atEnd = x == x1 && y == y1;
        if (atEnd && !lastPixel)
            break;
        bool on = true;
        if (period) {
            // Finds where the phase falls within the pattern. For psDash at phase 20, pos is 20:
            // the first run ends at 18 and the second at 24, so i = 1 and the pixel is off.
            int pos = FDashPhase % period, acc = 0;
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                acc += pattern[i];
                if (pos < acc) {
                    on = i % 2 == 0;
                    break;
                }
            }
            ++FDashPhase;
        }
        if (on)
            target.Plot(x, y, fg, mode);
        else if (opaque)
            target.Plot(x, y, bg, TPenMode::pmCopy);
        if (atEnd)
            break;
        // The doubled error decides whether this step moves in x, in y, or in both.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Draws a line wider than one pixel with QPainter. Only the colour and width carry over; dash
// style and mode apply only to one-pixel pens.
void TCanvas::WidePenLine(int x0, int y0, int x1, int y1) {
    QPainter& p = Painter();
    QPen pen(QColor::fromRgb(ToQRgb(Pen()->Color())), Pen()->Width());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(x0, y0, x1, y1);
}

// The pen position moves to (x, y) even when there is no target or the pen is invisible.
void TCanvas::LineTo(int x, int y) {
    if (Surface() && PenVisible()) {
        if (Pen()->Width() <= 1) {
            TPixelTarget target = PixelTarget();
            PenLine(target, FPenPos.X, FPenPos.Y, x, y, false);
        } else
            WidePenLine(FPenPos.X, FPenPos.Y, x, y);
    }
    FPenPos = {x, y};
}

// A wide pen strokes the whole path at once, so round joins form between segments. A one-pixel pen
// draws the segments one by one with PenLine. FPenPos is not changed in either case.
void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty())
        return;
    if (Surface() && PenVisible() && Pen()->Width() > 1 && points.size() > 1) {
        // Round caps and joins: the same pixels as the segments drawn one by one, in one stroke.
        QPolygon poly(static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            poly.setPoint(static_cast<int>(i), points[i].X, points[i].Y);
        QPainter& p = Painter();
        QPen pen(QColor::fromRgb(ToQRgb(Pen()->Color())), Pen()->Width());
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(poly);
        return;
    }
    // The segments one after the other, the dashes running on; the pen position stays where it was.
    if (Surface() && PenVisible() && Pen()->Width() <= 1) {
        TPixelTarget target = PixelTarget();
        for (std::size_t i = 1; i < points.size(); ++i)
            PenLine(target, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, false);
    }
}

namespace {
// The hatch of a brush style other than solid and clear.
Qt::BrushStyle QtHatch(TBrushStyle style) {
    static const Qt::BrushStyle hatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                           Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return hatch[static_cast<int>(style) - 2];
}

} // namespace

// Solid fills are written straight into scan lines without a painter. Hatched fills go through the
// painter, first painting the background when opaque. The area is clipped first, which keeps the
// scan-line indices inside the image.
void TCanvas::FillWithBrush(const QRect& r) {
    if (!Surface() || Brush()->Style() == TBrushStyle::bsClear)
        return;
    QRect area = r.intersected(Clip());
    if (area.isEmpty())
        return;
    QRgb c = 0xFF000000u | ToQRgb(Brush()->Color());
    if (Brush()->Style() == TBrushStyle::bsSolid) {
        QImage* target = Surface();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(target->scanLine(y - FOrigin.Y));
            // QRect's right() is inclusive, hence the +1. With origin (10, 0) and area x 10 to 19,
            // image pixels 0 to 9 are filled.
            std::fill(line + area.left() - FOrigin.X, line + area.right() + 1 - FOrigin.X, c);
        }
        return;
    }
    QPainter& p = Painter();
    if (Opaque())
        p.fillRect(area, QColor::fromRgb(ToQRgb(BkColor())));
    p.fillRect(area, QBrush(QColor::fromRgb(c), QtHatch(Brush()->Style())));
}

// A TRect's right and bottom edges are exclusive, so its width and height map straight onto QRect.
void TCanvas::FillRect(const TRect& r) {
    FillWithBrush(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

// Draws a one-pixel outline in the brush colour, not the pen colour. For {0, 0, 4, 3} the rows are
// y 0 and 2 and the columns are x 0 and 3. An empty rectangle draws nothing.
void TCanvas::FrameRect(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    FillWithBrush(QRect(r.Left, r.Top, r.Width(), 1));
    FillWithBrush(QRect(r.Left, r.Bottom - 1, r.Width(), 1));
    FillWithBrush(QRect(r.Left, r.Top, 1, r.Height()));
    FillWithBrush(QRect(r.Right - 1, r.Top, 1, r.Height()));
}

// Right and bottom are exclusive. Without a visible pen, only the brush fills l..r-2 by t..b-2:
// (0, 0, 5, 4) fills 4 by 3 pixels. With a one-pixel pen, the interior is filled and the outline
// runs along columns l and r-1 and rows t and b-1. The dash count restarts, so each rectangle's
// pattern begins at its top-left corner.
void TCanvas::Rectangle(int l, int t, int r, int b) {
    if (!Surface() || r <= l || b <= t)
        return;
    if (!PenVisible()) {
        FillWithBrush(QRect(l, t, r - l - 1, b - t - 1));
        return;
    }
    int w = std::max(1, Pen()->Width());
    if (w == 1) {
        FillWithBrush(QRect(l + 1, t + 1, r - l - 2, b - t - 2));
        TPoint keep = FPenPos;
        FDashPhase = 0;
        TPixelTarget target = PixelTarget();
        PenLine(target, l, t, r - 1, t, false);
        PenLine(target, r - 1, t, r - 1, b - 1, false);
        PenLine(target, r - 1, b - 1, l, b - 1, false);
        PenLine(target, l, b - 1, l, t, false);
        // For (0, 0, 1, 1), the four segments have equal ends and plot nothing; this line plots
        // (0, 0).
        if (r - l == 1 || b - t == 1) // a degenerate rectangle still shows its one line
            PenLine(target, l, t, r - 1, b - 1, true);
        FPenPos = keep;
        return;
    }
    // The stroke is centred on a rectangle inset by half the width, so it covers l..r-1. With w =
    // 4 on (0, 0, 20, 10), it is centred at x 2 and 18 and spans x 0 to 20.
    FillWithBrush(QRect(l + w / 2, t + w / 2, r - l - w, b - t - w));
    QPainter& p = Painter();
    QPen pen(QColor::fromRgb(ToQRgb(Pen()->Color())), w);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(l + w / 2.0, t + w / 2.0, r - l - w, b - t - w));
}

namespace {
// A pen of width 1 or less becomes cosmetic: one device pixel under any transform. Only the colour
// and width are taken over.
QPen QtPen(const TPen& pen) {
    if (pen.Style() == TPenStyle::psClear)
        return QPen(Qt::NoPen);
    QPen p(QColor::fromRgb(ToQRgb(pen.Color())), std::max(1, pen.Width()));
    if (pen.Width() <= 1)
        p.setCosmetic(true);
    return p;
}

QBrush QtBrush(const TBrush& brush) {
    if (brush.Style() == TBrushStyle::bsClear)
        return QBrush(Qt::NoBrush);
    const QColor colour = QColor::fromRgb(ToQRgb(brush.Color()));
    if (brush.Style() == TBrushStyle::bsSolid)
        return QBrush(colour);
    return QBrush(colour, QtHatch(brush.Style()));
}
} // namespace

// The gaps of a hatch brush take the background colour while the background is opaque, as in FillRect;
// the painter goes back to its plain (transparent) state afterwards.
void TCanvas::ShapeBackground(QPainter& p, bool on) {
    // Solid and clear brushes have no gaps, so only a hatch uses the opaque background mode.
    const bool hatched = Brush()->Style() != TBrushStyle::bsSolid && Brush()->Style() != TBrushStyle::bsClear;
    if (on && hatched && Opaque()) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(QColor::fromRgb(ToQRgb(BkColor())));
    } else {
        p.setBackgroundMode(Qt::TransparentMode);
    }
}

// Qt's outline covers one pixel past the rectangle, hence the -1, so the shape ends at r-1 and
// b-1. cx and cy are the corner ellipse's full sizes, while Qt takes radii, hence the halving.
void TCanvas::RoundRect(int l, int t, int r, int b, int cx, int cy) {
    if (!Surface())
        return;
    QPainter& p = Painter();
    p.setPen(QtPen(*Pen()));
    p.setBrush(QtBrush(*Brush()));
    ShapeBackground(p, true);
    p.drawRoundedRect(QRect(l, t, r - l - 1, b - t - 1), cx / 2.0, cy / 2.0);
    ShapeBackground(p, false);
}

void TCanvas::Ellipse(int l, int t, int r, int b) {
    if (!Surface())
        return;
    QPainter& p = Painter();
    p.setPen(QtPen(*Pen()));
    p.setBrush(QtBrush(*Brush()));
    ShapeBackground(p, true);
    p.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    ShapeBackground(p, false);
}

// drawPolygon joins the last point back to the first and fills with the brush.
void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (!Surface() || points.empty())
        return;
    QPolygon poly;
    for (const TPoint& pt : points)
        poly << QPoint(pt.X, pt.Y);
    QPainter& p = Painter();
    p.setPen(QtPen(*Pen()));
    p.setBrush(QtBrush(*Brush()));
    ShapeBackground(p, true);
    p.drawPolygon(poly);
    ShapeBackground(p, false);
}

void TCanvas::DrawFocusRect(const TRect& r) {
    // Every other pixel of the outline, XOR white: drawing it twice restores the picture.
    if (!Surface() || r.Width() <= 0 || r.Height() <= 0)
        return;
    TPixelTarget target = PixelTarget();
    auto dot = [&](int x, int y) {
        // Marks every pixel where x + y is even. For negative sums, % gives 0 or -1, so the test
        // still picks even sums.
        if ((x + y) % 2 == 0)
            target.Plot(x, y, 0xFFFFFF, TPenMode::pmXor);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        // A one-row rectangle is XORed once only; a second pass on the same row would undo the
        // first.
        if (r.Bottom - 1 != r.Top)
            dot(x, r.Bottom - 1);
    }
    // Corner rows are left out here because the loop above already drew them.
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        if (r.Right - 1 != r.Left)
            dot(r.Right - 1, y);
    }
}

// Takes canvas coordinates and returns -1 outside the target or without one. The clip does not
// apply.
TColor TCanvas::Pixel(int x, int y) const {
    const QImage* target = Surface();
    if (!target || !QRect(FOrigin.X, FOrigin.Y, target->width(), target->height()).contains(x, y))
        return -1;
    return FromQRgb(target->pixel(x - FOrigin.X, y - FOrigin.Y));
}

// Goes through the clip and writes fully opaque.
void TCanvas::SetPixel(int x, int y, TColor c) {
    PixelTarget().Plot(x, y, ToQRgb(c), TPenMode::pmCopy);
}

void TCanvas::SetPixels(const std::vector<TPoint>& points, TColor c) {
    TPixelTarget target = PixelTarget();
    const QRgb colour = ToQRgb(c);
    for (const TPoint& p : points)
        target.Plot(p.X, p.Y, colour, TPenMode::pmCopy);
}

// The height is the font's line height and does not depend on the text; an empty text gives width
// 0.
TSize TCanvas::TextExtent(const std::string& text) const {
    QFontMetrics fm(Font()->ToQFont());
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}
int TCanvas::TextWidth(const std::string& text) const {
    return TextExtent(text).cx;
}
int TCanvas::TextHeight(const std::string& text) const {
    return TextExtent(text).cy;
}

// (x, y) is the top-left corner of the text cell, and the baseline sits at the font's ascent below
// it. Orientation is in tenths of a degree, counter-clockwise: 900 rotates by -90 in Qt's downward
// y. The background box turns with the text. Only unrotated text moves the pen position to its
// end.
void TCanvas::TextOut(int x, int y, const std::string& text) {
    if (!Surface())
        return;
    QFont font = Font()->ToQFont();
    QFontMetrics fm(font);
    QString s = QString::fromStdString(text);
    QPainter& p = Painter();
    p.translate(x, y);
    if (Font()->Orientation() != 0)
        p.rotate(-Font()->Orientation() / 10.0);
    int w = fm.horizontalAdvance(s);
    if (Opaque())
        p.fillRect(QRect(0, 0, w, fm.height()), QColor::fromRgb(ToQRgb(BkColor())));
    p.setFont(font);
    p.setPen(QColor::fromRgb(ToQRgb(Font()->Color())));
    p.drawText(0, fm.ascent(), s);
    if (Font()->Orientation() == 0)
        FPenPos = {x + w, y};
}

// The text is clipped to r within any existing clip. When opaque, the brush fills that area once,
// and the brush is set to clear while TextOut runs, so TextOut does not paint its own box. The
// clip and brush style are then put back.
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    TRect keep = FClip;
    bool had = FHasClip;
    TRect clip = r;
    if (had)
        clip = {std::max(r.Left, keep.Left), std::max(r.Top, keep.Top), std::min(r.Right, keep.Right),
                std::min(r.Bottom, keep.Bottom)};
    if (Opaque())
        FillRect(clip);
    SetClipRect(&clip);
    TBrushStyle bs = Brush()->Style();
    Brush()->SetStyle(TBrushStyle::bsClear);
    TextOut(x, y, text);
    Brush()->SetStyle(bs);
    FHasClip = had;
    FClip = keep;
}

int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags) {
    QFont font = Font()->ToQFont();
    QFontMetrics fm(font);
    QString s = QString::fromStdString(text);
    int qf = 0;
    // Horizontal alignment: DT_CENTER wins over DT_RIGHT, and left is the default.
    if (flags & DT_CENTER)
        qf |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        qf |= Qt::AlignRight;
    else
        qf |= Qt::AlignLeft;
    // Vertical alignment within the box applies only to single-line text; multi-line text always
    // starts at the top.
    if (flags & DT_SINGLELINE) {
        qf |= Qt::TextSingleLine;
        if (flags & DT_VCENTER)
            qf |= Qt::AlignVCenter;
        else if (flags & DT_BOTTOM)
            qf |= Qt::AlignBottom;
        else
            qf |= Qt::AlignTop;
    } else {
        qf |= Qt::AlignTop;
    }
    if (flags & DT_WORDBREAK)
        qf |= Qt::TextWordWrap;
    if (flags & DT_EXPANDTABS)
        qf |= Qt::TextExpandTabs;
    // Qt clips to the layout box on its own unless told not to; markers pass an empty box.
    if (flags & DT_NOCLIP)
        qf |= Qt::TextDontClip;
    // Unless DT_NOPREFIX is set, '&' marks the next character as a mnemonic and is not drawn.
    if (!(flags & DT_NOPREFIX))
        qf |= Qt::TextShowMnemonic;
    QRect box(r.Left, r.Top, r.Width(), r.Height());
    if (flags & DT_END_ELLIPSIS)
        s = fm.elidedText(s, Qt::ElideRight, box.width(), qf & Qt::TextShowMnemonic);
    // Word-wrapped text is measured in a box 100000 pixels tall, so the height it reports is not
    // cut at the box's bottom.
    QRect bound = fm.boundingRect(
        flags & DT_WORDBREAK ? QRect(box.left(), box.top(), box.width(), 100000) : box, qf, s);
    int height = bound.height();
    // Measures only: r grows to the text's width and height and nothing is drawn. For r = {10, 10,
    // 10, 10} and a text 20 by 13, r becomes {10, 10, 30, 23}.
    if (flags & DT_CALCRECT) {
        r.Right = r.Left + bound.width();
        r.Bottom = r.Top + height;
        return height;
    }
    if (!Surface())
        return height;
    QPainter& p = Painter();
    QRect clip = Clip();
    // The clip is set directly after Painter() to add the box, so the next Painter() call restores
    // the canvas clip.
    if (!(flags & DT_NOCLIP))
        clip = clip.intersected(box);
    p.setClipRect(clip);
    p.setFont(font);
    // The background covers only the text's bounding area, not the whole box.
    if (Opaque())
        p.fillRect(flags & DT_NOCLIP ? bound : bound.intersected(box), QColor::fromRgb(ToQRgb(BkColor())));
    p.setPen(QColor::fromRgb(ToQRgb(Font()->Color())));
    p.drawText(box, qf, s);
    return height;
}

namespace {
// The picture with its transparent colour (given, or the bottom-left pixel) made see-through.
QImage DrawableImage(const TGraphic* g) {
    QImage img = g->DrawnImage();
    if (!g->Transparent())
        return img;
    QRgb key = 0;
    if (auto* bmp = dynamic_cast<const TBitmap*>(g))
        key = ToQRgb(bmp->TransparentColor());
    else
        key = img.pixel(0, img.height() - 1);
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == (key & 0xFFFFFFu))
                line[x] = 0;
    }
    return img;
}
} // namespace

void TCanvas::Draw(int x, int y, const TGraphic* graphic) {
    if (!Surface() || !graphic || graphic->Empty())
        return;
    // The picture first: reading a bitmap ends its canvas's painter, which may be this one.
    const QImage image = DrawableImage(graphic);
    Painter().drawImage(x, y, image);
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic* graphic) {
    if (!Surface() || !graphic || graphic->Empty())
        return;
    const QImage image = DrawableImage(graphic);
    // The picture is scaled to fill r.
    Painter().drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
}

// Copies an area of another canvas, or of this one, into dest. Both areas are in their canvases'
// coordinates, and different sizes scale the copy. Source composition replaces the destination
// pixels, alpha included, instead of blending.
void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
    if (!Surface() || !source.Surface())
        return;
    const QRect from(src.Left, src.Top, src.Width(), src.Height());
    const QRect to(dest.Left, dest.Top, dest.Width(), dest.Height());
    QPainter& p = Painter();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect inSource = from.translated(-source.FOrigin.X, -source.FOrigin.Y);
    if (source.Surface() == Surface())
        p.drawImage(to, Surface()->copy(inSource)); // overlapping areas of one image
    else
        p.drawImage(to, *source.Surface(), inSource);
}

// The half-pixel shift puts integer coordinates on pixel centres, so antialiased one-pixel lines
// stay sharp. EndAntialiased takes the hint and shift off again.
QPainter& TCanvas::BeginAntialiased() {
    QPainter& p = Painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(0.5, 0.5);
    return p;
}

// Calling Painter() resets the hint and transform when a painter exists; without one, there is
// nothing to reset.
void TCanvas::EndAntialiased() {
    if (FPainter)
        Painter();
}

// ---------------------------------------------------------------------------------------------------
// Graphics and pictures

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    // Far beyond any picture; the memory taken follows the file's length.
    constexpr std::size_t kLimit = std::size_t(1) << 30;
    std::string error;
    // On failure, the reason from the limited read is added to the exception message.
    const std::optional<std::string> bytes = ReadFileBytes(path, kLimit, &error);
    if (!bytes)
        throw EKvError("Cannot open file \"" + path + "\". " + error);
    return {bytes->begin(), bytes->end()};
}

KV_REGISTER_CLASS(TGraphic, TPersistent, b) {}

// LoadFromBytes is virtual, so each graphic class reads the bytes in its own format.
void TGraphic::LoadFromFile(const std::string& path) {
    LoadFromBytes(ReadFileBytes(path));
}
void TGraphic::SaveToFile(const std::string& path) const {
    WriteFileAtomicOrRaise(path, SaveToBytes());
}

// ---------------------------------------------------------------------------------------------------
// Packed pixels

void TPackedPixels::Clear() {
    // FFormat is left as it was; Pack sets it again on success.
    FWidth = FHeight = 0;
    FPalette = {};
    FIndices = {};
    FColours = {};
    FLengths = {};
}

// Returns false and stores nothing for images that are not 32-bit, or that would not shrink
// enough. On success the caller may drop its pixels, because Unpack rebuilds them from the runs.
bool TPackedPixels::Pack(const QImage& image) {
    Clear();
    if (image.isNull() || image.depth() != 32)
        return false;
    const int width = image.width(), height = image.height();
    // Runs of one colour; a run never crosses a row end nor exceeds 255 pixels. Grid lines, axis lines
    // and curves on a plain background make few runs, smoothed edges short ones.
    std::vector<QRgb> colours;
    std::vector<std::uint8_t> lengths;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            const QRgb c = line[x];
            int n = 1;
            while (x + n < width && n < 255 && line[x + n] == c)
                ++n;
            colours.push_back(c);
            lengths.push_back(static_cast<std::uint8_t>(n));
            x += n;
        }
    }
    // Runs that save less than half the plain size are not worth their unpacking.
    const std::size_t plain = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Each run costs 5 bytes, a 4-byte colour and a 1-byte length. A 100 by 100 image (40000
    // bytes) packs only with at most 4000 runs.
    if (colours.size() * 5 > plain / 2)
        return false;
    std::vector<QRgb> palette;
    std::vector<std::uint8_t> indices;
    indices.reserve(colours.size());
    for (QRgb c : colours) {
        auto it = std::find(palette.begin(), palette.end(), c);
        if (it == palette.end()) {
            // At a 257th colour the loop stops early. The index list then comes out shorter than
            // the runs, and the colours are kept in full instead.
            if (palette.size() == 256)
                break;
            palette.push_back(c);
            it = palette.end() - 1;
        }
        indices.push_back(static_cast<std::uint8_t>(it - palette.begin()));
    }
    // A table of up to 256 colours and an index a run, else each run's colour itself.
    if (indices.size() == colours.size()) {
        FPalette = std::move(palette);
        FIndices = std::move(indices);
    } else {
        FColours = std::move(colours);
    }
    FWidth = width;
    FHeight = height;
    FFormat = image.format();
    FLengths = std::move(lengths);
    FLengths.shrink_to_fit();
    FColours.shrink_to_fit();
    FIndices.shrink_to_fit();
    return true;
}

// Rebuilds the pixels into an image of the packed size and a 32-bit depth; any other image is left
// untouched. Runs are read back in the order Pack wrote them, row by row.
void TPackedPixels::Unpack(QImage& image) const {
    if (image.width() != FWidth || image.height() != FHeight || image.depth() != 32)
        return;
    const bool table = !FPalette.empty();
    std::size_t at = 0;
    for (int y = 0; y < FHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < FWidth; ++at) {
            const int n = FLengths[at];
            std::fill(line + x, line + x + n, table ? FPalette[FIndices[at]] : FColours[at]);
            x += n;
        }
    }
}

KV_REGISTER_CLASS(TBitmap, TGraphic, b) {}

// The canvas draws into FImage, and FBitmap links the canvas back to this bitmap.
TBitmap::TBitmap() {
    FCanvas.SetTarget(&FImage);
    FCanvas.FBitmap = this;
}
TBitmap::TBitmap(int width, int height) : TBitmap() {
    SetSize(width, height);
}
// Ends any painter on FImage while the image still exists.
TBitmap::~TBitmap() {
    FCanvas.SetTarget(nullptr);
}

// Negative sizes become 0. The new area is white, and the old pixels stay at the top-left, cut off
// when the bitmap shrinks. The old picture is put into FImage first so that it can be copied.
void TBitmap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == Width() && h == Height())
        return;
    Unpack();
    FCanvas.EndPaint();
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(Qt::white);
    // QPainter cannot paint on a null image, so the copy is skipped when either size is zero.
    if (!FImage.isNull() && w > 0 && h > 0) {
        QPainter p(&next);
        p.drawImage(0, 0, FImage);
    }
    FImage = next;
    Changed();
}

// Does nothing when the pixels are already packed or absent. If packing would not save enough, the
// image stays as it is. The painter is ended before FImage is dropped.
void TBitmap::Pack() {
    if (FPacked || FImage.isNull())
        return;
    FCanvas.EndPaint();
    auto packed = std::make_unique<TPackedPixels>();
    if (!packed->Pack(FImage))
        return;
    FPacked = std::move(packed);
    FImage = QImage();
    // The pixels' pages go back to the system once the program is idle (the heap trimmed).
    TIdleRelease::Due();
}

// The maker runs once, on the first call; after that the cached image is returned and the maker is
// released.
const QImage& TDeferredImage::Image() const {
    if (FMake) {
        FImage = FMake();
        FMake = nullptr;
    }
    return FImage;
}

// Shares the deferred pixels, which are made only when something first reads them.
void TBitmap::SetDeferred(std::shared_ptr<const TDeferredImage> pixels) {
    FCanvas.EndPaint();
    FPacked.reset();
    FImage = QImage();
    FDeferred = std::move(pixels);
    Changed();
}

// Expects either deferred or packed pixels to be present, and deferred pixels are taken first.
// FPacked moves into a local, so the runs are freed when the function returns.
void TBitmap::UnpackPixels() const {
    if (FDeferred) {
        FImage = FDeferred->Image();
        FDeferred.reset();
        return;
    }
    const std::unique_ptr<TPackedPixels> packed = std::move(FPacked);
    FImage = QImage(packed->Width(), packed->Height(), packed->Format());
    packed->Unpack(FImage);
}

// clDefault means the bottom-left pixel, which may require unpacking. An empty bitmap returns the
// stored value as is.
TColor TBitmap::TransparentColor() const {
    if (FTransparentColor != clDefault || Empty())
        return FTransparentColor;
    Unpack();
    return FromQRgb(FImage.pixel(0, FImage.height() - 1));
}

void TBitmap::FromImage(const QImage& image) {
    FCanvas.EndPaint();
    FPacked.reset();
    FDeferred.reset();
    // Bitmaps always hold RGB32, so any alpha in the source is dropped.
    FImage = image.convertToFormat(QImage::Format_RGB32);
    Changed();
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const {
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    // Encodes as BMP through Qt's writer; a failure throws.
    if (!Image().save(&buf, "BMP"))
        throw EKvError("Cannot encode the bitmap");
    return {data.begin(), data.end()};
}

// Returns nullopt for data this check does not handle: no "BM" signature, or an unsupported
// header, depth, compression or palette. Returns QSize(0, 0) for a bitmap header whose data is cut
// short. Otherwise it returns the width and the row count.
std::optional<QSize> BmpSizeFromHeader(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t FILE_HEADER = 14;
    if (!data || size < 2 || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    // BMP fields are little-endian.
    auto u16 = [data](std::size_t at) { return static_cast<unsigned>(data[at] | (data[at + 1] << 8)); };
    auto u32 = [data](std::size_t at) {
        return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
               (static_cast<std::uint32_t>(data[at + 2]) << 16) |
               (static_cast<std::uint32_t>(data[at + 3]) << 24);
    };
    const QSize damaged(0, 0);
    if (size < FILE_HEADER + 4)
        return damaged;
    const std::uint32_t infoSize = u32(FILE_HEADER);
    // Only the 40-, 108- and 124-byte info headers are accepted.
    if (infoSize != 40 && infoSize != 108 && infoSize != 124)
        return std::nullopt;
    if (size < FILE_HEADER + infoSize)
        return damaged;
    const auto width = static_cast<std::int32_t>(u32(18)), height = static_cast<std::int32_t>(u32(22));
    const unsigned planes = u16(26), bits = u16(28);
    const std::uint32_t compression = u32(30), coloursUsed = u32(46), pixelsAt = u32(10);
    // A negative height means rows run top-down; INT32_MIN is excluded because it has no positive
    // counterpart.
    if (planes != 1 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || width <= 0 || height == 0 ||
        height == INT32_MIN)
        return std::nullopt;
    // Rows are padded to four bytes; the last row's padding may be left out.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    // For width 10 at 24 bits, rowBytes = 32 (240 bits rounded up to a 4-byte boundary) and
    // lastRow = 30.
    const std::int64_t rowBytes = (std::int64_t{width} * bits + 31) / 32 * 4;
    const std::int64_t lastRow = (std::int64_t{width} * bits + 7) / 8;
    if (pixelsAt > size)
        return damaged;
    const auto there = static_cast<std::int64_t>(size - pixelsAt);
    // The bytes after the pixel offset must hold the last row unpadded plus rows - 1 full rows.
    if (there < lastRow || (there - lastRow) / rowBytes < rows - 1)
        return damaged;
    // An indexed image has coloursUsed entries, or 2^bits when that is 0. Each entry takes 4 bytes
    // before the pixels. Images over 16M pixels are refused.
    const std::uint64_t tableEntries = bits <= 8 ? (coloursUsed ? coloursUsed : 1u << bits) : 0;
    if ((bits <= 8 && coloursUsed > (1u << bits)) || (bits > 8 && coloursUsed != 0) ||
        pixelsAt < FILE_HEADER + infoSize + tableEntries * 4 || std::int64_t{width} * rows > (16 << 20))
        return std::nullopt;
    return QSize(width, static_cast<int>(rows));
}

// Qt's BMP reader decodes the data; a failure throws and leaves the bitmap unchanged.
void TBitmap::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    QImage img;
    if (!img.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"))
        throw EKvError("Bitmap image is not valid");
    FromImage(img);
}

// A bitmap whose deferred pixels are not made yet is shared, not made. Any other graphic is copied
// through ToImage. Transparency comes along, and the transparent colour too when the source is a
// bitmap. A null source empties the bitmap.
void TBitmap::Assign(const TPersistent* source) {
    if (auto* g = dynamic_cast<const TGraphic*>(source)) {
        auto* deferred = dynamic_cast<const TBitmap*>(g);
        if (deferred && deferred->FDeferred)
            SetDeferred(deferred->FDeferred); // still not made: the copy shares them as they are
        else
            FromImage(g->ToImage());
        FTransparent = g->Transparent();
        if (auto* b = dynamic_cast<const TBitmap*>(g))
            FTransparentColor = b->FTransparentColor;
        return;
    }
    if (!source) {
        FCanvas.EndPaint();
        FPacked.reset();
        FDeferred.reset();
        FImage = QImage();
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

KV_REGISTER_CLASS(TEncodedImage, TGraphic, b) {}

namespace {
// The same pixels with a table of their colours, a quarter of the size, for a large picture of no more
// than 256 colours (backgrounds and bars); any other picture as it is.
QImage WithColourTable(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32 || image.sizeInBytes() < (64 << 10))
        return image;
    constexpr int SLOTS = 4096; // a hash of the colours seen, open addressing
    std::array<short, SLOTS> slot;
    slot.fill(-1);
    QList<QRgb> table;
    QImage out(image.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return image;
    QRgb last = 0;
    uchar lastIndex = 0;
    bool any = false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* to = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = from[x];
            // A pixel equal to the one before it reuses that index without a lookup, which is the
            // usual case for flat areas.
            if (!any || c != last) {
                // The shift leaves 12 bits, so h falls in 0..4095, and collisions step to the next
                // slot.
                std::uint32_t h = (c * 2654435761u) >> 20;
                while (slot[h] >= 0 && table[slot[h]] != c)
                    h = (h + 1) % SLOTS;
                if (slot[h] < 0) {
                    // At a 257th colour the original image is returned.
                    if (table.size() == 256)
                        return image;
                    slot[h] = static_cast<short>(table.size());
                    table.push_back(c);
                }
                last = c;
                lastIndex = static_cast<uchar>(slot[h]);
                any = true;
            }
            to[x] = lastIndex;
        }
    }
    out.setColorTable(table);
    return out;
}
} // namespace

// Decodes on first use. FPending is cleared first, so a failed decode is not tried again.
const QImage& TEncodedImage::Decoded() const {
    if (FPending) {
        FPending = false;
        try {
            FImage = WithColourTable(Decode(*FBytes));
        } catch (const EKvError& e) {
            // Only data made to pass the checks at loading gets here: the picture stays blank.
            qWarning("%s", e.what());
            // A failed decode leaves a fully transparent image of the size read at loading.
            FImage = QImage(FSize, QImage::Format_ARGB32);
            FImage.fill(Qt::transparent);
        }
        // The store's full-size decoding goes when this picture was its only user.
        if (FImage.format() == QImage::Format_Indexed8 && ReleaseUnsharedDecodings() > 0)
            TIdleRelease::Due();
    }
    return FImage;
}
// May return an indexed image; ToImage gives ARGB32 for callers that need 32-bit pixels.
QImage TEncodedImage::DrawnImage() const {
    return Decoded();
}
QImage TEncodedImage::ToImage() const {
    const QImage& image = Decoded();
    return image.format() == QImage::Format_Indexed8 ? image.convertToFormat(QImage::Format_ARGB32) : image;
}
// The encoded bytes are dropped, so SaveToBytes encodes the new pixels.
void TEncodedImage::FromImage(const QImage& image) {
    FImage = Converted(image);
    FPending = false;
    FSize = FImage.size();
    FBytes.reset();
    Changed();
}
// The bytes as loaded when there are any, so saving an unchanged image does not re-encode it.
std::vector<std::uint8_t> TEncodedImage::SaveToBytes() const {
    return FBytes ? *FBytes : Encode(FImage);
}
// If SizeBeforeDecoding gives no size, the bytes are decoded at once and a failure throws;
// otherwise decoding waits for first use. The bytes go into a shared pointer, so Assign can share
// them.
void TEncodedImage::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    const QSize size = SizeBeforeDecoding(bytes);
    FImage = size.isEmpty() ? Decode(bytes) : QImage();
    FPending = !size.isEmpty();
    FSize = FPending ? size : FImage.size();
    FBytes = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    Changed();
}
// A source of exactly the same class shares its state, including the undecoded bytes and the
// encoder settings. Any other graphic is converted through ToImage.
void TEncodedImage::Assign(const TPersistent* source) {
    auto* same = dynamic_cast<const TEncodedImage*>(source);
    if (same && &same->ClassInfo() == &ClassInfo()) {
        FImage = same->FImage;
        FPending = same->FPending;
        FSize = same->FSize;
        FBytes = same->FBytes;
        AssignSettings(*same);
        FTransparent = same->FTransparent;
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(source)) {
        FromImage(g->ToImage());
        return;
    }
    TPersistent::Assign(source);
}

KV_REGISTER_CLASS(TPngImage, TEncodedImage, b) {}

QImage TPngImage::Decode(const std::vector<std::uint8_t>& bytes) const {
    return DecodePng(bytes.data(), bytes.size());
}
QSize TPngImage::SizeBeforeDecoding(const std::vector<std::uint8_t>& bytes) const {
    return PngSizeIfWhole(bytes.data(), bytes.size());
}
std::vector<std::uint8_t> TPngImage::Encode(const QImage& image) const {
    return EncodePng(image, FLevel);
}
void TPngImage::AssignSettings(const TEncodedImage& source) {
    // Assign calls this only for a source of the same class, so the cast matches the object.
    FLevel = static_cast<const TPngImage&>(source).FLevel;
}

KV_REGISTER_CLASS(TJPEGImage, TEncodedImage, b) {}

QImage TJPEGImage::Decode(const std::vector<std::uint8_t>& bytes) const {
    return DecodeJpeg(bytes.data(), bytes.size());
}
std::vector<std::uint8_t> TJPEGImage::Encode(const QImage& image) const {
    return EncodeJpeg(image, FQuality, FProgressive);
}
void TJPEGImage::AssignSettings(const TEncodedImage& source) {
    const auto& jpeg = static_cast<const TJPEGImage&>(source);
    FQuality = jpeg.FQuality;
    FProgressive = jpeg.FProgressive;
}

KV_REGISTER_CLASS(TPicture, TPersistent, b) {}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange)
        OnChange(this);
}

namespace {
// PNG and JPEG keep their class; every other graphic becomes a bitmap.
std::unique_ptr<TGraphic> NewGraphicLike(const TGraphic* g) {
    if (dynamic_cast<const TPngImage*>(g))
        return std::make_unique<TPngImage>();
    if (dynamic_cast<const TJPEGImage*>(g))
        return std::make_unique<TJPEGImage>();
    return std::make_unique<TBitmap>();
}
} // namespace

// Stores a copy; the picture never takes ownership of g. The copy's changes are passed on as the
// picture's own. A null graphic clears the picture.
void TPicture::SetGraphic(const TGraphic* g) {
    if (!g) {
        Clear();
        return;
    }
    auto copy = NewGraphicLike(g);
    copy->Assign(g);
    copy->OnChange = [this](TObject*) { Changed(); };
    FGraphic = std::move(copy);
    Changed();
}

// Replaces any other graphic with a bitmap copy of it, so later drawing lands in the picture.
// FResource is cleared because the content no longer comes from it.
TBitmap* TPicture::Bitmap() {
    if (auto* b = dynamic_cast<TBitmap*>(FGraphic.get()))
        return b;
    auto bmp = std::make_unique<TBitmap>();
    if (FGraphic)
        bmp->Assign(FGraphic.get());
    bmp->OnChange = [this](TObject*) { Changed(); };
    FGraphic = std::move(bmp);
    FResource.clear();
    return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<TGraphic> g;
    // The format comes from the first bytes: the PNG signature (checked on 4 of at least 8 bytes),
    // FF D8 FF for JPEG, or "BM".
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        g = std::make_unique<TPngImage>();
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        g = std::make_unique<TJPEGImage>();
    else if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        g = std::make_unique<TBitmap>();
    else
        throw EKvError("Unknown picture file format");
    // FGraphic is replaced only after loading succeeds, so a throw leaves the old picture in
    // place.
    g->LoadFromBytes(bytes);
    g->OnChange = [this](TObject*) { Changed(); };
    FGraphic = std::move(g);
    Changed();
}

void TPicture::LoadFromFile(const std::string& path) {
    LoadFromBytes(ReadFileBytes(path));
}

void TPicture::SaveToFile(const std::string& path) const {
    if (!FGraphic)
        throw EKvError("The picture is empty");
    FGraphic->SaveToFile(path);
}

// No Changed fires when the picture is already empty.
void TPicture::Clear() {
    if (!FGraphic)
        return;
    FGraphic.reset();
    FResource.clear();
    Changed();
}

// Assigning a picture to itself does nothing. Otherwise the source's resource name is taken along
// with a copy of its graphic.
void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        Clear();
        return;
    }
    if (auto* p = dynamic_cast<const TPicture*>(source)) {
        if (p == this)
            return;
        FResource = p->FResource;
        SetGraphic(p->FGraphic.get());
        return;
    }
    if (auto* g = dynamic_cast<const TGraphic*>(source)) {
        FResource.clear();
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(source);
}

} // namespace kv
