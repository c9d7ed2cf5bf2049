/*
 * Implements a styled track bar: an integer Position kept between Min and Max, drawn either as a
 * track with optional step buttons, a slider bar, tick marks, a label and a draggable thumb, or as
 * a grid of rating cells when both rate pictures hold an image. The geometry methods derive every
 * rectangle from the inner client rect in a fixed chain: inner rect, buttons, track, top/left
 * ticks, slider, bottom/right ticks, thumb and label. A setting that moves one part therefore
 * moves every part computed after it. Mouse, key and wheel input change the value through
 * SetPosition, which clamps, repaints only the changed regions and fires OnChange. Held presses
 * repeat through a timer that is made on first use on the scheduler given to SetScheduler, and a
 * drag shows a hint window that is also made on first use.
 */
#include "styled/StTrackBar.h"

#include "styled/StDragHint.h"

#include "platform/core/Numbers.h"
#include "platform/sys/Scheduler.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kv {

// Identifier names of the orientation values, used by the property system for this enum.
std::vector<std::string> EnumIdents(TTrackBarOrientation) {
    return {"trHorizontal", "trVertical"};
}
// Identifier names of the click modes, used by the property system for this enum.
std::vector<std::string> EnumIdents(TMoveOnClick) {
    return {"mcStep", "mcMove", "mcMoveSlide"};
}

namespace {

// Half-open test: a point on the Right or Bottom edge is outside, and kNoRect contains no point,
// because its Left equals its Right.
bool InRect(const TRect& r, TPoint p) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Grows the rect by d on every side, so a 10-wide rect inflated by 4 becomes 18 wide; a negative d
// shrinks it.
TRect Inflate(TRect r, int d) {
    return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

// Marks an absent part: callers test Left >= 0 or Left < 0, and InvalidateRects skips it because
// it has no area.
const TRect kNoRect{-1, -1, -1, -1};

// Hands the widget's leave event to the fader.
class FaderEventFilter : public QObject {
public:
    FaderEventFilter(QObject* parent, TCustomTrackBar* bar) : QObject(parent), FBar(bar) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Leave)
            FBar->MouseLeave();
        return false;
    }

private:
    TCustomTrackBar* FBar;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Tick images

KV_REGISTER_CLASS(TTickImageList, TComponent, b) {}

// The list's width and height come from the first image only; later images of another size leave
// them unchanged.
void TTickImageList::Add(const QImage& image) {
    if (FImages.empty()) {
        FWidth = image.width();
        FHeight = image.height();
    }
    FImages.push_back(image);
}

// An index out of range or a canvas with no target draws nothing. The stored image is copied, so
// the grey conversion for the disabled state never alters the list.
void TTickImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    if (index < 0 || index >= Count() || !canvas.Target())
        return;
    QImage img = FImages[static_cast<std::size_t>(index)];
    if (!enabled)
        img = img.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
    TBitmap bmp;
    bmp.FromImage(img);
    canvas.Draw(x, y, &bmp);
}

// ---------------------------------------------------------------------------------------------------
// Class registration

KV_REGISTER_CLASS(TCustomTrackBar, TCustomControl, b) {}

