// How the fader paints itself: background, slider with its completed part, tick marks, track label,
// thumb (a picture per state or a drawn shape), min and max buttons, focus rectangle and rating
// pictures, and the drawing routines these use.

#include "styled/StTrackBar.h"

#include "styled/gdiplus/GDIPlus.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kv {

namespace {

// Accepts a rectangle only when its left edge is not negative and it has positive width and
// height; DrawSlider uses it to skip painting when GetSliderRect gives no usable area.
bool Valid(const TRect& r) {
    return r.Left >= 0 && r.Right > r.Left && r.Bottom > r.Top;
}

// A rectangle with pen and brush in one colour. A copying pen covers exactly what the brush covers, so
// the rectangle is one fill of its rows; any other pen mode draws its outline over the fill.
void SolidRect(TCanvas& canvas, const TRect& r, TColor colour) {
    // Pen and brush are set before the empty-rectangle check, so even a call that draws nothing
    // leaves the canvas pen and brush in this colour for later drawing.
    canvas.Pen()->SetColor(colour);
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Brush()->SetColor(colour);
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return; // an inverted rectangle is no fill either
    if (canvas.Pen()->Mode() == TPenMode::pmCopy)
        canvas.FillRect(r);
    else
        canvas.Rectangle(r);
}

// Draws a picture at its own size with its top-left at (x, y); BMP pictures keyed by their
// bottom-left pixel.
void DrawPictureAt(TCanvas& canvas, TGDIPPicture* pic, int x, int y) {
    // Nothing is drawn when the picture has no image or GetImageSizes reports false; the width and
    // height read below are taken after that call.
    if (!HasImage(pic) || !pic->GetImageSizes())
        return;
    pic->SetTransparent(true);
    // The destination is exactly the picture's width and height, so the picture is never scaled
    // here; StretchPicture is the scaling variant.
    pic->Draw(canvas, {x, y, x + pic->Width(), y + pic->Height()});
}

// The picture stretched over the rectangle.
void StretchPicture(TCanvas& canvas, TGDIPPicture* pic, const TRect& r) {
    if (!HasImage(pic) || !pic->GetImageSizes())
        return;
    pic->SetTransparent(true);
    pic->Draw(canvas, r);
}

// Every brush and pen on the smoothed layer gets its colour through this, so all shapes are drawn
// fully opaque.
ARGB Argb(TColor c) {
    return ColorToOpaqueARGB(c);
}

// ------------------------------------------------------------------------------------------------
// Shapes of the smoothed drawing layer

std::unique_ptr<TGPGraphicsPath> CreateThumbRoundPath(REAL x, REAL y, REAL width, REAL height, REAL radius) {
    // The arc diameter is twice the radius, clamped to the width and height. For example, width
    // 20, height 10 and radius 8 give d = min(16, 20, 10) = 10, so the short ends become full
    // half-circles. A zero or negative diameter falls back to a plain rectangle.
    auto path = std::make_unique<TGPGraphicsPath>();
    REAL d = 2 * radius;
    d = std::min({d, width, height});
    if (d <= 0) {
        path->AddRectangle(TGPRectF{x, y, width, height});
        return path;
    }
    // Four quarter arcs go clockwise from the top-left corner; the path joins each arc to the next
    // with a straight edge, which forms the sides.
    path->AddArc(x, y, d, d, 180, 90);
    path->AddArc(x + width - d, y, d, d, 270, 90);
    path->AddArc(x + width - d, y + height - d, d, d, 0, 90);
    path->AddArc(x, y + height - d, d, d, 90, 90);
    path->CloseFigure();
    return path;
}

// The tsPointer outline: a body with a triangular tip on each side that carries ticks.
std::unique_ptr<TGPGraphicsPath> CreatePointerPath(const TRect& r, bool vertical, bool tipNear, bool tipFar) {
    auto path = std::make_unique<TGPGraphicsPath>();
    const REAL l = static_cast<REAL>(r.Left), t = static_cast<REAL>(r.Top);
    // Width and height are one less than the rectangle's size, so the outline ends on the last
    // column and row the rectangle covers rather than one past them.
    const REAL w = static_cast<REAL>(r.Width() - 1), h = static_cast<REAL>(r.Height() - 1);
    std::vector<TGPPointF> pts;
    if (vertical) {
        // Along the track is y; the tips point left (near) and right (far), half the length deep.
        REAL tip = h / 2;
        REAL x0 = l + (tipNear ? tip : 0), x1 = l + w - (tipFar ? tip : 0);
        pts.push_back({x0, t});
        pts.push_back({x1, t});
        if (tipFar)
            pts.push_back({l + w, t + h / 2});
        pts.push_back({x1, t + h});
        pts.push_back({x0, t + h});
        if (tipNear)
            pts.push_back({l, t + h / 2});
    } else {
        // On a horizontal fader the tips point up (near) and down (far), half the width deep, and
        // meet at the horizontal centre.
        REAL tip = w / 2;
        REAL y0 = t + (tipNear ? tip : 0), y1 = t + h - (tipFar ? tip : 0);
        pts.push_back({l, y0});
        if (tipNear)
            pts.push_back({l + w / 2, t});
        pts.push_back({l + w, y0});
        pts.push_back({l + w, y1});
        if (tipFar)
            pts.push_back({l + w / 2, t + h});
        pts.push_back({l, y1});
    }
    path->AddPolygon(pts.data(), static_cast<int>(pts.size()));
    return path;
}

// Any direction other than 1 or 2 takes the last branch: a triangle with its base along the top
// edge and its point at the bottom centre.
std::unique_ptr<TGPGraphicsPath> CreateTrianglePath(const TRect& r, int direction) {
    // direction: 0 down/right of the track, 1 toward the left/top, 2 toward the right/bottom.
    auto path = std::make_unique<TGPGraphicsPath>();
    const REAL l = static_cast<REAL>(r.Left), t = static_cast<REAL>(r.Top);
    const REAL w = static_cast<REAL>(r.Width() - 1), h = static_cast<REAL>(r.Height() - 1);
    TGPPointF pts[3];
    if (direction == 1) {
        pts[0] = {l, t + h / 2};
        pts[1] = {l + w, t};
        pts[2] = {l + w, t + h};
    } else if (direction == 2) {
        pts[0] = {l, t};
        pts[1] = {l + w, t + h / 2};
        pts[2] = {l, t + h};
    } else {
        pts[0] = {l, t};
        pts[1] = {l + w, t};
        pts[2] = {l + w / 2, t + h};
    }
    path->AddPolygon(pts, 3);
    return path;
}

// A half with no width or height is skipped. The radial style first lays down a solid fill in the
// 'to' colour, then a path-gradient ellipse that fades from 'from' at the half's outer edge toward
// 'to'. Any other style uses a linear gradient: vertical, forward diagonal, or backward diagonal
// for every remaining value.
void FillShapeHalf(TGPGraphics& g, const TGPRectF& half, TColor from, TColor to, TGDIPGradient gradient,
                   bool upper) {
    if (half.Width <= 0 || half.Height <= 0)
        return;
    if (gradient == TGDIPGradient::ggRadial) {
        TGPSolidBrush solid(Argb(to));
        g.FillRectangle(&solid, half);
        // An elliptical highlight centred at the half's outer edge.
        TGPGraphicsPath ellipse;
        REAL cy = upper ? half.Y : half.Y + half.Height;
        // The ellipse is 1.5 times the half's width, starts a quarter-width left of it and is
        // twice its height, so it is centred horizontally on the half and extends past its outer
        // edge.
        ellipse.AddEllipse(half.X - half.Width / 4, cy - half.Height, half.Width * 1.5f, half.Height * 2);
        TGPPathGradientBrush highlight(&ellipse);
        highlight.SetCenterColor(Argb(from));
        ARGB surround = Argb(to);
        int count = 1;
        highlight.SetSurroundColors(&surround, count);
        highlight.SetCenterPoint(TGPPointF{half.X + half.Width / 2, cy});
        g.FillRectangle(&highlight, half);
        return;
    }
    LinearGradientMode mode = gradient == TGDIPGradient::ggVertical ? LinearGradientModeVertical
                              : gradient == TGDIPGradient::ggDiagonalForward
                                  ? LinearGradientModeForwardDiagonal
                                  : LinearGradientModeBackwardDiagonal;
    // The brush rectangle reaches one unit below the half, so the fill ends inside the gradient
    // rather than exactly on its far boundary.
    TGPRectF area{half.X, half.Y, half.Width, half.Height + 1};
    TGPLinearGradientBrush brush(area, Argb(from), Argb(to), mode);
    g.FillRectangle(&brush, half);
}

// The face pair colours the upper or left half, the mirror pair the other half, and the border
// colours the outline; FillShape decides how to fill from which of these are clNone.
struct ShapeColours {
    TColor border, color, colorTo, mirror, mirrorTo;
};

// Upper half from the face colours, lower half from the mirror colours, clipped to the shape.
void DrawGlossyShape(TGPGraphics& g, const TGPGraphicsPath& path, const TRect& r, const ShapeColours& c,
                     TGDIPGradient gradient, TGDIPGradient gradientMirror, bool vertical) {
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    // Clipping to the path lets the two rectangular half fills take the outline of the shape; the
    // clip is reset afterwards so later drawing on the same graphics is not limited by it.
    g.SetClip(&path);
    const REAL l = static_cast<REAL>(r.Left), t = static_cast<REAL>(r.Top);
    const REAL w = static_cast<REAL>(r.Width()), h = static_cast<REAL>(r.Height());
    // A vertical fader splits the shape into left and right halves instead of top and bottom. For
    // example, a rectangle 20 wide starting at 0 gives halves covering 0 to 10 and 10 to 20.
    if (vertical) {
        FillShapeHalf(g, {l, t, w / 2, h}, c.color, c.colorTo, gradient, true);
        FillShapeHalf(g, {l + w / 2, t, w / 2, h}, c.mirror, c.mirrorTo, gradientMirror, false);
    } else {
        FillShapeHalf(g, {l, t, w, h / 2}, c.color, c.colorTo, gradient, true);
        FillShapeHalf(g, {l, t + h / 2, w, h / 2}, c.mirror, c.mirrorTo, gradientMirror, false);
    }
    g.ResetClip();
}

void DrawShapeBorder(TGPGraphics& g, const TGPGraphicsPath& path, TColor outer) {
    if (outer == clNone)
        return;
    TGPPen pen(Argb(outer), 1);
    g.DrawPath(&pen, &path);
}

// The fill is chosen by which colours are set. All four colours give the two-half glossy fill. A
// face pair alone gives one linear gradient over the whole rectangle, running across the track:
// horizontal on a vertical fader and vertical otherwise. The face colour alone gives a solid fill.
// With no face colour there is no fill. The border is drawn last in every case unless it is
// clNone.
void FillShape(TGPGraphics& g, const TGPGraphicsPath& path, const TRect& r, const ShapeColours& c,
               TGDIPGradient gradient, TGDIPGradient gradientMirror, bool vertical) {
    if (c.color != clNone && c.colorTo != clNone && c.mirror != clNone && c.mirrorTo != clNone) {
        DrawGlossyShape(g, path, r, c, gradient, gradientMirror, vertical);
    } else if (c.color != clNone && c.colorTo != clNone) {
        g.SetClip(&path);
        TGPRectF area{static_cast<REAL>(r.Left), static_cast<REAL>(r.Top), static_cast<REAL>(r.Width()),
                      static_cast<REAL>(r.Height())};
        TGPLinearGradientBrush brush(area, Argb(c.color), Argb(c.colorTo),
                                     vertical ? LinearGradientModeHorizontal : LinearGradientModeVertical);
        g.FillRectangle(&brush, area);
        g.ResetClip();
    } else if (c.color != clNone) {
        TGPSolidBrush brush(Argb(c.color));
        g.FillPath(&brush, &path);
    }
    DrawShapeBorder(g, path, c.border);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Drawing routines

void DrawBandGradient(TCanvas& canvas, TColor from, TColor to, bool horizontal, TRect r, int steps) {
    // A step count of zero becomes one band; a negative count draws nothing, because the loop
    // never runs.
    if (steps == 0)
        steps = 1;
    // ColorToRGB resolves the colours first. Each channel is then read from the packed value with
    // red in the low byte, followed by green and blue. The differences are signed, so the gradient
    // can darken as well as lighten.
    TColor f = ColorToRGB(from), t = ColorToRGB(to);
    int fr = f & 0xFF, fg = (f >> 8) & 0xFF, fb = (f >> 16) & 0xFF;
    int dr = (t & 0xFF) - fr, dg = ((t >> 8) & 0xFF) - fg, db = ((t >> 16) & 0xFF) - fb;
    // The far edge moves in by one because each band reaches one pixel past its step. For example,
    // with Left 0, Right 100 and 3 steps, the width becomes 99 and b is 33. The bands are 0–33,
    // 33–66 and 66–100, and the last band ends on the original edge.
    if (horizontal)
        r.Right -= 1;
    else
        r.Bottom -= 1;
    const int start = horizontal ? r.Left : r.Top;
    const long double b = static_cast<long double>(horizontal ? r.Width() : r.Height()) / steps;
    // Each band reaches one pixel into the next, which paints over it. Going forward (bands never
    // narrower than the step between their starts), the later bands cover everything from the next
    // band's start on, so a band is filled only up to there: one span of one colour per band. Bands that
    // run backward, or a pen that mixes with what is under it, keep every band whole, in order.
    const bool forward = b >= 0 && canvas.Pen()->Mode() == TPenMode::pmCopy;
    for (int i = 0; i < steps; ++i) {
        // Band i is from + i·difference/steps, so the last band stops one step short of 'to'. For
        // example, red going from 0 to 90 in 3 steps gives 0, 30 and 60.
        TColor c = RGB(fr + RoundEven(static_cast<long double>(i) * dr / steps),
                       fg + RoundEven(static_cast<long double>(i) * dg / steps),
                       fb + RoundEven(static_cast<long double>(i) * db / steps));
        int a = start + RoundEven(i * b);
        int e = a + RoundEven(b) + 1;
        if (forward && i + 1 < steps)
            e = std::min(e, start + RoundEven((i + 1) * b));
        SolidRect(canvas, horizontal ? TRect{a, r.Top, e, r.Bottom} : TRect{r.Left, a, r.Right, e}, c);
    }
}

// The in-out directions split the rectangle at its midpoint. The second half runs from 'to' back
// to 'from' and starts one pixel before the midpoint. For example, Left 0 and Right 100 give 0–50
// and 49–100. A direction value not listed here draws nothing.
void DrawGradient(TCanvas& canvas, TColor from, TColor to, TTrackGradientDirection direction, const TRect& r,
                  int steps) {
    switch (direction) {
    case TTrackGradientDirection::gdHorizontal:
        DrawBandGradient(canvas, from, to, true, r, steps);
        break;
    case TTrackGradientDirection::gdVertical:
        DrawBandGradient(canvas, from, to, false, r, steps);
        break;
    case TTrackGradientDirection::gdHorizontalInOut: {
        int mid = r.Left + (r.Right - r.Left) / 2;
        DrawBandGradient(canvas, from, to, true, {r.Left, r.Top, mid, r.Bottom}, steps);
        DrawBandGradient(canvas, to, from, true, {mid - 1, r.Top, r.Right, r.Bottom}, steps);
        break;
    }
    case TTrackGradientDirection::gdVerticalInOut: {
        int mid = r.Top + (r.Bottom - r.Top) / 2;
        DrawBandGradient(canvas, from, to, false, {r.Left, r.Top, r.Right, mid}, steps);
        DrawBandGradient(canvas, to, from, false, {r.Left, mid - 1, r.Right, r.Bottom}, steps);
        break;
    }
    }
}

// The percent is the weight of a. At 100 or more a is returned as given, at 0 or less b is
// returned as given, and neither is passed through ColorToRGB in those cases. For example, black
// blended with white at 60 gives 0.6·0 + 0.4·255 = 102 in each channel.
TColor BlendColor(TColor a, TColor b, int percent) {
    if (percent >= 100)
        return a;
    if (percent <= 0)
        return b;
    TColor ca = ColorToRGB(a), cb = ColorToRGB(b);
    long double p = percent / 100.0L;
    auto ch = [&](int shift) {
        int va = (ca >> shift) & 0xFF, vb = (cb >> shift) & 0xFF;
        return RoundEven(p * va + (1 - p) * vb);
    };
    return RGB(ch(0), ch(8), ch(16));
}

void DrawSliderBevel(TCanvas& canvas, const TRect& r, TColor outer, TColor inner) {
    // The outer colour draws the left edge, the top, and a right and bottom line two pixels in.
    // The inner colour draws lines one pixel in on all four sides.
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(outer);
    // The left edge is drawn only when the rectangle is more than 2 rows tall, so a very thin
    // slider gets no vertical stub there.
    if (B - T > 2) {
        canvas.MoveTo(L, T);
        canvas.LineTo(L, B);
    }
    canvas.MoveTo(L, T);
    canvas.LineTo(R, T);
    canvas.MoveTo(R - 2, T);
    canvas.LineTo(R - 2, B - 2);
    canvas.MoveTo(R - 2, B - 2);
    canvas.LineTo(L, B - 2);
    canvas.Pen()->SetColor(inner);
    canvas.MoveTo(L + 1, B - 1);
    canvas.LineTo(R - 1, B - 1);
    canvas.MoveTo(R - 1, B - 1);
    canvas.LineTo(R - 1, T - 1);
    canvas.MoveTo(L + 1, B - 1);
    canvas.LineTo(L + 1, T + 1);
    canvas.MoveTo(L + 1, T + 1);
    canvas.LineTo(R - 2, T + 1);
}

// Measures text in the given font without changing the canvas: the current font is copied, swapped
// out, then restored. A null font measures in whatever font the canvas already has.
TSize GetTextExtent(TCanvas& canvas, const TFont* font, const std::string& text) {
    TFont saved;
    saved.Assign(canvas.Font());
    if (font)
        canvas.Font()->Assign(font);
    TSize ext = canvas.TextExtent(text);
    canvas.Font()->Assign(&saved);
    return ext;
}

void DrawDottedFocusRect(TCanvas& canvas, const TRect& r, TColor colour) {
    // Every other pixel along the four sides (top, right, bottom, left), as an alternating pen draws.
    std::vector<TPoint> dots;
    // Plotting every other point of a perimeter of about 2·(width+height) points yields about
    // width+height dots, which is what the reserve allows for.
    dots.reserve(static_cast<std::size_t>(std::max(0, r.Width()) + std::max(0, r.Height()) + 2));
    // The counter runs across all four sides, so the alternation carries on around the corners.
    // Each loop stops one short of the next side's start, so no corner is plotted twice.
    int n = 0;
    auto plot = [&](int x, int y) {
        if (n++ % 2 == 0)
            dots.push_back({x, y});
    };
    // Points are plotted at r.Right and r.Bottom themselves, not one before them.
    for (int x = r.Left; x < r.Right; ++x)
        plot(x, r.Top);
    for (int y = r.Top; y < r.Bottom; ++y)
        plot(r.Right, y);
    for (int x = r.Right; x > r.Left; --x)
        plot(x, r.Bottom);
    for (int y = r.Bottom; y > r.Top; --y)
        plot(r.Left, y);
    canvas.SetPixels(dots, colour);
}

// ---------------------------------------------------------------------------------------------------
// Painting

void TCustomTrackBar::Paint(TCanvas& canvas) {
    // Transparent: the canvas starts see-through, so the parent's painting shows behind the fader.
    DrawBackground(canvas);
    // In rating mode only the background and the rate pictures are painted; the slider, ticks,
    // thumb and buttons are all skipped.
    if (RatingMode()) {
        DrawRateItems(canvas);
        return;
    }
    // The order sets what covers what: the thumb is painted over the slider and tick marks, and
    // the buttons and focus dots come last.
    DrawTrackLabel(canvas);
    DrawSlider(canvas);
    DrawTickMarks(canvas);
    DrawThumb(canvas);
    DrawButtons(canvas);
    if (FShowFocus && Focused()) {
        TRect r = ClientRect();
        // The client rectangle is pulled in by one because the dotted outline plots on its right
        // and bottom coordinates, which would otherwise fall just outside the control.
        r.Right -= 1;
        r.Bottom -= 1;
        DrawDottedFocusRect(canvas, r, clBlack);
    }
}

// A disabled fader switches to the disabled border and colours. It switches to the disabled
// picture only when that picture has an image; otherwise it keeps the normal picture. A picture
// always takes the place of a colour fill. FTransparent suppresses only the colour fill, not the
// picture or the border.
void TCustomTrackBar::DrawBackground(TCanvas& canvas) {
    const bool enabled = Enabled();
    TGDIPPicture* pic = FIBackGround.get();
    TColor frame = FBorderColor, from = Color(), to = FColorTo;
    if (!enabled) {
        if (HasImage(FIBackGroundDisabled.get()))
            pic = FIBackGroundDisabled.get();
        frame = FBorderColorDisabled;
        from = FColorDisabled;
        to = FColorDisabledTo;
    }
    const TRect area = ClientRect();
    if (HasImage(pic)) {
        if (FBackGroundStretched)
            StretchPicture(canvas, pic, area);
        else
            DrawPictureAt(canvas, pic, area.Left, area.Top);
    } else if (!FTransparent && (from != clNone || to != clNone)) {
        // Two colours give an 80-band gradient in FDirection; otherwise the area is filled solid
        // with the first colour.
        if (from != clNone && to != clNone)
            DrawGradient(canvas, from, to, FDirection, area, 80);
        else
            SolidRect(canvas, area, from);
    }
    if (frame != clNone && FBorderWidth >= 1) {
        canvas.Pen()->SetColor(frame);
        canvas.Pen()->SetWidth(FBorderWidth);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
        // A clear brush makes Rectangle draw only the frame. The pen width is set back to 1
        // afterwards because the frame may use a wider pen.
        canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        canvas.Rectangle(area);
        canvas.Pen()->SetWidth(1);
    }
}

// The slider is split at the thumb's centre into a completed part and the rest, and each part is
// filled with its own colours or picture. All colours and pictures switch to their disabled
// versions when the control is disabled.
void TCustomTrackBar::DrawSlider(TCanvas& canvas) {
    if (RatingMode() || FSlider->Size() <= 0 || !FSlider->Visible())
        return;
    const bool enabled = Enabled();
    TTrackBarSlider& sl = *FSlider;
    TGDIPPicture* pic = sl.PictureIfMade();
    TGDIPPicture* completedPic = sl.PictureCompletedIfMade();
    TColor frame = sl.BorderColor(), face = sl.Color(), faceTo = sl.ColorTo(), done = sl.ColorCompleted(),
           doneTo = sl.ColorCompletedTo();
    if (!enabled) {
        if (HasImage(sl.PictureDisabledIfMade()))
            pic = sl.PictureDisabledIfMade();
        // Unlike the main picture, the disabled completed picture is taken without a HasImage
        // check. So when disabled, a completed part exists only if that picture or the disabled
        // completed colour is present.
        completedPic = sl.PictureCompletedDisabledIfMade();
        frame = sl.BorderColorDisabled();
        face = sl.ColorDisabled();
        faceTo = sl.ColorDisabledTo();
        done = sl.ColorCompletedDisabled();
        doneTo = sl.ColorCompletedDisabledTo();
    }
    const TRect s = GetSliderRect();
    if (!Valid(s))
        return;
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
    // A completed part is drawn when either a completed colour or a completed picture is
    // available; otherwise the whole slider is drawn as one part.
    const bool completed = done != clNone || HasImage(completedPic);
    TRect a{0, 0, 0, 0}, b = s;
    if (completed) {
        TRect th = GetThumbRect();
        // The split point is the thumb's leading edge plus half of FThumb->Width(). For example, a
        // thumb at 40 that is 12 wide gives m = 46, so the completed part runs Left–46 and the
        // rest 45–Right, overlapping by one pixel. On a vertical fader the completed part lies
        // below the split point.
        int m = (horizontal ? th.Left : th.Top) + FThumb->Width() / 2;
        if (horizontal) {
            a = {s.Left, s.Top, m, s.Bottom};
            b = {a.Right - 1, s.Top, s.Right, s.Bottom};
        } else {
            a = {s.Left, m, s.Right, s.Bottom};
            b = {s.Left, s.Top, s.Right, m + 1};
        }
        // At the ends one part covers the whole slider.
        if (FPosition <= FMin) {
            a = {0, 0, 0, 0};
            b = s;
        } else if (FPosition >= FMax) {
            a = s;
            b = {0, 0, 0, 0};
        }
    }
    // Clipping to the slider rectangle applies only to colour fills of a rounded slider; a slider
    // with a picture is neither clipped nor rounded here.
    const bool rounded = sl.Rounded() && !HasImage(pic);
    if (rounded)
        canvas.SetClipRect(&s);
    auto fill = [&](const TRect& part, TColor c1, TColor c2) {
        if (part.Right <= part.Left || part.Bottom <= part.Top || c1 == clNone)
            return;
        if (c2 != clNone)
            DrawGradient(canvas, c1, c2, sl.Direction(), part, sl.Steps());
        else
            SolidRect(canvas, part, c1);
    };
    // A stretched picture fills its part. Otherwise the picture is drawn at the slider's own
    // origin and clipped to the part, so the completed and normal pictures line up and each shows
    // only its own stretch. The clip then returns to the slider rectangle or to none.
    auto picture = [&](TGDIPPicture* p, const TRect& part) {
        if (!HasImage(p) || part.Right <= part.Left || part.Bottom <= part.Top)
            return;
        if (sl.PictureStretched()) {
            StretchPicture(canvas, p, part);
        } else if (part.Left > 0 && part.Right > 0) {
            canvas.SetClipRect(&part);
            DrawPictureAt(canvas, p, s.Left, s.Top);
            canvas.SetClipRect(rounded ? &s : nullptr);
        }
    };
    // Pictures and colours are not mixed: once the main picture has an image, the completed
    // colours are ignored. The completed part is drawn first, so the rest paints over the one
    // shared pixel.
    if (!HasImage(pic)) {
        if (completed)
            fill(a, done, doneTo);
        fill(b, face, faceTo);
    } else {
        if (completed)
            picture(completedPic, a);
        picture(pic, b);
    }
    if (rounded)
        canvas.SetClipRect(nullptr);
    if (frame == clNone)
        return;
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(frame);
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    // The four border styles are: a rounded frame with a white one-pixel inner round frame, a
    // plain rounded frame, a bevel whose inner colour is 10% frame and 90% white, or a plain
    // rectangle.
    if (sl.Rounded() && sl.Border3D()) {
        canvas.RoundRect(s.Left, s.Top, s.Right, s.Bottom, 7, 7);
        canvas.Pen()->SetColor(clWhite);
        canvas.RoundRect(s.Left + 1, s.Top + 1, s.Right - 1, s.Bottom - 1, 7, 7);
    } else if (sl.Rounded()) {
        canvas.RoundRect(s.Left, s.Top, s.Right, s.Bottom, 7, 7);
    } else if (sl.Border3D()) {
        DrawSliderBevel(canvas, s, frame, BlendColor(frame, clWhite, 10));
    } else {
        canvas.Rectangle(s);
    }
}

void TCustomTrackBar::DrawThumb(TCanvas& canvas) {
    // PaintThumb receives the rectangle, value and states as arguments rather than reading the
    // fields itself; here they are the current position and the FThumbDown and FThumbHot flags.
    PaintThumb(canvas, GetThumbRect(), FPosition, FThumbDown, FThumbHot);
}

void TCustomTrackBar::PaintThumb(TCanvas& canvas, const TRect& r, int value, bool down, bool hot) {
    TTrackBarThumb& th = *FThumb;
    if (RatingMode() || th.Size() < 1)
        return;
    // At exactly the minimum or maximum value the thumb is hidden unless ShowAtMinMax is set.
    if (!th.ShowAtMinMax() && (value == FMin || value == FMax))
        return;
    TGDIPPicture* pic = th.PictureIfMade();
    ShapeColours c{th.BorderColor(), th.Color(), th.ColorTo(), th.ColorMirror(), th.ColorMirrorTo()};
    // Down takes priority over hot, and disabled overrides both. Each state's picture replaces the
    // earlier choice only if it has an image, while that state's colours always replace the
    // earlier colours.
    if (down) {
        if (HasImage(th.PictureDownIfMade()))
            pic = th.PictureDownIfMade();
        c = {th.BorderColorDown(), th.ColorDown(), th.ColorDownTo(), th.ColorMirrorDown(),
             th.ColorMirrorDownTo()};
    } else if (hot) {
        if (HasImage(th.PictureHotIfMade()))
            pic = th.PictureHotIfMade();
        c = {th.BorderColorHot(), th.ColorHot(), th.ColorHotTo(), th.ColorMirrorHot(), th.ColorMirrorHotTo()};
    }
    if (!Enabled()) {
        if (HasImage(th.PictureDisabledIfMade()))
            pic = th.PictureDisabledIfMade();
        c = {th.BorderColorDisabled(), th.ColorDisabled(), th.ColorDisabledTo(), th.ColorMirrorDisabled(),
             th.ColorMirrorDisabledTo()};
    }
    // Any chosen picture wins over drawing a shape; it is drawn at its own size from the
    // rectangle's top-left.
    if (HasImage(pic)) {
        DrawPictureAt(canvas, pic, r.Left, r.Top);
        return;
    }
    const bool vertical = FOrientation == TTrackBarOrientation::trVertical;
    // The line shape is painted only in the tstOffice2007 style. It is four one-pixel lines across
    // the thumb, starting one before the centre. For example, a thumb 10 wide gives lines at 4, 5,
    // 6 and 7, coloured colorTo, color, 60% color and 10% color blended with white.
    if (th.Shape() == TThumbShape::tsLine) {
        if (th.Style() != TThumbStyle::tstOffice2007)
            return;
        int half = (vertical ? r.Height() : r.Width()) / 2;
        const TColor colours[4] = {c.colorTo, c.color, BlendColor(c.color, clWhite, 60),
                                   BlendColor(c.color, clWhite, 10)};
        canvas.Pen()->SetWidth(1);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
        for (int i = 0; i < 4; ++i) {
            canvas.Pen()->SetColor(colours[i]);
            int at = half - 1 + i;
            if (vertical) {
                canvas.MoveTo(r.Left, r.Top + at);
                canvas.LineTo(r.Right, r.Top + at);
            } else {
                canvas.MoveTo(r.Left + at, r.Top);
                canvas.LineTo(r.Left + at, r.Bottom);
            }
        }
        return;
    }
    TGPGraphics g(&canvas);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    std::unique_ptr<TGPGraphicsPath> path;
    const REAL x = static_cast<REAL>(r.Left), y = static_cast<REAL>(r.Top);
    const REAL w = static_cast<REAL>(r.Width() - 1), h = static_cast<REAL>(r.Height() - 1);
    // The plain pointer grows a tip toward each side that has tick marks, so tmBoth gives two
    // tips; the LeftUp and RightUp shapes fix one tip whatever the ticks are.
    const TTickMark tp = FTickMark->Position();
    switch (th.Shape()) {
    case TThumbShape::tsPointer:
        path = CreatePointerPath(r, vertical, tp == TTickMark::tmTopLeft || tp == TTickMark::tmBoth,
                                 tp == TTickMark::tmBottomRight || tp == TTickMark::tmBoth);
        break;
    case TThumbShape::tsRectangle:
        path = CreateThumbRoundPath(x, y, w, h, 1);
        break;
    case TThumbShape::tsRoundRect:
        path = CreateThumbRoundPath(x, y, w, h, 8);
        break;
    case TThumbShape::tsRound:
        // The radius is half the thumb size using integer division (size 15 gives 7), and
        // CreateThumbRoundPath clamps it to the rectangle.
        path = CreateThumbRoundPath(x, y, w, h, static_cast<REAL>(th.Size() / 2));
        break;
    case TThumbShape::tsPointerLeftUp:
        path = CreatePointerPath(r, vertical, true, false);
        break;
    case TThumbShape::tsPointerRightUp:
        path = CreatePointerPath(r, vertical, false, true);
        break;
    case TThumbShape::tsTriangle:
        path = CreateTrianglePath(r, 0);
        break;
    case TThumbShape::tsTriangleLeft:
        path = CreateTrianglePath(r, 1);
        break;
    case TThumbShape::tsTriangleRight:
        path = CreateTrianglePath(r, 2);
        break;
    case TThumbShape::tsLine:
        return;
    }
    FillShape(g, *path, r, c, th.Gradient(), th.GradientMirror(), vertical);
    // The custom style adds a white one-pixel highlight near the thumb's leading edge: along the
    // top on a vertical fader, along the left otherwise.
    if (th.Style() == TThumbStyle::tstCustom) {
        TGPPen white(Argb(clWhite), 1);
        if (vertical)
            g.DrawLine(&white, x + 2, y + 1, x + w - 2, y + 1);
        else
            g.DrawLine(&white, x + 1, y + 2, x + 1, y + h - 2);
    }
}

void TCustomTrackBar::DrawTickMarks(TCanvas& canvas) {
    // Ticks are drawn only in the automatic style, outside rating mode, and with a positive tick
    // size.
    if (RatingMode() || FTickMark->Size() <= 0 || FTickMark->Style() != TTickStyle::tsAuto)
        return;
    const TTrackBarTick& tk = *FTickMark;
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
    const TRect t = GetTrackRect();
    const TRect tl = GetTopLeftTickRect(), br = GetBottomRightTickRect();
    // A tick area whose Left is negative counts as absent. The area used for the length budget is
    // the top/left one only when it is the sole area present.
    const bool hasTl = tl.Left >= 0, hasBr = br.Left >= 0;
    const TRect& lengthArea = (hasTl && !hasBr) ? tl : br;
    int last = FMax;
    // Without a draw handler or tick text, the last value is capped at half of the longer side
    // minus twice the area's start. For example, 300×40 with start 10 gives (300−20)/2 = 140, so a
    // maximum of 1000 is treated as 140. The capped values are still spread over the whole track.
    if (!OnDrawTick && !tk.ShowText()) {
        int startAlong = horizontal ? lengthArea.Left : lengthArea.Top;
        int budget = (std::max(Width(), Height()) - 2 * startAlong) / 2;
        if (FMax >= budget)
            last = budget;
    }
    const int trackLen = horizontal ? t.Width() : t.Height();
    // Spacing is pixels per value. For example, a track 212 long with a 12-wide thumb over 0–10
    // gives 20. When last equals FMin the spacing is 0, which avoids dividing by zero and puts
    // every tick at offset 0.
    const long double spacing =
        last == FMin ? 0 : static_cast<long double>(trackLen - FThumb->Width()) / (last - FMin);
    const int po = GetThumbPointerOffset();
    // The starting sentinel ensures the first value is always handled. After that, without a draw
    // handler, a value less than 2 pixels past the last handled tick is skipped, so default ticks
    // never crowd closer than that.
    int lastHandled = -1000000;
    for (int v = FMin; v <= last; ++v) {
        // The cast truncates, so fractional offsets fall back toward the track's start.
        int offset = static_cast<int>((v - FMin) * spacing);
        if (!OnDrawTick && offset - lastHandled < 2)
            continue;
        lastHandled = offset;
        for (int side = 0; side < 2; ++side) {
            const bool topLeft = side == 0;
            if ((topLeft && !hasTl) || (!topLeft && !hasBr))
                continue;
            const TRect& area = topLeft ? tl : br;
            int length = tk.Size();
            TColor colour = Enabled() ? tk.Color() : tk.ColorDisabled();
            TColor textColour = tk.Font()->Color();
            std::string text;
            if (tk.ShowText()) {
                text = std::to_string(v);
                if (OnGetTickMarkText)
                    OnGetTickMarkText(this, v, text);
            }
            bool defaultDraw = true;
            // Along the track from its start (from the bottom on a vertical fader).
            int along = horizontal ? t.Left + po + offset : t.Bottom - po - offset;
            // Ticks grow away from the slider: up or left from the top/left area's inner edge, down or
            // right from the bottom/right area's.
            const int nearEdge =
                topLeft ? (horizontal ? area.Bottom : area.Right) : (horizontal ? area.Top : area.Left);
            const int out = topLeft ? -1 : 1;
            const int across = topLeft ? nearEdge - length : nearEdge;
            TPoint location = horizontal ? TPoint{along, across} : TPoint{across, along};
            // The handler is called for each side before the image-only filters below. Setting
            // defaultDraw to false skips all built-in drawing for that side.
            if (OnDrawTick)
                OnDrawTick(this, &canvas, location, v,
                           topLeft ? TTickMark::tmTopLeft : TTickMark::tmBottomRight, length, colour,
                           textColour, text, defaultDraw);
            if (!defaultDraw)
                continue;
            if (tk.ShowImageAtThumbOnly() && v != FPosition)
                continue;
            // This step filter applies to lines as well as images. For example, a step of 5 keeps
            // only values divisible by 5.
            if (tk.ShowImageAtSteps() > 1 && v % tk.ShowImageAtSteps() != 0)
                continue;
            // A top/left tick starts on the last row or column inside its area and runs outward.
            // For example, an area bottom of 20 and length 4 give a line from 19 to 15. A
            // bottom/right tick starts on the area's edge itself.
            const int lineFrom = topLeft ? nearEdge - 1 : nearEdge;
            const int lineTo = lineFrom + out * length;
            auto line = [&](int a, int from, int to) {
                if (horizontal) {
                    canvas.MoveTo(a, from);
                    canvas.LineTo(a, to);
                } else {
                    canvas.MoveTo(from, a);
                    canvas.LineTo(to, a);
                }
            };
            if (FImages && FImages->Count() > 0) {
                // A value with no matching image uses image 0. The image is centred on the tick
                // along the track and set against the area's inner edge.
                int index = v < FImages->Count() ? v : 0;
                int depth = horizontal ? FImages->Height() : FImages->Width();
                int start = topLeft ? nearEdge - depth : nearEdge;
                int ix = horizontal ? along - FImages->Width() / 2 : start;
                int iy = horizontal ? start : along - FImages->Height() / 2;
                FImages->Draw(canvas, ix, iy, index, Enabled());
            } else {
                canvas.Pen()->SetColor(colour);
                canvas.Pen()->SetWidth(1);
                canvas.Pen()->SetStyle(TPenStyle::psSolid);
                line(along, lineFrom, lineTo);
                if (tk.Line3D()) {
                    // The 3D effect is a second line one pixel further along, in 10% of the tick
                    // colour blended with white.
                    canvas.Pen()->SetColor(BlendColor(colour, clWhite, 10));
                    line(along + 1, lineFrom, lineTo);
                }
            }
            if (tk.ShowText() && !text.empty()) {
                canvas.Brush()->SetStyle(TBrushStyle::bsClear);
                // The tick font is assigned to the canvas and not restored, so later drawing
                // inherits it.
                canvas.Font()->Assign(tk.Font());
                canvas.Font()->SetColor(textColour);
                TSize ext = canvas.TextExtent(text);
                // The text sits beyond the tick by the tick length plus FTickTextOffset and is
                // centred on the tick along the track.
                const int gap = length + FTickTextOffset;
                if (horizontal) {
                    int ty = topLeft ? nearEdge - gap - ext.cy : nearEdge + gap;
                    canvas.TextOut(along - ext.cx / 2, ty, text);
                } else if (tk.RotateFontVert()) {
                    // Turned to run downward: the text's cell lies left of its start point.
                    canvas.Font()->SetOrientation(-900);
                    int tx = topLeft ? nearEdge - gap : nearEdge + gap + ext.cy;
                    canvas.TextOut(tx, along - ext.cx / 2, text);
                    // Orientation is set back to 0 so later text on this canvas is not turned.
                    canvas.Font()->SetOrientation(0);
                } else {
                    int tx = topLeft ? nearEdge - gap - ext.cx : nearEdge + gap;
                    canvas.TextOut(tx, along - ext.cy / 2, text);
                }
            }
        }
    }
}

void TCustomTrackBar::DrawTrackLabel(TCanvas& canvas) {
    if (!FTrackLabel->Visible())
        return;
    std::string text = GetTrackLabelText();
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    canvas.Font()->Assign(FTrackLabel->Font());
    TLabelPosition lp = FTrackLabel->Position();
    if (FOrientation == TTrackBarOrientation::trHorizontal) {
        TRect r = GetTrackLabelRect(false);
        // Top positions are vertically centred in the label rectangle and bottom positions sit on
        // its bottom. DT_SINGLELINE is what lets DT_VCENTER and DT_BOTTOM take effect.
        bool top = lp == TLabelPosition::lpTopCenter || lp == TLabelPosition::lpTopLeft ||
                   lp == TLabelPosition::lpTopRight;
        unsigned flags = DT_SINGLELINE | DT_NOPREFIX | (top ? DT_VCENTER : DT_BOTTOM);
        if (lp == TLabelPosition::lpTopLeft || lp == TLabelPosition::lpBottomLeft)
            flags |= DT_LEFT;
        else if (lp == TLabelPosition::lpTopRight || lp == TLabelPosition::lpBottomRight)
            flags |= DT_RIGHT;
        else
            flags |= DT_CENTER;
        canvas.DrawText(text, r, flags);
    } else {
        TRect f = GetTrackLabelRect(true);
        // Turned to run downward from the label's top.
        canvas.Font()->SetOrientation(-900);
        TSize ext = canvas.TextExtent(text);
        // The turned text's cell lies left of its start point, so the start moves right by the
        // text height plus 3 to keep the text inside the label rectangle.
        canvas.TextOut(f.Left + 3 + ext.cy, f.Top, text);
        canvas.Font()->SetOrientation(0);
    }
}

void TCustomTrackBar::DrawButtons(TCanvas& canvas) {
    if (RatingMode() || !FButtons->Visible())
        return;
    // The min button is painted before the max button.
    DrawMinButton(canvas);
    DrawMaxButton(canvas);
}

void TCustomTrackBar::DrawMinButton(TCanvas& canvas) {
    DrawButton(canvas, false);
}

void TCustomTrackBar::DrawMaxButton(TCanvas& canvas) {
    DrawButton(canvas, true);
}

void TCustomTrackBar::DrawButton(TCanvas& canvas, bool isMax) {
    const TTrackBarButtons& bt = *FButtons;
    const TRect r = isMax ? GetMaxButtonRect() : GetMinButtonRect();
    // Pictures follow the state with no fallback: down, else hot, else normal. A down or hot state
    // without its own picture therefore draws the shape, even when a normal picture exists. The
    // enabled state plays no part here.
    const bool down = isMax ? FMaxButtonDown : FMinButtonDown, hot = isMax ? FMaxButtonHot : FMinButtonHot;
    TGDIPPicture* pic = isMax ? (down  ? bt.MaxPictureDownIfMade()
                                 : hot ? bt.MaxPictureHotIfMade()
                                       : bt.MaxPictureIfMade())
                              : (down  ? bt.MinPictureDownIfMade()
                                 : hot ? bt.MinPictureHotIfMade()
                                       : bt.MinPictureIfMade());
    ShapeColours c{bt.BorderColor(), bt.Color(), bt.ColorTo(), bt.ColorMirror(), bt.ColorMirrorTo()};
    if (down)
        c = {bt.BorderColorDown(), bt.ColorDown(), bt.ColorDownTo(), bt.ColorMirrorDown(),
             bt.ColorMirrorDownTo()};
    else if (hot)
        c = {bt.BorderColorHot(), bt.ColorHot(), bt.ColorHotTo(), bt.ColorMirrorHot(), bt.ColorMirrorHotTo()};
    const bool vertical = FOrientation == TTrackBarOrientation::trVertical;
    if (HasImage(pic)) {
        // Only a horizontal fader clips the picture to the button, but the clip is cleared
        // afterwards in both orientations.
        if (!vertical)
            canvas.SetClipRect(&r);
        DrawPictureAt(canvas, pic, r.Left, r.Top);
        canvas.SetClipRect(nullptr);
        return;
    }
    TGPGraphics g(&canvas);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    const REAL x = static_cast<REAL>(r.Left), y = static_cast<REAL>(r.Top);
    const REAL w = static_cast<REAL>(r.Width() - 1), h = static_cast<REAL>(r.Height() - 1);
    // A round button uses half its smaller side as the radius, giving a circle or pill shape; any
    // other shape gets a 1-pixel corner.
    REAL radius = bt.Shape() == TTrackButtonShape::bsRound ? std::min(w, h) / 2 : 1;
    auto path = CreateThumbRoundPath(x, y, w, h, radius);
    // The face is filled without a border, the border is drawn over it, and then a second outline
    // one pixel inside is drawn in 30% border colour blended with white.
    ShapeColours face = c;
    face.border = clNone;
    FillShape(g, *path, r, face, bt.Gradient(), bt.GradientMirror(), false);
    DrawShapeBorder(g, *path, c.border);
    auto inner = CreateThumbRoundPath(x + 1, y + 1, w - 2, h - 2, std::max<REAL>(radius - 1, 0));
    DrawShapeBorder(g, *inner, BlendColor(c.border, clWhite, 30));
    // The glyph: a plus on the max button, a bar on the min button, in 3-pixel strokes.
    const REAL cx = x + w / 2, cy = y + h / 2, arm = std::max<REAL>(2, std::min(w, h) / 2 - 3);
    TGPSolidBrush fillBrush(Argb(c.color));
    TGPPen outline(Argb(c.border), 1);
    auto stroke = [&](bool upright) {
        TGPRectF bar =
            upright ? TGPRectF{cx - 1.5f, cy - arm, 3, 2 * arm} : TGPRectF{cx - arm, cy - 1.5f, 2 * arm, 3};
        g.FillRectangle(&fillBrush, bar);
        g.DrawRectangle(&outline, bar);
    };
    if (isMax) {
        stroke(false);
        stroke(true);
    } else {
        // The min button's single bar is horizontal unless the fader is vertical and RotateText is
        // set, in which case it stands upright.
        stroke(vertical && bt.RotateText());
    }
}

void TCustomTrackBar::DrawRateItems(TCanvas& canvas) {
    // One item is drawn for each value above the minimum. For example, min 0, max 5 and position 3
    // draw items 1 to 5, with 1 to 3 active.
    for (int v = FMin + 1; v <= FMax; ++v)
        DrawRateItem(canvas, v);
}

void TCustomTrackBar::DrawRateItem(TCanvas& canvas, int value) {
    TRect r = GetRateItemRect(value);
    // An item rectangle with Left or Bottom at or below zero is not drawn.
    if (r.Left <= 0 || r.Bottom <= 0)
        return;
    // An item is active when the position has reached its value; otherwise the inactive picture is
    // used.
    DrawPictureAt(canvas, FPosition < value ? FIRateInActive.get() : FIRateActive.get(), r.Left, r.Top);
}

} // namespace kv
