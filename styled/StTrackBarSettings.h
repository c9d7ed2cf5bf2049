/*
 * Each settings class keeps its values in F fields behind getters and setters; most setters go
 * through Update, which fires OnChange only when the value really changes, while the listed
 * exceptions store silently. Pictures sit in mutable unique_ptr slots so const getters can create
 * them through Made, and the IfMade getters read a slot without creating it. The thumb, slider and
 * buttons override PictureChanged to recompute sizes through UpdateFromPicture, while tick and
 * label keep the base behaviour of just firing OnChange. The owner pointer is plain and not owned;
 * it is set through SetStTrackBar.
 */
#pragma once
// The fader's appearance settings: thumb, slider, tick marks, min/max buttons and track label. Each is
// written into the layouts as nested properties (Thumb.Picture.Data, Slider.Size, ...) and tells its
// fader through OnChange, which repaints. Thumb, slider and buttons take their sizes from their
// pictures.

#include "styled/gdiplus/GDIPPicture.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class TCustomTrackBar;

// The declaration order here must match the identifier list returned by the matching EnumIdents
// overload.
enum class TThumbShape {
    tsPointer,
    tsRectangle,
    tsRoundRect,
    tsRound,
    tsLine,
    tsPointerLeftUp,
    tsPointerRightUp,
    tsTriangle,
    tsTriangleLeft,
    tsTriangleRight
};
std::vector<std::string> EnumIdents(TThumbShape);
enum class TThumbStyle { tstOffice2007, tstCustom };
std::vector<std::string> EnumIdents(TThumbStyle);
enum class TThumbPointer { tpLeft, tpCenter, tpRight };
std::vector<std::string> EnumIdents(TThumbPointer);
enum class TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };
std::vector<std::string> EnumIdents(TGDIPGradient);
// The panel pack has its own gradient directions under the same name; the fader's live in their unit.
namespace sttrackbar {
enum class TGradientDirection { gdHorizontal, gdVertical, gdHorizontalInOut, gdVerticalInOut };
std::vector<std::string> EnumIdents(TGradientDirection);
} // namespace sttrackbar
using TTrackGradientDirection = sttrackbar::TGradientDirection;
enum class TTickMark { tmBottomRight, tmTopLeft, tmBoth };
std::vector<std::string> EnumIdents(TTickMark);
enum class TTickStyle { tsNone, tsAuto, tsManual };
std::vector<std::string> EnumIdents(TTickStyle);
enum class TTrackButtonShape { bsRound, bsRectangle };
std::vector<std::string> EnumIdents(TTrackButtonShape);
enum class TLabelPosition { lpTopCenter, lpTopLeft, lpTopRight, lpBottomCenter, lpBottomLeft, lpBottomRight };
std::vector<std::string> EnumIdents(TLabelPosition);

// Common to the five settings classes: a change event and the owner fader.
class TTrackBarSettings : public TPersistent {
    KV_CLASS(TTrackBarSettings)
public:
    // Fired by Changed with the settings object itself as sender; an empty handler makes every
    // change silent.
    TNotifyEvent OnChange;
    TCustomTrackBar* StTrackBar() const { return FStTrackBar; }
    // Stores the fader without taking ownership; until it is set, OwnerVertical reports false,
    // SetThumbPointer drops values and the thumb and buttons skip picture sizing.
    void SetStTrackBar(TCustomTrackBar* owner) { FStTrackBar = owner; }

protected:
    // The single point through which every change event is raised.
    void Changed() {
        if (OnChange)
            OnChange(this);
    }
    // Requires T to support operator==; example: setting a size of 15 to 15 returns without an
    // event, while 15 to 20 stores 20 and fires OnChange once.
    template <class T> void Update(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Changed();
    }
    // True only when an owner is attached and its orientation is vertical.
    bool OwnerVertical() const;
    // The settings' pictures are made when first asked for: most faders give none, and an empty
    // picture each would cost every fader hundreds of bytes. A watched picture's changes reach
    // PictureChanged.
    TGDIPPicture* Made(std::unique_ptr<TGDIPPicture>& slot, bool watched = true) const;
    // Copies another settings object's picture without making an empty one for an empty source; the
    // owner is told as a cleared picture would tell it.
    void AssignPicture(std::unique_ptr<TGDIPPicture>& slot, const TGDIPPicture* source, bool watched = true);
    // The base reaction to a watched picture change; the thumb, slider and buttons replace it with
    // their size recomputation.
    virtual void PictureChanged() { Changed(); }
    // Null until SetStTrackBar is called.
    TCustomTrackBar* FStTrackBar = nullptr;
};

