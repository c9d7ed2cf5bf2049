/*
 * Turns a picture whose transparent colour marks the background into a button shaped like its
 * opaque pixels. When the source bitmap changes outside loading, or a bevel or border setting
 * changes, Regenerate builds an up face and a down face by growing one-pixel coloured rings around
 * the shape, then derives a hit-test mask from the up face. After loading, only the mask is
 * rebuilt, from the stored faces. Paint draws the face for the current state without its
 * transparent pixels, then the caption. The mouse handlers use the mask to decide whether a press,
 * a hint or the cursor belongs to the button, and raise Click on a release inside it.
 */
#include "panels/PkShapeButton.h"

#include "platform/gui/GdiOps.h"
#include "platform/gui/PropGroups.h"

#include <QCursor>
#include <QGuiApplication>

namespace kv {

// The names offered for CaptionPosition values; cpCentered comes first, matching the default
// registered for the property below.
std::vector<std::string> EnumIdents(TPkCaptionPosition) {
    return {"cpCentered", "cpXY"};
}

namespace {

// Ring offsets by ring (1..3) and side (0: right and below, 1: left and above); (0, 0) ends a list.
constexpr TRingOffset kRingOffsets[3][2][13] = {
    {{{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}}, {{-1, 0}, {-1, -1}, {0, -1}}},
    {{{2, -2}, {2, -1}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {-1, 2}, {-2, 2}},
     {{-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}}},
    {{{3, -3},
      {3, -2},
      {3, -1},
      {3, 0},
      {3, 1},
      {3, 2},
      {3, 3},
      {2, 3},
      {1, 3},
      {0, 3},
      {-1, 3},
      {-2, 3},
      {-3, 3}},
     {{-3, 2},
      {-3, 1},
      {-3, 0},
      {-3, -1},
      {-3, -2},
      {-3, -3},
      {-2, -3},
      {-1, -3},
      {0, -3},
      {1, -3},
      {2, -3}}},
};

// Resolves the colour to RGB and drops the alpha byte, so it compares equal to QImage pixels
// masked with 0xFFFFFF, as every mask test in this file does.
QRgb Key(TColor c) {
    return ToQRgb(ColorToRGB(c)) & 0xFFFFFFu;
}

} // namespace

// Wraps MonoMask's result in a new bitmap that the caller owns.
std::unique_ptr<TBitmap> CreateMonoMask(const TBitmap& bitmap, TColor backColor) {
    auto mask = std::make_unique<TBitmap>();
    mask->FromImage(MonoMask(bitmap.Image(), backColor));
    return mask;
}

// Marks a pixel black when it is still transparent in `current` and some offset points back to an
// opaque pixel of `shape`: pixel (x, y) is hit when shape(x - dx, y - dy) is opaque. For example,
// with offset (1, 0) and `shape` opaque at (4, 4), pixel (5, 4) turns black if it is key-coloured
// in `current`. The output has `current`'s size.
std::unique_ptr<TBitmap> CreateRingMask(const TBitmap& shape, const TBitmap& current,
                                        const TRingOffset* offsets, TColor transparentColor, int maxIndex) {
    const QImage& src = shape.Image();
    const QImage& cur = current.Image();
    QImage out(cur.width(), cur.height(), QImage::Format_RGB32);
    // White means "leave the face alone" in MakeFace's AND step; only hit pixels become black.
    out.fill(0xFFFFFFFFu);
    QRgb key = Key(transparentColor);
    int count = 0;
    // Stops at the (0, 0) terminator, at maxIndex or at the row width of 13, whichever comes
    // first; ring 1, side 1 has three entries, so count is 3.
    while (count < maxIndex && count < 13 && (offsets[count].dx != 0 || offsets[count].dy != 0))
        ++count;
    for (int y = 0; y < cur.height(); ++y)
        for (int x = 0; x < cur.width(); ++x) {
            // Only pixels still transparent in the face can take ring colour, so the picture and
            // earlier rings are never painted over.
            if ((cur.pixel(x, y) & 0xFFFFFFu) != key)
                continue;
            for (int i = 0; i < count; ++i) {
                int sx = x - offsets[i].dx, sy = y - offsets[i].dy;
                // valid() rejects offsets that reach outside the picture; one opaque neighbour is
                // enough to mark the pixel.
                if (src.valid(sx, sy) && (src.pixel(sx, sy) & 0xFFFFFFu) != key) {
                    out.setPixel(x, y, 0xFF000000u);
                    break;
                }
            }
        }
    auto mask = std::make_unique<TBitmap>();
    mask->FromImage(out);
    return mask;
}

KV_REGISTER_CLASS(TPkShapeButton, TGraphicControl, b) {
    using C = TPkShapeButton;
    // The setter discards the value, so About can be read but never changed.
    b.Prop("About", &C::About, [](C&, TPkAboutInfo*) {});
    b.Prop("AutoSize", &C::AutoSize, &C::SetAutoSize).Default(true);
    b.Prop("BevelHighlightColor", &C::BevelHighlightColor, &C::SetBevelHighlightColor)
        .Default(clBtnHighlight)
        .Idents(ColorIdents(), "TColor");
    b.Prop("BevelShadowColor", &C::BevelShadowColor, &C::SetBevelShadowColor)
        .Default(clBtnShadow)
        .Idents(ColorIdents(), "TColor");
    b.Prop("BevelWidth", &C::BevelWidth, &C::SetBevelWidth).Default(2);
    b.Prop("Bitmap", &C::Bitmap, &C::SetBitmap);
    b.Prop("BorderStyle", &C::BorderStyle, &C::SetBorderStyle).Default(TBorderStyle::bsSingle);
    b.Prop("BorderColor", &C::BorderColor, &C::SetBorderColor)
        .Default(cl3DDkShadow)
        .Idents(ColorIdents(), "TColor");
    b.Prop("PreciseClick", &C::PreciseClick, &C::SetPreciseClick).Default(true);
    b.Prop("PreciseShowHint", &C::PreciseShowHint, &C::SetPreciseShowHint).Default(true);
    b.Prop("CaptionPosition", &C::CaptionPosition, &C::SetCaptionPosition)
        .Default(TPkCaptionPosition::cpCentered);
    b.Prop("CaptionX", &C::CaptionX, &C::SetCaptionX).Default(0);
    b.Prop("CaptionY", &C::CaptionY, &C::SetCaptionY).Default(0);
    b.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
    FontProps(b);
    // The generated faces travel with the layout so that loading does not regenerate them.
    b.Prop("BitmapUp", &C::BitmapUp, &C::SetBitmapUp);
    b.Prop("BitmapDown", &C::BitmapDown, &C::SetBitmapDown);
}

TPkShapeButton::TPkShapeButton(TComponent* owner)
    : TGraphicControl(owner), FAboutInfo(std::make_unique<TPkAboutInfo>()),
      FBitmap(std::make_unique<TBitmap>()), FBitmapUp(std::make_unique<TBitmap>()),
      FBitmapDown(std::make_unique<TBitmap>()) {
    // The button raises its own clicks, only for releases on its shape, one for each press.
    FClickOnMouseUp = false;
    FDoubleClicks = false;
    // With AutoSize on but no bitmap yet, SetBounds keeps this 80 x 80 size.
    SetBounds(0, 0, 80, 80);
    // Outside loading, a bitmap change rebuilds the faces at once. During loading the streamed
    // BitmapUp and BitmapDown are kept, and Loaded builds only the mask.
    FBitmap->OnChange = [this](TObject*) {
        if (!IsLoading())
            Regenerate();
    };
}

TPkShapeButton::~TPkShapeButton() {
    // Detaches the handler that captures this before the members are destroyed.
    FBitmap->OnChange = nullptr;
}

void TPkShapeButton::SetAutoSize(bool v) {
    FAutoSize = v;
    // Reapplies the current bounds so that turning AutoSize on resizes to the bitmap at once.
    SetBounds(Left(), Top(), Width(), Height());
}

void TPkShapeButton::SetBounds(int left, int top, int width, int height) {
    // AutoSize makes the control 4 pixels larger than the picture in each direction: a 60 x 40
    // bitmap gives 64 x 44. While loading, the streamed size is kept.
    if (!IsLoading() && FAutoSize && FBitmap && !FBitmap->Empty()) {
        width = FBitmap->Width() + 4;
        height = FBitmap->Height() + 4;
    }
    TGraphicControl::SetBounds(left, top, width, height);
}

void TPkShapeButton::SetBevelHighlightColor(TColor v) {
    if (v == FBevelHighlightColor)
        return;
    FBevelHighlightColor = v;
    Regenerate();
}

void TPkShapeButton::SetBevelShadowColor(TColor v) {
    if (v == FBevelShadowColor)
        return;
    FBevelShadowColor = v;
    Regenerate();
}

void TPkShapeButton::SetBevelWidth(int v) {
    // Values are capped at 2 but not floored. With a border ring, rings = width + 1 ≤ 3, which
    // matches the three ring tables. A negative width gives fewer rings, possibly none.
    v = std::min(v, 2);
    if (v == FBevelWidth)
        return;
    FBevelWidth = v;
    Regenerate();
}

void TPkShapeButton::SetBorderColor(TColor v) {
    if (v == FBorderColor)
        return;
    FBorderColor = v;
    Regenerate();
}

void TPkShapeButton::SetBorderStyle(TBorderStyle v) {
    if (v == FBorderStyle)
        return;
    FBorderStyle = v;
    Regenerate();
}

void TPkShapeButton::SetBitmap(const TBitmap* v) {
    // Faces are not rebuilt here directly. Only the OnChange handler set in the constructor calls
    // Regenerate.
    FBitmap->Assign(v);
}
void TPkShapeButton::SetBitmapUp(const TBitmap* v) {
    // Stores a face as given, with no regeneration and no new mask; used when a layout is read.
    FBitmapUp->Assign(v);
}
void TPkShapeButton::SetBitmapDown(const TBitmap* v) {
    FBitmapDown->Assign(v);
}

void TPkShapeButton::SetCaptionPosition(TPkCaptionPosition v) {
    if (v == FCaptionPosition)
        return;
    FCaptionPosition = v;
    Invalidate();
}

void TPkShapeButton::SetCaptionX(int v) {
    SetCaptionXY(v, FCaptionY);
}
void TPkShapeButton::SetCaptionY(int v) {
    SetCaptionXY(FCaptionX, v);
}

// Any actual change of either coordinate switches the position to cpXY. Writing the current values
// leaves cpCentered in place: CaptionX 0 → 10 switches, while 0 → 0 does not.
void TPkShapeButton::SetCaptionXY(int x, int y) {
    bool changed = x != FCaptionX || y != FCaptionY;
    FCaptionX = x;
    FCaptionY = y;
    if (changed) {
        FCaptionPosition = TPkCaptionPosition::cpXY;
        Invalidate();
    }
}

// With no mask (no picture), every point counts as inside. Otherwise only black pixels are the
// shape, and points outside the image are outside it.
bool TPkShapeButton::PtInMask(int x, int y) const {
    if (!FHitTestMask)
        return true;
    const QImage& m = FHitTestMask->Image();
    return m.valid(x, y) && (m.pixel(x, y) & 0xFFFFFFu) == 0;
}

void TPkShapeButton::FontChanged() {
    TGraphicControl::FontChanged();
    Invalidate();
}

void TPkShapeButton::TextChanged() {
    TGraphicControl::TextChanged();
    Invalidate();
}

bool TPkShapeButton::DialogChar(char key) {
    // An accelerator in the caption clicks only while the control is enabled; true tells the
    // caller the key was used.
    if (MatchesAccelerator(Caption(), key) && Enabled()) {
        Click();
        return true;
    }
    return false;
}

// The faces arrive from the stream and are not regenerated, so only the hit-test mask is rebuilt.
// With an empty picture no mask is made, and PtInMask accepts every point.
void TPkShapeButton::Loaded() {
    TGraphicControl::Loaded();
    if (FBitmap->Empty())
        return;
    // The source picture's transparent colour is the key for both masks, since the faces keep
    // key-coloured pixels wherever no ring was drawn.
    TColor key = FBitmap->TransparentColor();
    QImage mask = MonoMask(FBitmap->Image(), key);
    if (!FBitmapUp->Empty()) {
        QImage up = MonoMask(FBitmapUp->Image(), key);
        // Hit where either picture is opaque: AND of the two masks (black = hit).
        BitBlt(mask, 0, 0, mask.width(), mask.height(), &up, 0, 0, SRCAND);
    }
    FHitTestMask = std::make_unique<TBitmap>();
    FHitTestMask->FromImage(mask);
}

// Copies the picture, then adds up to three one-pixel rings around the shape, each as a
// right/below band and then a left/above band. The outermost ring takes the border colour when
// BorderStyle is bsSingle. Other rings are shadow right/below and highlight left/above on the up
// face, reversed on the down face. For example, BevelWidth 2 with bsSingle gives rings = 3: two
// bevel rings, then the border.
QImage TPkShapeButton::MakeFace(bool down) const {
    TBitmap face;
    face.Assign(FBitmap.get());
    TColor key = FBitmap->TransparentColor();
    int rings = FBevelWidth + (FBorderStyle == TBorderStyle::bsSingle ? 1 : 0);
    // A highlight equal to the key colour is dimmed; otherwise its pixels would count as
    // transparent in Paint and in the mask.
    TColor highlight = ColorToRGB(FBevelHighlightColor) == ColorToRGB(key) ? DimColor(FBevelHighlightColor, 1)
                                                                           : FBevelHighlightColor;
    for (int ring = 1; ring <= rings && ring <= 3; ++ring) {
        TBitmap snapshot;
        // Both sides of a ring are computed from the face as it was before the ring, so the second
        // side does not grow from pixels the first side just painted.
        snapshot.Assign(&face);
        for (int side = 0; side <= 1; ++side) {
            // The down face leaves the outermost ring's right/below band out, so those pixels stay
            // transparent.
            if (down && ring == rings && side == 0)
                continue;
            // A maxIndex of 13 covers a whole row, so the (0, 0) terminator decides how many
            // offsets are used.
            auto mask = CreateRingMask(*FBitmap, snapshot, kRingOffsets[ring - 1][side], key, 13);
            TColor colour;
            if (ring == rings && FBorderStyle == TBorderStyle::bsSingle)
                colour = FBorderColor;
            else if (!down)
                colour = side == 0 ? FBevelShadowColor : highlight;
            else
                colour = side == 1 ? FBevelShadowColor : highlight;
            // The face ANDed with the mask, then ORed with the colour where the mask is black.
            QImage& img = face.Image();
            const QImage& m = mask->Image();
            QImage paint(m.size(), QImage::Format_RGB32);
            TRopBrush brush;
            // The colour with full alpha, so the brush paints opaque pixels.
            brush.color = 0xFF000000u | ToQRgb(ColorToRGB(colour));
            BitBlt(paint, 0, 0, m.width(), m.height(), &m, 0, 0, 0x00300000u,
                   brush); // the colour where S is black
            BitBlt(img, 0, 0, m.width(), m.height(), &m, 0, 0, SRCAND);
            BitBlt(img, 0, 0, m.width(), m.height(), &paint, 0, 0, SRCPAINT);
        }
    }
    return face.Image();
}

// SetBounds comes first so AutoSize follows the new picture's size. An empty picture clears both
// faces and the mask.
void TPkShapeButton::Regenerate() {
    SetBounds(Left(), Top(), Width(), Height());
    if (FBitmap->Empty()) {
        FBitmapUp->Assign(nullptr);
        FBitmapDown->Assign(nullptr);
        FHitTestMask.reset();
        Invalidate();
        return;
    }
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    FBitmapUp->FromImage(MakeFace(false));
    FBitmapDown->FromImage(MakeFace(true));
    QGuiApplication::restoreOverrideCursor();
    FHitTestMask = std::make_unique<TBitmap>();
    // The mask comes from the up face, rings included, so the bevel and the border are clickable
    // too.
    FHitTestMask->FromImage(MonoMask(FBitmapUp->Image(), FBitmap->TransparentColor()));
    Invalidate();
}

// cpCentered uses the whole client area. cpXY measures the caption as a single line within the
// client width and places it at (CaptionX, CaptionY): text measuring 40 x 13 at (10, 5) gives {10,
// 5, 50, 18}.
TRect TPkShapeButton::GetCaptionRect(TCanvas& canvas) const {
    TRect client = ClientRect();
    if (FCaptionPosition == TPkCaptionPosition::cpCentered)
        return client;
    TRect r{0, 0, client.Width(), 0};
    DrawTextIn(canvas, Caption(), r, DT_CALCRECT | DT_SINGLELINE);
    return {FCaptionX, FCaptionY, FCaptionX + r.Width(), FCaptionY + r.Height()};
}

// The clear brush keeps the face visible behind the text. In the down state the text moves one
// pixel right and down, like the face, and the brush is set back to solid afterwards.
void TPkShapeButton::DrawCaptionText(TCanvas& canvas, TRect r) {
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    if (FState == TButtonState::bsDown)
        r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    DrawTextCentred(canvas, Caption(), r);
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
}

void TPkShapeButton::Paint(TCanvas& canvas) {
    // Only the up and down looks exist here, so any other state is drawn, and kept, as up.
    if (FState == TButtonState::bsDisabled || FState == TButtonState::bsExclusive)
        FState = TButtonState::bsUp;
    const TBitmap* face = FState == TButtonState::bsDown ? FBitmapDown.get() : FBitmapUp.get();
    if (!face->Empty() && canvas.Target()) {
        // The face over what the parent shows: its transparent pixels are left out.
        int shift = FState == TButtonState::bsDown ? 1 : 0;
        TRect dest{shift, shift, shift + face->Width(), shift + face->Height()};
        TransparentBlt(*canvas.Target(), dest, face->Image(), {0, 0, face->Width(), face->Height()},
                       FBitmap->Empty() ? face->TransparentColor() : FBitmap->TransparentColor());
    }
    if (!Caption().empty()) {
        canvas.Font()->Assign(Font());
        DrawCaptionText(canvas, GetCaptionRect(canvas));
    }
}

void TPkShapeButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Transparent pixels do not belong to the button: the press is not the button's.
    if (FPreciseClick && !PtInMask(x, y))
        return;
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft || !Enabled())
        return;
    if (OnShape(x, y)) {
        FState = TButtonState::bsDown;
        Repaint();
    }
    // Set for every enabled left press that gets past the mask test, even when OnShape is false,
    // so MouseMove can still turn the button down.
    FDragging = true;
}

void TPkShapeButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    bool onMask = PtInMask(x, y);
    // Off the shape, hint handling takes precedence: when PreciseShowHint is on, the cursor is
    // left as it is. Each setting is saved only once and restored when the pointer is back on the
    // shape.
    if (!onMask && FPreciseShowHint) {
        if (!FPrevShowHintSaved) {
            FPrevShowHint = ShowHint();
            FPrevParentShowHint = ParentShowHint();
            FPrevShowHintSaved = true;
        }
        SetShowHint(false);
        SetParentShowHint(false);
    } else if (!onMask && FPreciseClick) {
        if (!FPrevCursorSaved) {
            FPrevCursor = Cursor();
            FPrevCursorSaved = true;
        }
        SetCursor(crDefault);
    } else {
        if (FPrevShowHintSaved) {
            SetShowHint(FPrevShowHint);
            SetParentShowHint(FPrevParentShowHint);
            FPrevShowHintSaved = false;
        }
        if (FPrevCursorSaved) {
            SetCursor(FPrevCursor);
            FPrevCursorSaved = false;
        }
    }
    if (!FDragging)
        return;
    // With PreciseClick the shape decides; otherwise the client rectangle does. Dragging off the
    // shape shows the up face, and coming back shows the down face.
    bool inside = FPreciseClick ? onMask : (x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight());
    TButtonState next = inside ? TButtonState::bsDown : TButtonState::bsUp;
    if (next != FState) {
        FState = next;
        Repaint();
    }
}

void TPkShapeButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    // Only a press that MouseDown accepted can end in a click; releasing outside cancels it, and
    // each press gives at most one click.
    if (!FDragging)
        return;
    FDragging = false;
    if (FState == TButtonState::bsDown) {
        FState = TButtonState::bsUp;
        Repaint();
    }
    bool inside =
        FPreciseClick ? PtInMask(x, y) : (x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight());
    if (inside)
        Click();
}

} // namespace kv