// Publishes the properties with their stored defaults; colour properties also get named colour
// identifiers, and TickImages is registered as a reference to another component.
KV_REGISTER_CLASS(TStTrackBar, TCustomTrackBar, b) {
    using T = TCustomTrackBar;
    const TIdentMap& colours = ColorIdents();
    b.Prop("BackGround", &T::BackGround, &T::SetBackGround);
    b.Prop("BackGroundDisabled", &T::BackGroundDisabled, &T::SetBackGroundDisabled);
    b.Prop("BackGroundStretched", &T::BackGroundStretched, &T::SetBackGroundStretched).Default(false);
    b.Prop("BorderColor", &T::BorderColor, &T::SetBorderColor).Idents(colours, "TColor");
    b.Prop("BorderColorDisabled", &T::BorderColorDisabled, &T::SetBorderColorDisabled)
        .Idents(colours, "TColor");
    b.Prop("Buttons", &T::Buttons, &T::SetButtons);
    b.Prop("Color", &TControl::Color, &TControl::SetColor).Idents(colours, "TColor");
    b.Prop("ColorTo", &T::ColorTo, &T::SetColorTo).Idents(colours, "TColor");
    b.Prop("ColorDisabled", &T::ColorDisabled, &T::SetColorDisabled).Idents(colours, "TColor");
    b.Prop("ColorDisabledTo", &T::ColorDisabledTo, &T::SetColorDisabledTo).Idents(colours, "TColor");
    b.Prop("Direction", &T::Direction, &T::SetDirection);
    b.Prop("Max", &T::Max, &T::SetMax).Default(10);
    b.Prop("Min", &T::Min, &T::SetMin).Default(0);
    b.Prop("MoveOnClick", &T::MoveOnClick, &T::SetMoveOnClick).Default(TMoveOnClick::mcStep);
    b.Prop("Orientation", &T::Orientation, &T::SetOrientation).Default(TTrackBarOrientation::trHorizontal);
    b.Prop("PageSize", &T::PageSize, &T::SetPageSize).Default(1);
    b.Prop("Position", &T::Position, &T::SetPosition).Default(0);
    b.Prop("RateActive", &T::RateActive, &T::SetRateActive);
    b.Prop("RateInActive", &T::RateInActive, &T::SetRateInActive);
    b.Prop("ShowFocus", &T::ShowFocus, &T::SetShowFocus).Default(false);
    b.Prop("Slider", &T::Slider, &T::SetSlider);
    b.Prop("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    b.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    b.Prop("Thumb", &T::Thumb, &T::SetThumb);
    b.Prop("TickMark", &T::TickMark, &T::SetTickMark);
    b.Ref("TickImages", &T::TickImages, &T::SetTickImages);
    b.Prop("TrackHint", &T::TrackHint, &T::SetTrackHint);
    b.Prop("TrackLabel", &T::TrackLabel, &T::SetTrackLabel);
    b.Prop("Transparent", &TControl::Transparent, &T::SetTransparent).Default(true);
    b.Prop("Version", &T::Version, &T::SetVersion);
    b.Event("OnChange", &T::OnChange);
    b.Event("OnDrawTick", &T::OnDrawTick);
    b.Event("OnGetTrackHint", &T::OnGetTrackHint);
    b.Event("OnGetTrackLabelText", &T::OnGetTrackLabelText);
    b.Event("OnGetTickMarkText", &T::OnGetTickMarkText);
    b.Event("OnMouseDown", &TControl::OnMouseDown);
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

TCustomTrackBar::TCustomTrackBar(TComponent* owner) : TCustomControl(owner) {
    // The fader takes no double clicks: quick presses on the track or an arrow each step.
    FDoubleClicks = false;
    // Default size is 150 by 26, which fits the default horizontal orientation.
    SetBounds(Left(), Top(), 150, 26);
    SetTabStop(true);
    SetColor(clNone);
    // Most sub-parts repaint the whole control on change. Tick marks instead go through
    // TickMarkChanged, because their font also sets the measured tick text height.
    auto invalidate = [this](TObject*) { Invalidate(); };
    FThumb = std::make_unique<TTrackBarThumb>();
    FThumb->SetStTrackBar(this);
    FThumb->OnChange = invalidate;
    // The slider comes from CreateSlider and is then owned by FSlider, like the other sub-parts
    // made here.
    FSlider.reset(CreateSlider());
    FSlider->SetStTrackBar(this);
    FSlider->OnChange = invalidate;
    FTickMark = std::make_unique<TTrackBarTick>();
    FTickMark->OnChange = [this](TObject*) { TickMarkChanged(); };
    FButtons = std::make_unique<TTrackBarButtons>();
    FButtons->SetStTrackBar(this);
    FButtons->OnChange = invalidate;
    FTrackLabel = std::make_unique<TTrackBarLabel>();
    FTrackLabel->OnChange = invalidate;
    // Transparent: the parent shows behind the fader (the canvas starts see-through).
    FTransparent = true;
    // The drag hint starts on or off according to the control's ShowHint setting.
    FTrackHint = ShowHint();
    // Leave events arrive through this filter, and MouseLeave uses them to clear hot and pressed
    // states.
    Widget()->installEventFilter(new FaderEventFilter(Widget(), this));
    // Mouse tracking makes MouseMove arrive without a pressed button, which hot tracking of the
    // thumb and buttons needs.
    Widget()->setMouseTracking(true);
}

// Destroying is called first, so Notification sees IsDestroying and leaves FImages alone during
// teardown. The timer, whose callback captures this, is then released before the hint window.
TCustomTrackBar::~TCustomTrackBar() {
    Destroying();
    FRepeatTimer.reset();
    FTrackHintWnd.reset();
}

// Creates the picture on first call and returns that same picture on every later call, so the
// result is never null. Each picture made here repaints the control when it changes.
TGDIPPicture* TCustomTrackBar::MadePicture(std::unique_ptr<TGDIPPicture>& slot) const {
    if (!slot) {
        slot = std::make_unique<TGDIPPicture>();
        // The getters are const for the property system; the picture is this fader's own.
        auto* self = const_cast<TCustomTrackBar*>(this);
        slot->OnChange = [self](TObject*) { self->Invalidate(); };
    }
    return slot.get();
}

// Default slider factory; the constructor takes ownership of the result.
TTrackBarSlider* TCustomTrackBar::CreateSlider() {
    return new TTrackBarSlider();
}

// The tick text height is measured again once the stored tick font has been read, then the button
// and thumb sizes are taken from their pictures.
void TCustomTrackBar::Loaded() {
    TCustomControl::Loaded();
    TickMarkChanged();
    // A layout may set the orientation after the pictures: take the sizes again.
    FButtons->UpdateFromPicture();
    FThumb->UpdateFromPicture();
}

// When the linked image list is freed, the pointer is dropped so later painting cannot reach it.
void TCustomTrackBar::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FImages && !IsDestroying()) {
        FImages = nullptr;
        Invalidate();
    }
}

// Dropping the timer stops any running repeat; the next StartRepeat builds a new timer on the new
// scheduler.
void TCustomTrackBar::SetScheduler(TScheduler* scheduler) {
    FScheduler = scheduler;
    FRepeatTimer.reset();
}

bool TCustomTrackBar::RepeatTimerEnabled() const {
    return FRepeatTimer && FRepeatTimer->Enabled();
}

// ---------------------------------------------------------------------------------------------------
// Component styles

namespace {
// Five colours per state (fill, fill-to, border, mirror, mirror-to) for normal, hot and down,
// shared by thumb and buttons, followed by the slider's fill, fill-to and border.
struct TrackScheme {
    TColor color, colorTo, border, mirror, mirrorTo;      // thumb and buttons, normal
    TColor hot, hotTo, borderHot, mirrorHot, mirrorHotTo; // hot
    TColor down, downTo, borderDown, mirrorDown, mirrorDownTo;
    TColor sliderColor, sliderColorTo, sliderBorder;
};
// Blue, black and silver looks; the sixteen styles share them.
const TrackScheme kSchemes[] = {
    {15653832, 16178633, 10317632, 15586496, 16245200, 15465983, 11332863, 10079963, 5888767, 10807807,
     7778289, 4296947, 4548219, 946929, 5021693, clWhite, 16245200, 12752500},
    {13816530, 12566463, 6908265, 11711154, 13816530, 15465983, 11332863, 10079963, 5888767, 10807807,
     7778289, 4296947, 4548219, 946929, 5021693, clWhite, 8421504, 6908265},
    {15921906, 14540253, 11119017, 14211288, 15527148, 15465983, 11332863, 10079963, 5888767, 10807807,
     7778289, 4296947, 4548219, 946929, 5021693, clWhite, 14540253, 11119017},
};
} // namespace