// A picture's property (made when first asked for) and NameIfMade, which drawing asks instead so as
// not to make one.
#define KV_TRACK_PICTURE(Name, Field, Watched)                                                               \
    TGDIPPicture* Name() const {                                                                             \
        return Made(Field, Watched);                                                                         \
    }                                                                                                        \
    void Set##Name(const TGDIPPicture* v) {                                                                  \
        Made(Field, Watched)->Assign(v);                                                                     \
    }                                                                                                        \
    TGDIPPicture* Name##IfMade() const {                                                                     \
        return Field.get();                                                                                  \
    }

// A colour getter and a setter through Update, so only a differing colour fires OnChange.
#define KV_TRACK_COLOR(Name)                                                                                 \
    TColor Name() const {                                                                                    \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(TColor v) {                                                                               \
        Update(F##Name, v);                                                                                  \
    }

// Thumb appearance: colours per state, gradients, four state pictures and a size that Picture can
// take over.
class TTrackBarThumb : public TTrackBarSettings {
    KV_CLASS(TTrackBarThumb)
public:
    TTrackBarThumb();
    ~TTrackBarThumb() override;
    void Assign(const TPersistent* source) override;

    KV_TRACK_COLOR(Color)
    KV_TRACK_COLOR(ColorTo)
    KV_TRACK_COLOR(BorderColor)
    KV_TRACK_COLOR(ColorHot)
    KV_TRACK_COLOR(ColorHotTo)
    KV_TRACK_COLOR(BorderColorHot)
    KV_TRACK_COLOR(ColorDisabled)
    KV_TRACK_COLOR(ColorDisabledTo)
    KV_TRACK_COLOR(BorderColorDisabled)
    KV_TRACK_COLOR(ColorDown)
    KV_TRACK_COLOR(ColorDownTo)
    KV_TRACK_COLOR(BorderColorDown)
    KV_TRACK_COLOR(ColorMirror)
    KV_TRACK_COLOR(ColorMirrorTo)
    KV_TRACK_COLOR(ColorMirrorDisabled)
    KV_TRACK_COLOR(ColorMirrorDisabledTo)
    // These four are stored without a change event.
    TColor ColorMirrorHot() const { return FColorMirrorHot; }
    void SetColorMirrorHot(TColor v) { FColorMirrorHot = v; }
    TColor ColorMirrorHotTo() const { return FColorMirrorHotTo; }
    void SetColorMirrorHotTo(TColor v) { FColorMirrorHotTo = v; }
    TColor ColorMirrorDown() const { return FColorMirrorDown; }
    void SetColorMirrorDown(TColor v) { FColorMirrorDown = v; }
    TColor ColorMirrorDownTo() const { return FColorMirrorDownTo; }
    void SetColorMirrorDownTo(TColor v) { FColorMirrorDownTo = v; }

    // Both gradient setters fire only on a change.
    TGDIPGradient Gradient() const { return FGradient; }
    void SetGradient(TGDIPGradient v) { Update(FGradient, v); }
    TGDIPGradient GradientMirror() const { return FGradientMirror; }
    void SetGradientMirror(TGDIPGradient v) { Update(FGradientMirror, v); }
    // All four thumb pictures are watched, so a change to any of them reruns UpdateFromPicture,
    // which still reads only Picture.
    KV_TRACK_PICTURE(Picture, FIPicture, true)
    KV_TRACK_PICTURE(PictureHot, FIPictureHot, true)
    KV_TRACK_PICTURE(PictureDown, FIPictureDown, true)
    KV_TRACK_PICTURE(PictureDisabled, FIPictureDisabled, true)
    bool ShowAtMinMax() const { return FShowAtMinMax; }
    void SetShowAtMinMax(bool v) { Update(FShowAtMinMax, v); }
    // Extent across the track; ignored while Picture holds an image (the picture decides).
    int Size() const { return FSize; }
    // Dropped without an event while Picture holds an image.
    void SetSize(int v);
    // Extent along the track; likewise.
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TThumbShape Shape() const { return FShape; }
    void SetShape(TThumbShape v) { Update(FShape, v); }
    TThumbStyle Style() const { return FStyle; }
    void SetStyle(TThumbStyle v) { Update(FStyle, v); }
    TThumbPointer ThumbPointer() const { return FThumbPointer; }
    // Takes effect only with an owner that reports CanChangeThumbPointer.
    void SetThumbPointer(TThumbPointer v);
    // There is no setter; the value changes only through Assign.
    int Steps() const { return FSteps; }
    bool PictureStretched() const { return FPictureStretched; }

    // Sizes from Picture: along the track its height on a vertical fader, its width otherwise.
    void UpdateFromPicture();

private:
    // Sends every watched thumb picture change into the size recomputation.
    void PictureChanged() override { UpdateFromPicture(); }
    int FSteps = 64;
    TColor FColor = 15653832, FColorTo = 16178633, FBorderColor = 10317632;
    TColor FColorHotTo = 11332863, FColorHot = 15465983, FBorderColorHot = 10079963;
    int FWidth = 10;
    TColor FColorDisabledTo = 0, FBorderColorDown = 4548219, FBorderColorDisabled = 0, FColorDown = 7778289,
           FColorDownTo = 4296947, FColorDisabled = 0;
    // Mutable so the const getters can create the picture on first access through Made.
    mutable std::unique_ptr<TGDIPPicture> FIPicture;
    TThumbShape FShape = TThumbShape::tsPointer;
    TThumbStyle FStyle = TThumbStyle::tstOffice2007;
    mutable std::unique_ptr<TGDIPPicture> FIPictureDisabled, FIPictureDown, FIPictureHot;
    TColor FColorMirrorHot = 5888767, FColorMirror = 15586496, FColorMirrorTo = 16245200,
           FColorMirrorDisabledTo = 0, FColorMirrorDisabled = 0, FColorMirrorHotTo = 10807807,
           FColorMirrorDown = 946929, FColorMirrorDownTo = 5021693;
    TGDIPGradient FGradient = TGDIPGradient::ggVertical, FGradientMirror = TGDIPGradient::ggRadial;
    bool FPictureStretched = false;
    int FSize = 15;
    bool FShowAtMinMax = true;
    TThumbPointer FThumbPointer = TThumbPointer::tpCenter;
};

// Slider appearance: track colours, completed-part colours, pictures, size, border and offset.
class TTrackBarSlider : public TTrackBarSettings {
    KV_CLASS(TTrackBarSlider)
public:
    TTrackBarSlider();
    ~TTrackBarSlider() override;
    void Assign(const TPersistent* source) override;

    KV_TRACK_COLOR(Color)
    KV_TRACK_COLOR(ColorTo)
    KV_TRACK_COLOR(BorderColor)
    KV_TRACK_COLOR(ColorDisabled)
    KV_TRACK_COLOR(ColorDisabledTo)
    KV_TRACK_COLOR(BorderColorDisabled)
    KV_TRACK_COLOR(ColorCompleted)
    KV_TRACK_COLOR(ColorCompletedTo)
    KV_TRACK_COLOR(ColorCompletedDisabled)
    KV_TRACK_COLOR(ColorCompletedDisabledTo)
    TTrackGradientDirection Direction() const { return FDirection; }
    void SetDirection(TTrackGradientDirection v) { Update(FDirection, v); }
    bool Rounded() const { return FRounded; }
    void SetRounded(bool v) { Update(FRounded, v); }
    bool Border3D() const { return FBorder3D; }
    void SetBorder3D(bool v) { Update(FBorder3D, v); }
    // All four slider pictures are watched; any change recomputes FSize from Picture and clears
    // the border colour when Picture holds an image.
    KV_TRACK_PICTURE(Picture, FIPicture, true)
    KV_TRACK_PICTURE(PictureDisabled, FIPictureDisabled, true)
    KV_TRACK_PICTURE(PictureCompleted, FPictureCompleted, true)
    KV_TRACK_PICTURE(PictureCompletedDisabled, FPictureCompletedDisabled, true)
    bool PictureStretched() const { return FPictureStretched; }
    void SetPictureStretched(bool v) { Update(FPictureStretched, v); }
    int Size() const { return FSize; }
    // Unguarded, unlike the thumb's; a later picture change still overwrites the value.
    void SetSize(int v) { Update(FSize, v); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { Update(FVisible, v); }
    int Offset() const { return FOffset; }
    void SetOffset(int v) { Update(FOffset, v); }
    // There is no setter; the value changes only through Assign.
    int Steps() const { return FSteps; }

    void UpdateFromPicture();

private:
    // Sends every watched slider picture change into the size recomputation.
    void PictureChanged() override { UpdateFromPicture(); }
    int FSteps = 20;
    TColor FColor = 0xFFFFFF, FColorTo = 0;
    TTrackGradientDirection FDirection = TTrackGradientDirection::gdHorizontal;
    TColor FBorderColor = 12752500;
    bool FRounded = false, FBorder3D = true;
    mutable std::unique_ptr<TGDIPPicture> FIPicture;
    TColor FColorDisabledTo = 0, FBorderColorDisabled = 0, FColorDisabled = 0;
    mutable std::unique_ptr<TGDIPPicture> FIPictureDisabled;
    int FSize = 2;
    bool FVisible = true, FPictureStretched = false;
    // The completed-part colours all start as clNone.
    TColor FColorCompletedDisabledTo = clNone, FColorCompletedTo = clNone, FColorCompleted = clNone,
           FColorCompletedDisabled = clNone;
    mutable std::unique_ptr<TGDIPPicture> FPictureCompletedDisabled, FPictureCompleted;
    int FOffset = 10;
};

// Tick mark appearance; it keeps the base PictureChanged, so its picture changes only fire
// OnChange.
class TTrackBarTick : public TTrackBarSettings {
    KV_CLASS(TTrackBarTick)
public:
    TTrackBarTick();
    ~TTrackBarTick() override;
    void Assign(const TPersistent* source) override;

    KV_TRACK_COLOR(Color)
    KV_TRACK_COLOR(ColorDisabled)
    KV_TRACK_PICTURE(Picture, FIPicture, true)
    KV_TRACK_PICTURE(PictureDisabled, FIPictureDisabled, true)
    TTickMark Position() const { return FPosition; }
    void SetPosition(TTickMark v) { Update(FPosition, v); }
    TTickStyle Style() const { return FStyle; }
    void SetStyle(TTickStyle v) { Update(FStyle, v); }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool v) { Update(FShowText, v); }
    // Returns the tick's own font; callers may change it in place and the change reaches OnChange
    // through the hook set by NewFont.
    TFont* Font() const { return FFont.get(); }
    // Copies into the existing font instead of replacing it, which keeps that hook attached.
    void SetFont(const TFont* f) { FFont->Assign(f); }
    bool Line3D() const { return FLine3D; }
    void SetLine3D(bool v) { Update(FLine3D, v); }
    bool ShowImageAtThumbOnly() const { return FShowImageAtThumbOnly; }
    void SetShowImageAtThumbOnly(bool v) { Update(FShowImageAtThumbOnly, v); }
    int ShowImageAtSteps() const { return FShowImageAtSteps; }
    void SetShowImageAtSteps(int v) { Update(FShowImageAtSteps, v); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int v) { Update(FSpacing, v); }
    int Size() const { return FSize; }
    void SetSize(int v) { Update(FSize, v); }
    bool RotateFontVert() const { return FRotateFontVert; }
    void SetRotateFontVert(bool v) { Update(FRotateFontVert, v); }

private:
    TColor FColor = 0;
    mutable std::unique_ptr<TGDIPPicture> FIPicture;
    TColor FColorDisabled = 0;
    mutable std::unique_ptr<TGDIPPicture> FIPictureDisabled;
    TTickMark FPosition = TTickMark::tmBottomRight;
    TTickStyle FStyle = TTickStyle::tsAuto;
    bool FShowText = false;
    // Created in the constructor and never reset afterwards.
    std::unique_ptr<TFont> FFont;
    bool FLine3D = false, FShowImageAtThumbOnly = false;
    int FShowImageAtSteps = 1, FSpacing = 8, FSize = 4;
    bool FRotateFontVert = true;
};

// Min and max button appearance and repeat behaviour; its size can come from the normal button
// pictures.
class TTrackBarButtons : public TTrackBarSettings {
    KV_CLASS(TTrackBarButtons)
public:
    TTrackBarButtons();
    ~TTrackBarButtons() override;
    void Assign(const TPersistent* source) override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { Update(FVisible, v); }
    KV_TRACK_COLOR(ColorHot)
    KV_TRACK_COLOR(Color)
    KV_TRACK_COLOR(ColorTo)
    KV_TRACK_COLOR(ColorHotTo)
    KV_TRACK_COLOR(ColorDownTo)
    KV_TRACK_COLOR(ColorDown)
    KV_TRACK_COLOR(BorderColorDown)
    KV_TRACK_COLOR(BorderColorHot)
    KV_TRACK_COLOR(BorderColor)
    // The mirror colours are stored without a change event.
    TColor ColorMirror() const { return FColorMirror; }
    void SetColorMirror(TColor v) { FColorMirror = v; }
    TColor ColorMirrorTo() const { return FColorMirrorTo; }
    void SetColorMirrorTo(TColor v) { FColorMirrorTo = v; }
    TColor ColorMirrorHot() const { return FColorMirrorHot; }
    void SetColorMirrorHot(TColor v) { FColorMirrorHot = v; }
    TColor ColorMirrorHotTo() const { return FColorMirrorHotTo; }
    void SetColorMirrorHotTo(TColor v) { FColorMirrorHotTo = v; }
    TColor ColorMirrorDown() const { return FColorMirrorDown; }
    void SetColorMirrorDown(TColor v) { FColorMirrorDown = v; }
    TColor ColorMirrorDownTo() const { return FColorMirrorDownTo; }
    void SetColorMirrorDownTo(TColor v) { FColorMirrorDownTo = v; }
    // Only the two normal pictures decide the size; the hot and down ones tell nobody.
    KV_TRACK_PICTURE(MinPicture, FIMinPicture, true)
    KV_TRACK_PICTURE(MinPictureHot, FIMinPictureHot, false)
    KV_TRACK_PICTURE(MinPictureDown, FIMinPictureDown, false)
    KV_TRACK_PICTURE(MaxPicture, FIMaxPicture, true)
    KV_TRACK_PICTURE(MaxPictureHot, FIMaxPictureHot, false)
    KV_TRACK_PICTURE(MaxPictureDown, FIMaxPictureDown, false)
    TTrackButtonShape Shape() const { return FShape; }
    void SetShape(TTrackButtonShape v) { Update(FShape, v); }
    TGDIPGradient Gradient() const { return FGradient; }
    void SetGradient(TGDIPGradient v) { Update(FGradient, v); }
    TGDIPGradient GradientMirror() const { return FGradientMirror; }
    void SetGradientMirror(TGDIPGradient v) { Update(FGradientMirror, v); }
    int CornerRadius() const { return FCornerRadius; }
    void SetCornerRadius(int v) { Update(FCornerRadius, v); }
    // Stored without a change event: they change no drawing.
    bool RepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool v) { FRepeatClick = v; }
    int InitRepeatPause() const { return FInitRepeatPause; }
    void SetInitRepeatPause(int v) { FInitRepeatPause = v; }
    int RepeatPause() const { return FRepeatPause; }
    void SetRepeatPause(int v) { FRepeatPause = v; }
    int Step() const { return FStep; }
    void SetStep(int v) { FStep = v; }
    // Taken only while both button pictures are empty (the pictures decide otherwise).
    int Size() const { return FSize; }
    // Dropped without an event while either normal picture holds an image.
    void SetSize(int v);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int v) { Update(FSpacing, v); }
    bool RotateText() const { return FRotateText; }
    void SetRotateText(bool v) { Update(FRotateText, v); }

    void UpdateFromPicture();

private:
    // Reached only from the two watched normal pictures.
    void PictureChanged() override { UpdateFromPicture(); }
    bool FVisible = false;
    TColor FColorHot = 15465983, FColor = 15653832, FColorTo = 16178633, FColorHotTo = 11332863,
           FColorDownTo = 4296947, FColorDown = 7778289, FBorderColorDown = 4548219,
           FBorderColorHot = 10079963, FBorderColor = 9262895;
    // Mutable so the const getters can create pictures on first access; the hot and down slots are
    // always made unwatched.
    mutable std::unique_ptr<TGDIPPicture> FIMaxPictureHot, FIMaxPictureDown, FIMinPicture, FIMaxPicture,
        FIMinPictureHot, FIMinPictureDown;
    TTrackButtonShape FShape = TTrackButtonShape::bsRound;
    TColor FColorMirror = 15586496, FColorMirrorTo = 16245200, FColorMirrorHot = 5888767,
           FColorMirrorDownTo = 5021693, FColorMirrorHotTo = 10807807, FColorMirrorDown = 946929;
    TGDIPGradient FGradientMirror = TGDIPGradient::ggVertical, FGradient = TGDIPGradient::ggVertical;
    int FCornerRadius = 0;
    bool FRepeatClick = true;
    int FInitRepeatPause = 400, FRepeatPause = 100, FSize = 20;
    int FSpacing = 2, FStep = 1;
    bool FRotateText = true;
};

// Track label settings; it has no pictures, so only its own setters and its font raise changes.
class TTrackBarLabel : public TTrackBarSettings {
    KV_CLASS(TTrackBarLabel)
public:
    TTrackBarLabel();
    ~TTrackBarLabel() override;
    void Assign(const TPersistent* source) override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { Update(FVisible, v); }
    const std::string& Format() const { return FFormat; }
    // Compares the strings by content, so assigning the same text fires nothing.
    void SetFormat(const std::string& v) { Update(FFormat, v); }
    TFont* Font() const { return FFont.get(); }
    // Copies into the existing font, which keeps the change hook set in the constructor.
    void SetFont(const TFont* f) { FFont->Assign(f); }
    TLabelPosition Position() const { return FPosition; }
    void SetPosition(TLabelPosition v) { Update(FPosition, v); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int v) { Update(FSpacing, v); }

private:
    bool FVisible = false;
    std::string FFormat = "Pos: %d";
    std::unique_ptr<TFont> FFont;
    TLabelPosition FPosition = TLabelPosition::lpTopCenter;
    int FSpacing = 4;
};

#undef KV_TRACK_COLOR
#undef KV_TRACK_PICTURE

} // namespace kv
