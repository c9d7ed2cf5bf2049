/*
 * Builds the fader's appearance settings: enum identifier lists, property registration for the
 * five settings classes, their picture-driven sizing and their Assign copies. Setters funnel
 * through Update so OnChange fires only on real changes, while Assign copies many fields directly
 * and uses setters only for some. Pictures are created lazily by Made; a watched picture's change
 * reaches PictureChanged, which thumb, slider and buttons route to UpdateFromPicture to recompute
 * sizes. Several steps read the owner fader through FStTrackBar, so results differ before
 * SetStTrackBar is called.
 */
#include "styled/StTrackBarSettings.h"

#include "styled/StTrackBar.h"

namespace kv {

// Each list gives the identifiers in the enum's declaration order, so an enumerator's underlying
// value is its index; adding or reordering an enumerator needs the matching entry at the same
// position.
std::vector<std::string> EnumIdents(TThumbShape) {
    return {"tsPointer",       "tsRectangle",      "tsRoundRect", "tsRound",        "tsLine",
            "tsPointerLeftUp", "tsPointerRightUp", "tsTriangle",  "tsTriangleLeft", "tsTriangleRight"};
}
std::vector<std::string> EnumIdents(TThumbStyle) {
    return {"tstOffice2007", "tstCustom"};
}
std::vector<std::string> EnumIdents(TThumbPointer) {
    return {"tpLeft", "tpCenter", "tpRight"};
}
std::vector<std::string> EnumIdents(TGDIPGradient) {
    return {"ggRadial", "ggVertical", "ggDiagonalForward", "ggDiagonalBackward"};
}
namespace sttrackbar {
// Kept in the inner namespace next to its enum, so argument-dependent lookup finds this overload
// for TTrackGradientDirection.
std::vector<std::string> EnumIdents(TGradientDirection) {
    return {"gdHorizontal", "gdVertical", "gdHorizontalInOut", "gdVerticalInOut"};
}
} // namespace sttrackbar
std::vector<std::string> EnumIdents(TTickMark) {
    return {"tmBottomRight", "tmTopLeft", "tmBoth"};
}
std::vector<std::string> EnumIdents(TTickStyle) {
    return {"tsNone", "tsAuto", "tsManual"};
}
std::vector<std::string> EnumIdents(TTrackButtonShape) {
    return {"bsRound", "bsRectangle"};
}
std::vector<std::string> EnumIdents(TLabelPosition) {
    return {"lpTopCenter", "lpTopLeft", "lpTopRight", "lpBottomCenter", "lpBottomLeft", "lpBottomRight"};
}

namespace {
// Gives every settings font the same starting face and forwards its change to the owning settings
// object, dropping the sender; the callback captures the owner, which also owns the font and so
// outlives it.
std::unique_ptr<TFont> NewFont(const std::function<void()>& onChange) {
    auto f = std::make_unique<TFont>();
    f->SetName("Tahoma");
    f->OnChange = [onChange](TObject*) { onChange(); };
    return f;
}
} // namespace

// The base class registers no properties of its own; each subclass registers its properties and
// its OnChange event itself.
KV_REGISTER_CLASS(TTrackBarSettings, TPersistent, b) {}

// With no owner attached this reports horizontal, so picture sizing before SetStTrackBar uses the
// horizontal mapping.
bool TTrackBarSettings::OwnerVertical() const {
    return FStTrackBar && FStTrackBar->Orientation() == TTrackBarOrientation::trVertical;
}

// Creates the slot only on first request and returns the raw pointer; ownership stays with the
// slot.
TGDIPPicture* TTrackBarSettings::Made(std::unique_ptr<TGDIPPicture>& slot, bool watched) const {
    if (!slot) {
        slot = std::make_unique<TGDIPPicture>();
        // The watched flag counts only when the slot is created; a slot first made unwatched stays
        // unwatched for later calls, so every caller of a slot must pass the same flag.
        if (watched) {
            // The getters are const for the property system; the picture is this object's own.
            auto* self = const_cast<TTrackBarSettings*>(this);
            slot->OnChange = [self](TObject*) { self->PictureChanged(); };
        }
    }
    return slot.get();
}

// Three cases: a slot exists or the source exists, so the (possibly new) picture takes the source,
// which may be null; neither exists, so nothing is allocated and a watched slot still runs
// PictureChanged.
void TTrackBarSettings::AssignPicture(std::unique_ptr<TGDIPPicture>& slot, const TGDIPPicture* source,
                                      bool watched) {
    // Checking both sides keeps an empty source from allocating a picture this object never had.
    if (slot || source)
        Made(slot, watched)->Assign(source);
    else if (watched)
        PictureChanged();
}

// ---------------------------------------------------------------------------------------------------
// Thumb

#define KV_COLOR_PROP(Cls, Name) b.Prop(#Name, &Cls::Name, &Cls::Set##Name).Idents(ColorIdents(), "TColor")

// Every thumb colour is registered with the colour identifier list; the Default values given below
// equal the field initializers in the header.
KV_REGISTER_CLASS(TTrackBarThumb, TTrackBarSettings, b) {
    using T = TTrackBarThumb;
    KV_COLOR_PROP(T, BorderColor);
    KV_COLOR_PROP(T, BorderColorHot);
    KV_COLOR_PROP(T, BorderColorDown);
    KV_COLOR_PROP(T, BorderColorDisabled);
    KV_COLOR_PROP(T, Color);
    KV_COLOR_PROP(T, ColorTo);
    KV_COLOR_PROP(T, ColorDown);
    KV_COLOR_PROP(T, ColorDownTo);
    KV_COLOR_PROP(T, ColorHot);
    KV_COLOR_PROP(T, ColorHotTo);
    KV_COLOR_PROP(T, ColorDisabled);
    KV_COLOR_PROP(T, ColorDisabledTo);
    KV_COLOR_PROP(T, ColorMirror);
    KV_COLOR_PROP(T, ColorMirrorTo);
    KV_COLOR_PROP(T, ColorMirrorHot);
    KV_COLOR_PROP(T, ColorMirrorHotTo);
    KV_COLOR_PROP(T, ColorMirrorDown);
    KV_COLOR_PROP(T, ColorMirrorDownTo);
    KV_COLOR_PROP(T, ColorMirrorDisabled);
    KV_COLOR_PROP(T, ColorMirrorDisabledTo);
    // The picture properties read through the getters, which create the picture on first read.
    b.Prop("Gradient", &T::Gradient, &T::SetGradient);
    b.Prop("GradientMirror", &T::GradientMirror, &T::SetGradientMirror);
    b.Prop("Picture", &T::Picture, &T::SetPicture);
    b.Prop("PictureHot", &T::PictureHot, &T::SetPictureHot);
    b.Prop("PictureDown", &T::PictureDown, &T::SetPictureDown);
    b.Prop("PictureDisabled", &T::PictureDisabled, &T::SetPictureDisabled);
    b.Prop("ShowAtMinMax", &T::ShowAtMinMax, &T::SetShowAtMinMax).Default(true);
    b.Prop("Size", &T::Size, &T::SetSize).Default(15);
    b.Prop("Width", &T::Width, &T::SetWidth).Default(10);
    b.Prop("Shape", &T::Shape, &T::SetShape);
    b.Prop("ThumbPointer", &T::ThumbPointer, &T::SetThumbPointer).Default(TThumbPointer::tpCenter);
    // The event is the base class's OnChange, shared by all five settings classes.
    b.Event("OnChange", &TTrackBarSettings::OnChange);
}

TTrackBarThumb::TTrackBarThumb() = default;

TTrackBarThumb::~TTrackBarThumb() = default;

// While Picture holds an image the call is dropped without an event, since UpdateFromPicture owns
// FSize then.
void TTrackBarThumb::SetSize(int v) {
    if (!HasImage(FIPicture.get()))
        Update(FSize, v);
}

void TTrackBarThumb::SetWidth(int v) {
    if (!HasImage(FIPicture.get()))
        Update(FWidth, v);
}

// Without an owner, or while the owner refuses, the value is dropped silently; this includes the
// copy made by Assign.
void TTrackBarThumb::SetThumbPointer(TThumbPointer v) {
    if (FStTrackBar && FStTrackBar->CanChangeThumbPointer())
        Update(FThumbPointer, v);
}

// Runs on a change to any of the four watched pictures, but reads only Picture; it also needs an
// owner and a successful GetImageSizes, or the sizes stay as they were.
void TTrackBarThumb::UpdateFromPicture() {
    // The sizes always come from Picture, whichever of the four pictures changed.
    if (HasImage(FIPicture.get()) && FStTrackBar && FIPicture->GetImageSizes()) {
        // Example: a 20 by 30 image gives FSize 30 and FWidth 20 on a horizontal fader, and FWidth
        // 30 and FSize 20 on a vertical one.
        if (OwnerVertical()) {
            FWidth = FIPicture->Height();
            FSize = FIPicture->Width();
        } else {
            FSize = FIPicture->Height();
            FWidth = FIPicture->Width();
        }
    }
    // Fires even when no size changed, so every watched picture change repaints.
    Changed();
}

// Unlike the other settings classes, a non-thumb source does not fall back to TPersistent::Assign.
void TTrackBarThumb::Assign(const TPersistent* source) {
    auto* src = dynamic_cast<const TTrackBarThumb*>(source);
    if (!src)
        return; // any other source is ignored
    // Colours, steps and gradients are copied into the fields directly, so they raise no change
    // event themselves.
    FColor = src->FColor;
    FColorTo = src->FColorTo;
    FBorderColor = src->FBorderColor;
    FColorHot = src->FColorHot;
    FColorHotTo = src->FColorHotTo;
    FBorderColorHot = src->FBorderColorHot;
    FColorDown = src->FColorDown;
    FColorDownTo = src->FColorDownTo;
    FBorderColorDown = src->FBorderColorDown;
    FColorDisabled = src->FColorDisabled;
    FColorDisabledTo = src->FColorDisabledTo;
    FBorderColorDisabled = src->FBorderColorDisabled;
    FColorMirror = src->FColorMirror;
    FColorMirrorTo = src->FColorMirrorTo;
    FColorMirrorHot = src->FColorMirrorHot;
    FColorMirrorHotTo = src->FColorMirrorHotTo;
    FColorMirrorDown = src->FColorMirrorDown;
    FColorMirrorDownTo = src->FColorMirrorDownTo;
    FColorMirrorDisabled = src->FColorMirrorDisabled;
    FColorMirrorDisabledTo = src->FColorMirrorDisabledTo;
    FSteps = src->FSteps;
    FGradient = src->FGradient;
    FGradientMirror = src->FGradientMirror;
    // Pictures are copied before the sizes, so when Picture holds an image the following SetWidth
    // and SetSize are dropped and the sizes stay as the picture set them.
    AssignPicture(FIPicture, src->FIPicture.get());
    AssignPicture(FIPictureHot, src->FIPictureHot.get());
    AssignPicture(FIPictureDown, src->FIPictureDown.get());
    AssignPicture(FIPictureDisabled, src->FIPictureDisabled.get());
    SetWidth(src->FWidth);
    SetShape(src->FShape);
    SetStyle(src->FStyle);
    SetSize(src->FSize);
    // Dropped when this thumb has no owner or the owner refuses, so the copy can keep a different
    // ThumbPointer from the source.
    SetThumbPointer(src->FThumbPointer);
}

// ---------------------------------------------------------------------------------------------------
// Slider

KV_REGISTER_CLASS(TTrackBarSlider, TTrackBarSettings, b) {
    using T = TTrackBarSlider;
    // Slider properties, with Default values equal to the header's field initializers.
    KV_COLOR_PROP(T, BorderColor);
    KV_COLOR_PROP(T, BorderColorDisabled);
    KV_COLOR_PROP(T, Color);
    KV_COLOR_PROP(T, ColorTo);
    KV_COLOR_PROP(T, ColorDisabled);
    KV_COLOR_PROP(T, ColorDisabledTo);
    KV_COLOR_PROP(T, ColorCompleted);
    KV_COLOR_PROP(T, ColorCompletedTo);
    KV_COLOR_PROP(T, ColorCompletedDisabled);
    KV_COLOR_PROP(T, ColorCompletedDisabledTo);
    b.Prop("Direction", &T::Direction, &T::SetDirection);
    b.Prop("Picture", &T::Picture, &T::SetPicture);
    b.Prop("PictureDisabled", &T::PictureDisabled, &T::SetPictureDisabled);
    b.Prop("PictureCompleted", &T::PictureCompleted, &T::SetPictureCompleted);
    b.Prop("PictureCompletedDisabled", &T::PictureCompletedDisabled, &T::SetPictureCompletedDisabled);
    b.Prop("PictureStretched", &T::PictureStretched, &T::SetPictureStretched).Default(false);
    b.Prop("Size", &T::Size, &T::SetSize).Default(2);
    b.Prop("Border3D", &T::Border3D, &T::SetBorder3D).Default(true);
    b.Prop("Rounded", &T::Rounded, &T::SetRounded).Default(false);
    b.Prop("Visible", &T::Visible, &T::SetVisible).Default(true);
    b.Prop("Offset", &T::Offset, &T::SetOffset).Default(10);
    b.Event("OnChange", &TTrackBarSettings::OnChange);
}

TTrackBarSlider::TTrackBarSlider() = default;

TTrackBarSlider::~TTrackBarSlider() = default;

// Unlike the thumb, no owner is needed here; without one the horizontal mapping applies.
void TTrackBarSlider::UpdateFromPicture() {
    if (HasImage(FIPicture.get()) && FIPicture->GetImageSizes()) {
        // Only the extent across the track comes from the picture; example: a 100 by 6 image gives
        // FSize 6 horizontally and 100 vertically.
        FSize = OwnerVertical() ? FIPicture->Width() : FIPicture->Height();
        // A picture replaces the drawn border, so the border colour is cleared; this fires its own
        // change when the colour differs, before the one below.
        SetBorderColor(clNone);
    }
    Changed();
}

// A non-slider source goes to TPersistent::Assign.
void TTrackBarSlider::Assign(const TPersistent* source) {
    auto* src = dynamic_cast<const TTrackBarSlider*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Colours, size and rounding go straight into the fields without events; Border3D, Visible and
    // Offset use their setters and fire when they differ.
    FBorderColor = src->FBorderColor;
    FBorderColorDisabled = src->FBorderColorDisabled;
    FColor = src->FColor;
    FColorTo = src->FColorTo;
    FColorDisabled = src->FColorDisabled;
    FColorDisabledTo = src->FColorDisabledTo;
    FColorCompleted = src->FColorCompleted;
    FColorCompletedTo = src->FColorCompletedTo;
    FColorCompletedDisabled = src->FColorCompletedDisabled;
    FColorCompletedDisabledTo = src->FColorCompletedDisabledTo;
    // The copied size can still be replaced by UpdateFromPicture when a picture assignment below
    // reaches PictureChanged with an image in Picture.
    FSize = src->FSize;
    FRounded = src->FRounded;
    SetBorder3D(src->FBorder3D);
    SetVisible(src->FVisible);
    AssignPicture(FIPicture, src->FIPicture.get());
    AssignPicture(FIPictureDisabled, src->FIPictureDisabled.get());
    // Copied directly, so a differing stretch flag raises no event of its own.
    FPictureStretched = src->FPictureStretched;
    AssignPicture(FPictureCompleted, src->FPictureCompleted.get());
    AssignPicture(FPictureCompletedDisabled, src->FPictureCompletedDisabled.get());
    SetOffset(src->FOffset);
}

// ---------------------------------------------------------------------------------------------------
// Tick marks

KV_REGISTER_CLASS(TTrackBarTick, TTrackBarSettings, b) {
    using T = TTrackBarTick;
    KV_COLOR_PROP(T, Color);
    KV_COLOR_PROP(T, ColorDisabled);
    b.Prop("Font", &T::Font, &T::SetFont);
    b.Prop("Line3D", &T::Line3D, &T::SetLine3D);
    b.Prop("Picture", &T::Picture, &T::SetPicture);
    b.Prop("PictureDisabled", &T::PictureDisabled, &T::SetPictureDisabled);
    b.Prop("Position", &T::Position, &T::SetPosition).Default(TTickMark::tmBottomRight);
    b.Prop("RotateFontVert", &T::RotateFontVert, &T::SetRotateFontVert).Default(true);
    b.Prop("Style", &T::Style, &T::SetStyle).Default(TTickStyle::tsAuto);
    b.Prop("ShowText", &T::ShowText, &T::SetShowText);
    b.Prop("ShowImageAtThumbOnly", &T::ShowImageAtThumbOnly, &T::SetShowImageAtThumbOnly);
    b.Prop("ShowImageAtSteps", &T::ShowImageAtSteps, &T::SetShowImageAtSteps).Default(1);
    b.Prop("Spacing", &T::Spacing, &T::SetSpacing).Default(8);
    b.Prop("Size", &T::Size, &T::SetSize).Default(4);
    b.Event("OnChange", &TTrackBarSettings::OnChange);
}

// The font exists from construction on, so Font() never returns null for a tick.
TTrackBarTick::TTrackBarTick() {
    FFont = NewFont([this] { Changed(); });
}

TTrackBarTick::~TTrackBarTick() = default;

// Most values go through their setters, so each one that differs fires OnChange separately.
void TTrackBarTick::Assign(const TPersistent* source) {
    auto* src = dynamic_cast<const TTrackBarTick*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    SetColor(src->FColor);
    SetColorDisabled(src->FColorDisabled);
    SetSize(src->FSize);
    SetPosition(src->FPosition);
    SetStyle(src->FStyle);
    AssignPicture(FIPicture, src->FIPicture.get());
    AssignPicture(FIPictureDisabled, src->FIPictureDisabled.get());
    // Copied into the existing font rather than replaced, so the change hook installed by NewFont
    // stays attached.
    FFont->Assign(src->FFont.get());
    SetShowText(src->FShowText);
    SetLine3D(src->FLine3D);
    // These two are copied without events.
    FShowImageAtThumbOnly = src->FShowImageAtThumbOnly;
    FShowImageAtSteps = src->FShowImageAtSteps;
    SetSpacing(src->FSpacing);
}

// ---------------------------------------------------------------------------------------------------
// Min and max buttons

KV_REGISTER_CLASS(TTrackBarButtons, TTrackBarSettings, b) {
    using T = TTrackBarButtons;
    KV_COLOR_PROP(T, BorderColor);
    KV_COLOR_PROP(T, BorderColorHot);
    KV_COLOR_PROP(T, BorderColorDown);
    KV_COLOR_PROP(T, Color);
    KV_COLOR_PROP(T, ColorTo);
    KV_COLOR_PROP(T, ColorHot);
    KV_COLOR_PROP(T, ColorHotTo);
    KV_COLOR_PROP(T, ColorDown);
    KV_COLOR_PROP(T, ColorDownTo);
    // The button mirror colours are registered with explicit Default values.
    KV_COLOR_PROP(T, ColorMirror).Default(12632256);
    KV_COLOR_PROP(T, ColorMirrorTo).Default(16777215);
    KV_COLOR_PROP(T, ColorMirrorHot);
    KV_COLOR_PROP(T, ColorMirrorHotTo);
    KV_COLOR_PROP(T, ColorMirrorDown);
    KV_COLOR_PROP(T, ColorMirrorDownTo);
    b.Prop("Gradient", &T::Gradient, &T::SetGradient).Default(TGDIPGradient::ggVertical);
    b.Prop("GradientMirror", &T::GradientMirror, &T::SetGradientMirror);
    b.Prop("MinPicture", &T::MinPicture, &T::SetMinPicture);
    b.Prop("MinPictureHot", &T::MinPictureHot, &T::SetMinPictureHot);
    b.Prop("MinPictureDown", &T::MinPictureDown, &T::SetMinPictureDown);
    b.Prop("MaxPicture", &T::MaxPicture, &T::SetMaxPicture);
    b.Prop("MaxPictureHot", &T::MaxPictureHot, &T::SetMaxPictureHot);
    b.Prop("MaxPictureDown", &T::MaxPictureDown, &T::SetMaxPictureDown);
    b.Prop("InitRepeatPause", &T::InitRepeatPause, &T::SetInitRepeatPause).Default(400);
    b.Prop("RepeatPause", &T::RepeatPause, &T::SetRepeatPause).Default(100);
    b.Prop("RepeatClick", &T::RepeatClick, &T::SetRepeatClick).Default(true);
    b.Prop("RotateText", &T::RotateText, &T::SetRotateText).Default(true);
    b.Prop("Visible", &T::Visible, &T::SetVisible).Default(false);
    b.Prop("Size", &T::Size, &T::SetSize).Default(20);
    b.Prop("Shape", &T::Shape, &T::SetShape).Default(TTrackButtonShape::bsRound);
    b.Prop("Spacing", &T::Spacing, &T::SetSpacing).Default(2);
    b.Prop("Step", &T::Step, &T::SetStep).Default(1);
    b.Event("OnChange", &TTrackBarSettings::OnChange);
}

TTrackBarButtons::TTrackBarButtons() = default;

TTrackBarButtons::~TTrackBarButtons() = default;

// The size is taken only while neither normal button picture holds an image.
void TTrackBarButtons::SetSize(int v) {
    if (!HasImage(FIMinPicture.get()) && !HasImage(FIMaxPicture.get()))
        Update(FSize, v);
}

// Only the min and max normal pictures are watched, so only their changes bring the code here.
void TTrackBarButtons::UpdateFromPicture() {
    if ((HasImage(FIMinPicture.get()) || HasImage(FIMaxPicture.get())) && FStTrackBar) {
        // The min picture wins when both hold images; the max picture is used only when the min
        // one is empty.
        TGDIPPicture* p = HasImage(FIMinPicture.get()) ? FIMinPicture.get() : FIMaxPicture.get();
        // Example: a 16 by 24 min picture gives FSize 24 on a vertical fader and 16 on a
        // horizontal one; if GetImageSizes fails the size is kept.
        if (p->GetImageSizes())
            FSize = OwnerVertical() ? p->Height() : p->Width();
    }
    Changed();
}

// A non-button source goes to TPersistent::Assign.
void TTrackBarButtons::Assign(const TPersistent* source) {
    auto* src = dynamic_cast<const TTrackBarButtons*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    SetBorderColor(src->FBorderColor);
    SetBorderColorHot(src->FBorderColorHot);
    SetBorderColorDown(src->FBorderColorDown);
    SetColor(src->FColor);
    SetColorTo(src->FColorTo);
    SetColorHot(src->FColorHot);
    SetColorHotTo(src->FColorHotTo);
    SetColorDown(src->FColorDown);
    SetColorDownTo(src->FColorDownTo);
    // The mirror colours are copied straight into the fields, matching their setters, which raise
    // no event.
    FColorMirror = src->FColorMirror;
    FColorMirrorTo = src->FColorMirrorTo;
    FColorMirrorHot = src->FColorMirrorHot;
    FColorMirrorHotTo = src->FColorMirrorHotTo;
    FColorMirrorDown = src->FColorMirrorDown;
    FColorMirrorDownTo = src->FColorMirrorDownTo;
    AssignPicture(FIMinPicture, src->FIMinPicture.get());
    // The hot and down pictures pass false so a slot created here is unwatched like the one made
    // by its property; a watched slot would resize the buttons from pictures that should not
    // decide the size.
    AssignPicture(FIMinPictureHot, src->FIMinPictureHot.get(), false);
    AssignPicture(FIMinPictureDown, src->FIMinPictureDown.get(), false);
    AssignPicture(FIMaxPicture, src->FIMaxPicture.get());
    AssignPicture(FIMaxPictureHot, src->FIMaxPictureHot.get(), false);
    AssignPicture(FIMaxPictureDown, src->FIMaxPictureDown.get(), false);
    SetVisible(src->FVisible);
    // Runs after the pictures, so it is dropped when either normal picture holds an image.
    SetSize(src->FSize);
    SetShape(src->FShape);
    SetCornerRadius(src->FCornerRadius);
    // Repeat timing and step are copied directly; they raise no event, as their own setters do
    // not.
    FRepeatClick = src->FRepeatClick;
    FRepeatPause = src->FRepeatPause;
    SetRotateText(src->FRotateText);
    FInitRepeatPause = src->FInitRepeatPause;
    SetSpacing(src->FSpacing);
    FStep = src->FStep;
}

// ---------------------------------------------------------------------------------------------------
// Track label

KV_REGISTER_CLASS(TTrackBarLabel, TTrackBarSettings, b) {
    using T = TTrackBarLabel;
    b.Prop("Visible", &T::Visible, &T::SetVisible).Default(false);
    b.Prop("Position", &T::Position, &T::SetPosition).Default(TLabelPosition::lpTopCenter);
    b.Prop("Font", &T::Font, &T::SetFont);
    b.Prop("Format", &T::Format, &T::SetFormat);
    b.Prop("Spacing", &T::Spacing, &T::SetSpacing).Default(4);
    b.Event("OnChange", &TTrackBarSettings::OnChange);
}

// The label font exists from construction on and reports its changes through Changed.
TTrackBarLabel::TTrackBarLabel() {
    FFont = NewFont([this] { Changed(); });
}

TTrackBarLabel::~TTrackBarLabel() = default;

// A non-label source goes to TPersistent::Assign.
void TTrackBarLabel::Assign(const TPersistent* source) {
    auto* src = dynamic_cast<const TTrackBarLabel*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Visibility and format are copied without events, the font through its own Assign, and only
    // Position fires through its setter.
    FVisible = src->FVisible;
    FFormat = src->FFormat;
    FFont->Assign(src->FFont.get());
    SetPosition(src->FPosition);
}

#undef KV_COLOR_PROP

} // namespace kv