// Every call first resets slider offset, pictures, tick position, thumb shape and button spacing,
// whatever the style.
void TCustomTrackBar::SetComponentStyle(int style) {
    TTrackBarSlider& sl = *FSlider;
    sl.SetOffset(10);
    sl.SetPicture(nullptr);
    sl.SetPictureDisabled(nullptr);
    sl.SetPictureCompleted(nullptr);
    sl.SetPictureCompletedDisabled(nullptr);
    sl.SetPictureStretched(false);
    FTickMark->SetPicture(nullptr);
    FTickMark->SetPictureDisabled(nullptr);
    FTickMark->SetPosition(TTickMark::tmBottomRight);
    FThumb->SetPicture(nullptr);
    FThumb->SetPictureHot(nullptr);
    FThumb->SetPictureDown(nullptr);
    FThumb->SetPictureDisabled(nullptr);
    FThumb->SetShape(TThumbShape::tsPointer);
    FButtons->SetSpacing(2);
    // Style 8 and values outside 0 to 15 stop after the reset: the colours already set are kept
    // and the explicit Invalidate below is skipped.
    if (style == 8 || style < 0 || style > 15)
        return;
    // Styles 1 and 9 take scheme 1, styles 2 and 10 take scheme 2, and all others take scheme 0.
    // For example, style 5 gives scheme 0 and style 10 gives scheme 2.
    const TrackScheme& s = kSchemes[style == 1 || style == 9 ? 1 : style == 2 || style == 10 ? 2 : 0];
    TTrackBarThumb& th = *FThumb;
    th.SetColor(s.color);
    th.SetColorTo(s.colorTo);
    th.SetBorderColor(s.border);
    th.SetColorMirror(s.mirror);
    th.SetColorMirrorTo(s.mirrorTo);
    th.SetColorHot(s.hot);
    th.SetColorHotTo(s.hotTo);
    th.SetBorderColorHot(s.borderHot);
    th.SetColorMirrorHot(s.mirrorHot);
    th.SetColorMirrorHotTo(s.mirrorHotTo);
    th.SetColorDown(s.down);
    th.SetColorDownTo(s.downTo);
    th.SetBorderColorDown(s.borderDown);
    th.SetColorMirrorDown(s.mirrorDown);
    th.SetColorMirrorDownTo(s.mirrorDownTo);
    // The buttons receive exactly the thumb's colours, so both parts look alike in each state.
    TTrackBarButtons& bt = *FButtons;
    bt.SetColor(s.color);
    bt.SetColorTo(s.colorTo);
    bt.SetBorderColor(s.border);
    bt.SetColorMirror(s.mirror);
    bt.SetColorMirrorTo(s.mirrorTo);
    bt.SetColorHot(s.hot);
    bt.SetColorHotTo(s.hotTo);
    bt.SetBorderColorHot(s.borderHot);
    bt.SetColorMirrorHot(s.mirrorHot);
    bt.SetColorMirrorHotTo(s.mirrorHotTo);
    bt.SetColorDown(s.down);
    bt.SetColorDownTo(s.downTo);
    bt.SetBorderColorDown(s.borderDown);
    bt.SetColorMirrorDown(s.mirrorDown);
    bt.SetColorMirrorDownTo(s.mirrorDownTo);
    // The slider takes only its three scheme colours; its completed-part colours are not changed
    // here.
    sl.SetColor(s.sliderColor);
    sl.SetColorTo(s.sliderColorTo);
    sl.SetBorderColor(s.sliderBorder);
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Simple setters

void TCustomTrackBar::SetTransparent(bool v) {
    // An unchanged value returns without a repaint; the setters that follow, up to SetTickImages,
    // keep the same guard.
    if (v == FTransparent)
        return;
    FTransparent = v;
    Invalidate();
}

void TCustomTrackBar::SetBackGroundStretched(bool v) {
    if (v == FBackGroundStretched)
        return;
    FBackGroundStretched = v;
    Invalidate();
}

void TCustomTrackBar::SetBorderColor(TColor v) {
    if (v == FBorderColor)
        return;
    FBorderColor = v;
    Invalidate();
}

void TCustomTrackBar::SetColorTo(TColor v) {
    if (v == FColorTo)
        return;
    FColorTo = v;
    Invalidate();
}

void TCustomTrackBar::SetDirection(TTrackGradientDirection v) {
    if (v == FDirection)
        return;
    FDirection = v;
    Invalidate();
}

// Moves the free notification from the old list to the new one, so only the list now in use can
// clear FImages through Notification.
void TCustomTrackBar::SetTickImages(TTickImageList* v) {
    if (v == FImages)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = v;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
}

// This setter has no equality guard and repaints on every call. The width narrows the inner rect
// on all four sides, so every part moves with it.
void TCustomTrackBar::SetBorderWidth(int v) {
    FBorderWidth = v;
    Invalidate();
}

// Measures "gh", which has both ascender and descender, in the tick font on a throwaway 1x1
// bitmap, then adds the text offset above and below. For example, 13-pixel text with an offset of
// 2 gives 17. Tick rects add this depth when ShowText is on.
void TCustomTrackBar::TickMarkChanged() {
    TBitmap measure(1, 1);
    measure.Canvas()->Font()->Assign(FTickMark->Font());
    FTextHeight = measure.Canvas()->TextHeight("gh") + 2 * FTickTextOffset;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Value model

void TCustomTrackBar::SetPosition(int value) {
    // Compared before clamping: a value beyond an end still reports a change (callers rely on it).
    if (value == FPosition)
        return;
    // The value is clamped into Min..Max before it is stored, so FPosition never leaves that
    // range.
    if (value < FMin)
        value = FMin;
    if (value > FMax)
        value = FMax;
    // The old thumb rect must be taken before FPosition changes, because GetThumbRect reads
    // FPosition.
    TRect oldThumb = GetThumbRect();
    int oldPosition = FPosition;
    FPosition = value;
    TRect newThumb = GetThumbRect();
    // At design time the whole control is repainted, and Change is skipped.
    if (FDesigning) {
        Invalidate();
        return;
    }
    // Every cell between the old and new value is repainted: going from 2 to 5 repaints cells 2 to
    // 5. GetRateItemRect gives kNoRect for Min, and that rect is then skipped.
    if (RatingMode()) {
        std::vector<TRect> items;
        for (int v = std::min(oldPosition, value); v <= std::max(oldPosition, value); ++v)
            items.push_back(GetRateItemRect(v));
        InvalidateRects(items);
    } else {
        // Both thumb positions are repainted one pixel beyond each side. The whole slider is
        // repainted as well when it draws a completed part, because that part's length follows the
        // value.
        std::vector<TRect> region{Inflate(oldThumb, 1), Inflate(newThumb, 1)};
        if (FSlider->ColorCompleted() != clNone || HasImage(FSlider->PictureCompletedIfMade()))
            region.push_back(GetSliderRect());
        // Tick images shown only at the thumb need a strip across the full track depth at both the
        // old and new thumb, so the old image is erased.
        if (FTickMark->ShowImageAtThumbOnly()) {
            TRect t = GetTrackRect();
            for (const TRect& th : {oldThumb, newThumb})
                region.push_back(FOrientation == TTrackBarOrientation::trHorizontal
                                     ? TRect{th.Left, t.Top, th.Right, t.Bottom}
                                     : TRect{t.Left, th.Top, t.Right, th.Bottom});
        }
        InvalidateRects(region);
        InvalidateTrackLabel();
    }
    Change();
}

void TCustomTrackBar::Change() {
    if (OnChange)
        OnChange(this);
}

// Lowering Max below the position pulls the position down through SetPosition, which also fires
// OnChange.
void TCustomTrackBar::SetMax(int value) {
    if (value == FMax)
        return;
    FMax = value;
    if (value < FPosition)
        SetPosition(value);
    Invalidate();
}

// Raising Min above the position pushes the position up through SetPosition, which also fires
// OnChange.
void TCustomTrackBar::SetMin(int value) {
    if (value == FMin)
        return;
    FMin = value;
    if (FPosition < value)
        SetPosition(value);
    Invalidate();
}

void TCustomTrackBar::SetOrientation(TTrackBarOrientation value) {
    if (value == FOrientation)
        return;
    FOrientation = value;
    // Width and height swap, so 150x26 becomes 26x150. This is skipped while loading, because
    // stored bounds already match the stored orientation.
    if (!IsLoading())
        SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

// Rects with no area, kNoRect among them, are skipped; the others are queued for repaint by Qt
// rather than painted at once.
void TCustomTrackBar::InvalidateRects(const std::vector<TRect>& rects) {
    for (const TRect& r : rects)
        if (r.Right > r.Left && r.Bottom > r.Top)
            Widget()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void TCustomTrackBar::RedrawThumb() {
    InvalidateRects({GetThumbRect()});
}

void TCustomTrackBar::RedrawMinButton() {
    InvalidateRects({GetMinButtonRect()});
}

void TCustomTrackBar::RedrawMaxButton() {
    InvalidateRects({GetMaxButtonRect()});
}

// A hidden label needs no repaint.
void TCustomTrackBar::InvalidateTrackLabel() {
    if (!FTrackLabel->Visible())
        return;
    // With a text event, the full-length label strip is repainted, because the event's text may
    // differ in length from the measured one. Without the event, only the fitted rect is
    // repainted.
    TRect r = GetTrackLabelRect(!HasTrackLabelEvent());
    if (FOrientation == TTrackBarOrientation::trHorizontal) {
        r.Left -= 5;
        r.Right += 5;
    } else {
        r.Top += 10;
        r.Bottom -= 10;
    }
    InvalidateRects({r});
}

// The guard only checks that the position is above Min; a larger step is clamped by SetPosition.
// With Min 0, position 1 and Step 5, the result is 0.
void TCustomTrackBar::StepDown() {
    if (FPosition > FMin)
        SetPosition(FPosition - FButtons->Step());
}

// The guard only checks that the position is below Max; a step past Max is clamped by SetPosition.
void TCustomTrackBar::StepUp() {
    if (FPosition < FMax)
        SetPosition(FPosition + FButtons->Step());
}

// ---------------------------------------------------------------------------------------------------
// Geometry

TRect TCustomTrackBar::GetInnerRect() const {
    // Border and offset are taken off every side. A 150x26 client with border 1 and offset 2 gives
    // the inner rect (3,3,147,23).
    int d = FBorderWidth + FOffset;
    TRect c = ClientRect();
    return {c.Left + d, c.Top + d, c.Right - d, c.Bottom - d};
}

// Horizontally the Min button is at the left end; vertically it is at the bottom, because values
// rise upward.
TRect TCustomTrackBar::GetMinButtonRect() const {
    TRect in = GetInnerRect();
    int s = FButtons->Size();
    if (FOrientation == TTrackBarOrientation::trHorizontal)
        return {in.Left, in.Top, in.Left + s, in.Bottom};
    return {in.Left, in.Bottom - s, in.Right, in.Bottom};
}

// Mirror of the Min button: right end when horizontal, top end when vertical.
TRect TCustomTrackBar::GetMaxButtonRect() const {
    TRect in = GetInnerRect();
    int s = FButtons->Size();
    if (FOrientation == TTrackBarOrientation::trHorizontal)
        return {in.Right - s, in.Top, in.Right, in.Bottom};
    return {in.Left, in.Top, in.Right, in.Top + s};
}

// Starts from the inner rect, moves inward across the track by the slider offset and by a top
// label's depth plus 1, then fits between the buttons. With inner 3..147, button size 15 and
// spacing 2, the track runs from 20 to 130.
TRect TCustomTrackBar::GetTrackRect() const {
    TRect t = GetInnerRect();
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
    if (horizontal)
        t.Top += FSlider->Offset();
    else
        t.Left += FSlider->Offset();
    TLabelPosition lp = FTrackLabel->Position();
    if (FTrackLabel->Visible() && (lp == TLabelPosition::lpTopCenter || lp == TLabelPosition::lpTopLeft ||
                                   lp == TLabelPosition::lpTopRight)) {
        TRect l = GetTrackLabelRect(false);
        if (horizontal)
            t.Top += l.Height() + 1;
        else
            t.Left += l.Width() + 1;
    }
    if (FButtons->Visible()) {
        TRect mn = GetMinButtonRect(), mx = GetMaxButtonRect();
        if (horizontal) {
            t.Left = mn.Right + FButtons->Spacing();
            t.Right = mx.Left - FButtons->Spacing();
        } else {
            t.Bottom = mn.Top - FButtons->Spacing();
            t.Top = mx.Bottom + FButtons->Spacing();
        }
    }
    return t;
}

namespace {
// True when ticks are drawn and placed on the top/left side, alone or on both sides.
bool TicksTopLeft(const TTrackBarTick& t) {
    return t.Style() != TTickStyle::tsNone &&
           (t.Position() == TTickMark::tmTopLeft || t.Position() == TTickMark::tmBoth);
}
// True when ticks are drawn and placed on the bottom/right side, alone or on both sides.
bool TicksBottomRight(const TTrackBarTick& t) {
    return t.Style() != TTickStyle::tsNone &&
           (t.Position() == TTickMark::tmBottomRight || t.Position() == TTickMark::tmBoth);
}
} // namespace

// Distance from the thumb's leading edge to its pointer. For width 11: left gives 0, centre gives
// 5 and right gives 11. A width of 0 or less gives 0.
int TCustomTrackBar::GetThumbPointerOffset() const {
    int w = FThumb->Width();
    if (w <= 0)
        return 0;
    switch (FThumb->ThumbPointer()) {
    case TThumbPointer::tpLeft:
        return 0;
    case TThumbPointer::tpCenter:
        return w / 2;
    case TThumbPointer::tpRight:
        return w;
    }
    return 0;
}

int TCustomTrackBar::GetThumbLength() const {
    return FThumb->Width();
}

// Tick rows are inset by the pointer offset at both ends, so the end ticks line up with the
// pointer at Min and Max. Depth is the tick size plus the text height when text is shown.
TRect TCustomTrackBar::GetTopLeftTickRect() const {
    if (!TicksTopLeft(*FTickMark))
        return kNoRect;
    TRect t = GetTrackRect();
    int po = GetThumbPointerOffset();
    int depth = FTickMark->Size() + (FTickMark->ShowText() ? FTextHeight : 0);
    if (FOrientation == TTrackBarOrientation::trHorizontal)
        return {t.Left + po, t.Top, t.Right - po, t.Top + depth};
    return {t.Left, t.Top + po, t.Left + depth, t.Bottom - po};
}

// Starts just past the slider (1 pixel earlier for a 3D border) plus spacing. Without a slider it
// starts past the top/left ticks plus twice the spacing, and otherwise at the track edge.
TRect TCustomTrackBar::GetBottomRightTickRect() const {
    if (!TicksBottomRight(*FTickMark))
        return kNoRect;
    TRect t = GetTrackRect();
    int po = GetThumbPointerOffset();
    int depth = FTickMark->Size() + (FTickMark->ShowText() ? FTextHeight : 0);
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
    TRect s = GetSliderRect();
    int start;
    if (s.Left >= 0 && s.Right > s.Left)
        start = (horizontal ? s.Bottom : s.Right) - (FSlider->Border3D() ? 1 : 0) + FTickMark->Spacing();
    else if (TicksTopLeft(*FTickMark)) {
        TRect tl = GetTopLeftTickRect();
        start = (horizontal ? tl.Bottom : tl.Right) + 2 * FTickMark->Spacing();
    } else
        start = horizontal ? t.Top : t.Left;
    if (horizontal)
        return {t.Left + po, start, t.Right - po, start + depth};
    return {start, t.Top + po, start + depth, t.Bottom - po};
}

// Spans the full track length, and starts past the top/left ticks plus spacing when those ticks
// exist.
TRect TCustomTrackBar::GetSliderRect() const {
    if (!FSlider->Visible() || FSlider->Size() <= 0)
        return kNoRect;
    TRect t = GetTrackRect();
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
    int start = horizontal ? t.Top : t.Left;
    if (TicksTopLeft(*FTickMark)) {
        TRect tl = GetTopLeftTickRect();
        start = (horizontal ? tl.Bottom : tl.Right) + FTickMark->Spacing();
    }
    if (horizontal)
        return {t.Left, start, t.Right, start + FSlider->Size()};
    return {start, t.Top, start + FSlider->Size(), t.Bottom};
}

// Across the track, the thumb is centred on the slider when there is one. For example, a slider
// from 20 to 26 with thumb size 14 gives a start of 20 + 3 - 7 = 16.
TRect TCustomTrackBar::GetThumbRect() const {
    TRect t = GetTrackRect();
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
    const int len = GetThumbLength(), size = FThumb->Size();
    int start;
    TRect s = GetSliderRect();
    if (s.Left >= 0 && s.Right > s.Left) {
        int nearEdge = horizontal ? s.Top : s.Left, farEdge = horizontal ? s.Bottom : s.Right;
        start = nearEdge + (farEdge - nearEdge) / 2 - size / 2;
    } else if (TicksTopLeft(*FTickMark)) {
        TRect tl = GetTopLeftTickRect();
        start = (horizontal ? tl.Top : tl.Left) + FTickMark->Spacing() - size / 2;
    } else if (TicksBottomRight(*FTickMark)) {
        TRect br = GetBottomRightTickRect();
        start = horizontal ? br.Top : br.Left;
    } else {
        start = horizontal ? t.Top : t.Left;
    }
    int acrossStart = start, acrossEnd = start + size;
    // A line-shaped thumb without a picture runs across from the inner edge to the control's far
    // side minus the border, ignoring its size.
    if (FThumb->Shape() == TThumbShape::tsLine && !HasImage(FThumb->PictureIfMade())) {
        TRect in = GetInnerRect();
        acrossStart = horizontal ? in.Top : in.Left;
        acrossEnd = (horizontal ? Height() : Width()) - FBorderWidth;
    }
    // Along the track, the offset is span times the position's fraction of Max - Min. A track 110
    // long with thumb length 11 gives span 99, and position 3 of 0..10 gives 29.7, rounded to 30.
    int span = (horizontal ? t.Width() : t.Height()) - len;
    int offset = 0;
    // When Max equals Min there is no fraction to take, so the offset stays 0.
    if (FMax != FMin)
        offset = RoundEven(static_cast<long double>(span) * (static_cast<long double>(FPosition - FMin) /
                                                             static_cast<long double>(FMax - FMin)));
    if (horizontal) {
        int left = t.Left + offset;
        return {left, acrossStart, left + len, acrossEnd};
    }
    // Vertical offsets are measured up from the bottom, so Min sits at the bottom.
    int bottom = t.Bottom - offset;
    return {acrossStart, bottom - len, acrossEnd, bottom};
}

// GetTrackRect calls this only for top positions, whose branch reads the inner rect alone. The
// other branch calls tick and slider rects, which call GetTrackRect, so it must not be reached
// from GetTrackRect.
TRect TCustomTrackBar::GetTrackLabelRect(bool fitted) const {
    TRect in = GetInnerRect();
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
    std::string text = GetTrackLabelText();
    // When the format yields empty text but an event supplies the text, "Pos" is measured so the
    // strip still gets a height.
    if (text.empty() && HasTrackLabelEvent())
        text = "Pos";
    TBitmap measure(1, 1);
    TSize ext = GetTextExtent(*measure.Canvas(), FTrackLabel->Font(), text);
    int depth = ext.cy + FTrackLabel->Spacing();
    TLabelPosition lp = FTrackLabel->Position();
    bool top = lp == TLabelPosition::lpTopCenter || lp == TLabelPosition::lpTopLeft ||
               lp == TLabelPosition::lpTopRight;
    TRect r;
    if (top) {
        r = horizontal
                ? TRect{in.Left, in.Top + FSlider->Offset(), in.Right, in.Top + FSlider->Offset() + depth}
                : TRect{in.Left + FSlider->Offset(), in.Top, in.Left + FSlider->Offset() + depth, in.Bottom};
    } else {
        TRect br = GetBottomRightTickRect();
        TRect s = GetSliderRect();
        int base;
        // Below-track labels sit 1 pixel past the bottom/right ticks, else past the slider, else
        // past the inner edge plus the slider offset.
        if (br.Left >= 0)
            base = (horizontal ? br.Bottom : br.Right) + 1;
        else if (s.Left >= 0)
            base = (horizontal ? s.Bottom : s.Right) + 1;
        else
            base = (horizontal ? in.Top + FSlider->Offset() : in.Left + FSlider->Offset()) + 1;
        r = horizontal ? TRect{in.Left, base, in.Right, base + depth}
                       : TRect{base, in.Top, base + depth, in.Bottom};
    }
    if (!fitted)
        return r;
    // The fitted length is the text width plus 5. Centred on a horizontal strip from 3 to 147
    // (width 144) with text 30 wide, it runs from 57 to 92.
    int len = ext.cx + 5;
    bool atStart = lp == TLabelPosition::lpTopLeft || lp == TLabelPosition::lpBottomLeft;
    bool atEnd = lp == TLabelPosition::lpTopRight || lp == TLabelPosition::lpBottomRight;
    if (horizontal) {
        int left = atStart ? r.Left : atEnd ? r.Right - len : r.Left + (r.Width() - len) / 2;
        return {left, r.Top, left + len, r.Bottom};
    }
    // A vertical label runs from bottom to top: its start is at the bottom.
    int bottom = atStart ? r.Bottom : atEnd ? r.Top + len : r.Bottom - (r.Height() - len) / 2;
    return {r.Left, bottom - len, r.Right, bottom};
}

// Rating mode needs an image in both the active and the inactive picture; with only one, the
// normal track is used.
bool TCustomTrackBar::RatingMode() const {
    return HasImage(FIRateActive.get()) && HasImage(FIRateInActive.get());
}

// Values Min+1 to Max each get one cell sized to the larger of the two pictures. Cells flow left
// to right and wrap when the next cell would pass the track's right edge. A cell below the track
// bottom gives kNoRect.
TRect TCustomTrackBar::GetRateItemRect(int value) const {
    if (!RatingMode() || value <= FMin || value > FMax)
        return kNoRect;
    FIRateActive->GetImageSizes();
    FIRateInActive->GetImageSizes();
    int w = std::max(FIRateActive->Width(), FIRateInActive->Width());
    int h = std::max(FIRateActive->Height(), FIRateInActive->Height());
    if (w <= 0 || h <= 0)
        return kNoRect;
    TRect t = GetTrackRect();
    int x = t.Left, y = t.Top;
    // With track width 100 and cells 30 wide, Min+1 is at x 0, Min+2 at 30 and Min+3 at 60; Min+4
    // would end at 120, so it wraps to x 0 on the next row.
    for (int v = FMin + 1; v < value; ++v) {
        x += w;
        if (x + w > t.Right) {
            x = t.Left;
            y += h;
        }
    }
    if (y + h > t.Bottom)
        return kNoRect;
    return {x, y, x + w, y + h};
}

// The scan stops at the first kNoRect, because every later cell lies on the same or a lower row
// and so is off the track too.
bool TCustomTrackBar::GetRateAtPoint(TPoint p, int& value) const {
    for (int v = FMin + 1; v <= FMax; ++v) {
        TRect r = GetRateItemRect(v);
        if (r.Left < 0)
            break;
        if (InRect(r, p)) {
            value = v;
            return true;
        }
    }
    return false;
}

std::string TCustomTrackBar::GetTrackLabelText() const {
    std::string text;
    const std::string& f = FTrackLabel->Format();
    // The format takes one integer: the position.
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '%' && i + 1 < f.size()) {
            if (f[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            while (j < f.size() && (std::isdigit(static_cast<unsigned char>(f[j])) || f[j] == '-'))
                ++j;
            if (j < f.size() && (f[j] == 'd' || f[j] == 'D')) {
                text += std::to_string(FPosition);
                i = j;
                continue;
            }
        }
        text += f[i];
    }
    if (OnGetTrackLabelText)
        OnGetTrackLabelText(const_cast<TCustomTrackBar*>(this), FPosition, text);
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Mouse

int TCustomTrackBar::ValueFromOffset(long double d, long double span) const {
    // A track not longer than its thumb maps no pixel to a value: the position stays.
    if (span <= 0)
        return FPosition;
    // With d 30, span 99 and range 0..10, 30/99*10 is about 3.03, which rounds to 3. A negative d
    // is clamped to Min.
    int value = RoundEven(d / span * (FMax - FMin) + FMin);
    if (value > FMax)
        value = FMax;
    if (value < FMin)
        value = FMin;
    // A value that IsValidPosition rejects keeps the current position instead.
    if (!IsValidPosition(value))
        value = FPosition;
    return value;
}

// The timer is made on first use on FScheduler. It is disabled before the interval changes, so the
// first tick always waits the full initial pause; RepeatStep then switches to the shorter repeat
// pause.
void TCustomTrackBar::StartRepeat() {
    if (!FRepeatTimer) {
        FRepeatTimer = std::make_unique<::TTimer>(FScheduler);
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->OnTimer = [this] { RepeatStep(); };
    }
    FRepeatTimer->SetEnabled(false);
    // The interval is never below 1, even for a zero or negative pause setting.
    FRepeatTimer->SetInterval(static_cast<uint32_t>(std::max(1, FButtons->InitRepeatPause())));
    FRepeatTimer->SetEnabled(true);
}

// Cases in order: a left press away from the thumb and buttons in a move mode jumps to the point;
// a press on the thumb starts a drag; a press within 4 pixels of the track pages with repeat; a
// press on a button marks it down. Rating clicks take effect on MouseUp.
void TCustomTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    FCaptured = true;
    if (!Focused() && CanFocus())
        SetFocus();
    const TPoint p{x, y};
    const TRect t = GetTrackRect();
    const TRect a = Inflate(t, 4);
    const bool inMin = FButtons->Visible() && InRect(GetMinButtonRect(), p);
    const bool inMax = FButtons->Visible() && InRect(GetMaxButtonRect(), p);
    const TRect thumb = GetThumbRect();
    const bool rating = RatingMode();
    const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;

    if (!rating && !InRect(thumb, p) && button == TMouseButton::mbLeft &&
        FMoveOnClick != TMoveOnClick::mcStep && !inMin && !inMax) {
        const int w = FThumb->Width();
        long double d, span;
        if (horizontal) {
            // The offset is measured to the pointer: with track left 20 and pointer offset 5, a
            // press at x 60 gives d 35.
            d = x - t.Left - GetThumbPointerOffset();
            span = t.Right - t.Left - w;
        } else {
            d = t.Bottom - w - y;
            span = t.Bottom - t.Top - w;
        }
        SetPosition(ValueFromOffset(d, span));
        // In slide mode the jump also starts a drag, so the thumb follows the mouse until release.
        if (FMoveOnClick == TMoveOnClick::mcMoveSlide) {
            FThumbDown = true;
            FSliding = true;
        }
        return;
    }
    if (button != TMouseButton::mbLeft || rating)
        return;
    if (InRect(thumb, p) && CanDragThumb()) {
        FSliding = true;
        FThumbDown = true;
        RedrawThumb();
        // The press point's offset from the thumb centre is kept, so MouseMove moves the thumb
        // without snapping its centre to the cursor.
        FThumbCenterOffsetX = x - thumb.Left - (thumb.Right - thumb.Left) / 2;
        FThumbCenterOffsetY = y - thumb.Top - (thumb.Bottom - thumb.Top) / 2;
    } else if (InRect(a, p) && CanClickSlider()) {
        FSliderButtonDown = true;
        FSliderDownPt = p;
        // Clearing the direction lets the first page step of this press fix it.
        FPageDirection = 0;
        PageStepToClick();
        StartRepeat();
    } else if (FButtons->Visible()) {
        // A button press only marks the button down; the step itself happens on release over the
        // same button, or earlier through the repeat timer.
        if (inMin && !FMinButtonDown) {
            FMinButtonDown = true;
            RedrawMinButton();
            if (FButtons->RepeatClick())
                StartRepeat();
        }
        if (inMax && !FMaxButtonDown) {
            FMaxButtonDown = true;
            RedrawMaxButton();
            if (FButtons->RepeatClick())
                StartRepeat();
        }
    }
}

void TCustomTrackBar::PageStepToClick() {
    // Steps toward the press point while it lies beyond the thumb on the side of the first step, and
    // stops for good once the thumb covers it or the value cannot move further that way; a thumb that
    // flipped back and forth around the point sent a command to the unit on every flip.
    const TRect thumb = GetThumbRect();
    const TPoint p = FSliderDownPt;
    int direction = 0; // +1: toward Max
    if (FOrientation == TTrackBarOrientation::trHorizontal) {
        if (p.X < thumb.Left)
            direction = -1;
        else if (p.X >= thumb.Right)
            direction = +1;
    } else {
        // Vertically a press above the thumb means toward Max, because values rise upward.
        if (p.Y < thumb.Top)
            direction = +1;
        else if (p.Y >= thumb.Bottom)
            direction = -1;
    }
    // The first call of a press fixes the direction. If the thumb later passes the point, the
    // direction flips, no longer matches, and paging stops.
    if (FPageDirection == 0)
        FPageDirection = direction;
    if (direction == 0 || direction != FPageDirection)
        return;
    if ((direction > 0 && FPosition >= FMax) || (direction < 0 && FPosition <= FMin))
        return;
    // Moves by the page size; SetPosition clamps any overshoot at Min or Max.
    SetPosition(FPosition + direction * FPageSize);
}

void TCustomTrackBar::RepeatStep() {
    if (!FRepeatTimer)
        return;
    // After the first tick, the interval switches to the repeat pause.
    FRepeatTimer->SetInterval(static_cast<uint32_t>(std::max(1, FButtons->RepeatPause())));
    // After MouseUp has cleared the capture flag, a late tick changes nothing.
    if (!FCaptured)
        return;
    try {
        if (FSliderButtonDown)
            PageStepToClick();
        else if (FMinButtonDown)
            StepDown();
        else if (FMaxButtonDown)
            StepUp();
        else
            FRepeatTimer->SetEnabled(false);
    } catch (...) {
        // A throwing step (an OnChange handler, for instance) stops the timer before the exception
        // propagates, so it does not throw again on every tick.
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

void TCustomTrackBar::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    // Rating mode has no dragging or hot tracking.
    if (RatingMode())
        return;
    const TPoint p{x, y};
    if (FSliding) {
        const TRect t = GetTrackRect();
        const int len = GetThumbLength();
        const bool horizontal = FOrientation == TTrackBarOrientation::trHorizontal;
        const long double span = (horizontal ? t.Width() : t.Height()) - len;
        // The cursor is corrected by the press offset and half the thumb length, so d is the
        // thumb's leading edge. Vertically it is measured up from the bottom.
        long double d = horizontal ? static_cast<long double>(x - t.Left - FThumbCenterOffsetX - len / 2)
                                   : span - y + t.Top + FThumbCenterOffsetY + len / 2;
        int value = ValueFromOffset(d, span);
        // The hint updates only when the dragged value differs from both the position and the last
        // value shown.
        if (value != FPosition && FTrackHint && value != FHintTickIndex) {
            FHintTickIndex = value;
            std::string text = std::to_string(value);
            if (OnGetTrackHint)
                OnGetTrackHint(this, value, text);
            // A window per fader would cost every fader one: it is made for the first drag.
            if (!FTrackHintWnd)
                FTrackHintWnd = std::make_unique<TTrackHintWindow>(nullptr);
            FTrackHintWnd->SetCaption(text);
            TRect r = FTrackHintWnd->CalcHintRect(100, text);
            TPoint cursor = ClientToScreen({x, y});
            // The hint is placed 10 pixels right of the cursor in screen coordinates, sized by
            // CalcHintRect with a maximum width of 100.
            r = {cursor.X + 10, cursor.Y, cursor.X + 10 + r.Width(), cursor.Y + r.Height()};
            FTrackHintWnd->SetColor(clInfoBk);
            FTrackHintWnd->ActivateHint(r, text);
            FTrackHintShow = true;
        }
        // Dragging clears the slider-press state, so a running repeat no longer pages toward the
        // original press point.
        FSliderButtonDown = false;
        SetPosition(value);
        return;
    }
    // Leaving a button also clears its pressed state, so a release outside it does not step.
    if (FButtons->Visible()) {
        bool inMin = InRect(GetMinButtonRect(), p), inMax = InRect(GetMaxButtonRect(), p);
        if (inMin && !FMinButtonHot) {
            FMinButtonHot = true;
            RedrawMinButton();
        } else if (!inMin && FMinButtonHot) {
            FMinButtonHot = false;
            FMinButtonDown = false;
            RedrawMinButton();
        }
        if (inMax && !FMaxButtonHot) {
            FMaxButtonHot = true;
            RedrawMaxButton();
        } else if (!inMax && FMaxButtonHot) {
            FMaxButtonHot = false;
            FMaxButtonDown = false;
            RedrawMaxButton();
        }
    }
    // Leaving the thumb clears its pressed state as well as its hot state.
    if (InRect(GetThumbRect(), p) && CanDragThumb()) {
        if (!FThumbHot) {
            FThumbHot = true;
            RedrawThumb();
        }
    } else if (FThumbHot) {
        FThumbHot = false;
        FThumbDown = false;
        RedrawThumb();
    }
}

// Only the hint's handle is released; the window object is kept for the next drag.
void TCustomTrackBar::HideTrackHint() {
    if (FTrackHintShow) {
        FTrackHintWnd->ReleaseHandle();
        FTrackHintShow = false;
    }
}

// Stops the timer and clears the capture and slider-press flags for every button before anything
// else.
void TCustomTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
    FSliderButtonDown = false;
    FCaptured = false;
    const TPoint p{x, y};
    if (RatingMode()) {
        if (button == TMouseButton::mbLeft) {
            int value = 0;
            if (GetRateAtPoint(p, value)) {
                SetPosition(value);
            } else {
                // A press in the 4 pixels just before the first cell sets Min, which shows no
                // active cell.
                TRect first = GetRateItemRect(FMin + 1);
                if (first.Left >= 0 && x >= first.Left - 4 && x < first.Left && y >= first.Top &&
                    y < first.Bottom)
                    SetPosition(FMin);
            }
        }
    } else if (button == TMouseButton::mbLeft) {
        HideTrackHint();
        FSliding = false;
        if (FThumbDown) {
            FThumbDown = false;
            // The thumb stays hot only if the release is still over it.
            if (!InRect(GetThumbRect(), p))
                FThumbHot = false;
            RedrawThumb();
        }
        if (FButtons->Visible()) {
            if (InRect(GetMinButtonRect(), p) && FMinButtonDown) {
                FMinButtonDown = false;
                RedrawMinButton();
                StepDown();
            }
            if (InRect(GetMaxButtonRect(), p) && FMaxButtonDown) {
                FMaxButtonDown = false;
                RedrawMaxButton();
                StepUp();
            }
        }
    }
    // The base handler runs after the value and states are updated.
    TCustomControl::MouseUp(button, shift, x, y);
}

// Hot and pressed states are cleared on leave, but the thumb keeps its states while a drag runs,
// because the drag continues outside the control.
void TCustomTrackBar::MouseLeave() {
    if (FMinButtonHot || FMinButtonDown) {
        FMinButtonHot = FMinButtonDown = false;
        RedrawMinButton();
    }
    if (FMaxButtonHot || FMaxButtonDown) {
        FMaxButtonHot = FMaxButtonDown = false;
        RedrawMaxButton();
    }
    if ((FThumbHot || FThumbDown) && !FSliding) {
        FThumbHot = FThumbDown = false;
        RedrawThumb();
    }
}

// ---------------------------------------------------------------------------------------------------
// Keys, wheel, focus

bool TCustomTrackBar::KeyDown(std::uint16_t& key, TShiftState shift) {
    // The base handler runs first, and with Shift held the value is left alone.
    bool consumed = TCustomControl::KeyDown(key, shift);
    if (shift.Contains(TShiftItem::ssShift))
        return consumed;
    const bool vertical = FOrientation == TTrackBarOrientation::trVertical;
    switch (key) {
    // Page Up adds the page size and Page Down subtracts it; SetPosition clamps at either end.
    case VK_PRIOR:
        SetPosition(FPosition + FPageSize);
        break;
    case VK_NEXT:
        SetPosition(FPosition - FPageSize);
        break;
    case VK_UP:
    // Up and Right both raise the value by 1, whatever the orientation.
    case VK_RIGHT:
        if (FPosition < FMax)
            SetPosition(FPosition + 1);
        break;
    case VK_DOWN:
    case VK_LEFT:
        if (FPosition > FMin)
            SetPosition(FPosition - 1);
        break;
    case VK_END:
        // Vertically End goes to Min and Home to Max, because Min is at the bottom.
        SetPosition(vertical ? GetMin() : GetMax());
        break;
    case VK_HOME:
        SetPosition(vertical ? GetMax() : GetMin());
        break;
    default:
        break;
    }
    // The key goes on to the form's own handling.
    return key == 0;
}

bool TCustomTrackBar::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    // The base handler gets the first chance; if it handles the event, nothing is added to the
    // accumulator.
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // One unit per notch of 120.
    FWheelAccumulator += wheelDelta;
    bool handled = false;
    // Partial deltas are kept between events: three deltas of 40 make one step on the third, and
    // any remainder below 120 waits for the next event.
    while (FWheelAccumulator >= 120) {
        FWheelAccumulator -= 120;
        handled = DoMouseWheelUp(shift, mousePos) || handled;
    }
    while (FWheelAccumulator <= -120) {
        FWheelAccumulator += 120;
        handled = DoMouseWheelDown(shift, mousePos) || handled;
    }
    // Any nonzero delta counts as handled, even one that made no full notch.
    return handled || wheelDelta != 0;
}

// Returns true even at Max, so the wheel event is still taken as handled.
bool TCustomTrackBar::DoMouseWheelUp(TShiftState, TPoint) {
    if (FPosition < FMax)
        SetPosition(FPosition + 1);
    return true;
}

// Returns true even at Min, so the wheel event is still taken as handled.
bool TCustomTrackBar::DoMouseWheelDown(TShiftState, TPoint) {
    if (FPosition > FMin)
        SetPosition(FPosition - 1);
    return true;
}

// Repaints at once on focus gain, so drawing that depends on focus is updated.
void TCustomTrackBar::DoEnter() {
    TCustomControl::DoEnter();
    Repaint();
}

// Repaints at once on focus loss, so drawing that depends on focus is updated.
void TCustomTrackBar::DoExit() {
    TCustomControl::DoExit();
    Repaint();
}

// Repaints so the enabled or disabled colours and pictures take effect.
void TCustomTrackBar::SetEnabled(bool v) {
    TCustomControl::SetEnabled(v);
    Invalidate();
}

} // namespace kv
