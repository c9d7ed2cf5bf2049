/*
 * Implements a push button family. TPkCustomButton holds the hover, focus, hot-track and
 * text-effect settings and draws the caption with raised, recessed or shadow text. TPkButton adds
 * default and cancel keys, grouped toggling and its own painting. Mouse and key handlers set
 * FShowDownVersion together with FDragging or FKeyToggle, call StateChanged to repaint, and end in
 * PerformClick on a release inside the button or on a space key-up. SetDefault and each focus
 * change walk every TPkButton under the parent form and call FocusChanged, which sets FActive;
 * DialogKey reads FActive for Enter and Paint reads it for the frame ring.
 */
#include "panels/PkButton.h"

#include "panels/PkControlHelpers.h"
#include "platform/gui/GdiOps.h"
#include "platform/gui/PropGroups.h"
#include "platform/gui/StdCtrls.h"

#include <QObject>
#include <QWidget>

namespace kv {

// Names for the TPkHotTrackColorType values, such as htctActual, which the registration below uses
// as the HotTrackColorType default.
std::vector<std::string> EnumIdents(TPkHotTrackColorType) {
    return {"htctComplement", "htctActual"};
}

// ---------------------------------------------------------------------------------------------------
// TPkCustomButton

KV_REGISTER_CLASS(TPkCustomButton, TCustomControl, b) {}

TPkCustomButton::TPkCustomButton(TComponent* owner)
    : TCustomControl(owner), FAboutInfo(std::make_unique<TPkAboutInfo>()) {
    // The button raises its own clicks from its release: one for each press, the quick second press of
    // a double click included.
    FClickOnMouseUp = false;
    // Starting size at the origin. TPkButton's constructor then resizes to 75 by 25, which matches
    // its registered Width and Height defaults.
    SetBounds(0, 0, 115, 17);
    SetTabStop(true);
    // The watcher's callbacks capture this. The raw pointer belongs to the button and is deleted
    // in the destructor.
    FHoverWatcher = WatchMouseHover(
        this, [this] { MouseEnter(); }, [this] { MouseLeave(); });
}

TPkCustomButton::~TPkCustomButton() {
    delete FHoverWatcher;
}

// Base hooks that do nothing here. TPkButton overrides both, to fill the parent's pixels and to
// invalidate on a state change.
void TPkCustomButton::PaintParentBackground(TCanvas&) {}
void TPkCustomButton::StateChanged() {}
// Repaints at once rather than queuing an Invalidate. DoEnter and DoExit use it so the focus look
// shows without delay.
void TPkCustomButton::RepaintButton() {
    Repaint();
}
TRect TPkCustomButton::GetButtonRect() const {
    return ClientRect();
}
// Themed painting needs both the ThemeAware setting and themes enabled on the platform.
bool TPkCustomButton::UsingThemes() const {
    return FThemeAware && ThemesEnabled();
}

void TPkCustomButton::SetHotTrackColor(TColor v) {
    if (v == FHotTrackColor)
        return;
    FHotTrackColor = v;
    Invalidate();
}

void TPkCustomButton::SetHotTrackColorType(TPkHotTrackColorType v) {
    if (v == FHotTrackColorType)
        return;
    FHotTrackColorType = v;
    Invalidate();
}

namespace {
// Shared setter body: assigns and invalidates only when the value differs, so setting an equal
// value causes no repaint. T must support ==.
template <class T> void Store(TControl& c, T& field, T v) {
    if (field == v)
        return;
    field = v;
    c.Invalidate();
}
} // namespace

void TPkCustomButton::SetAlignmentVertical(TAlignmentVertical v) {
    Store(*this, FAlignmentVertical, v);
}
void TPkCustomButton::SetHotTrack(bool v) {
    Store(*this, FHotTrack, v);
}
void TPkCustomButton::SetHighlightColor(TColor v) {
    Store(*this, FHighlightColor, v);
}
void TPkCustomButton::SetLightTextStyle(bool v) {
    Store(*this, FLightTextStyle, v);
}
void TPkCustomButton::SetTextStyle(TTextStyle v) {
    Store(*this, FTextStyle, v);
}
void TPkCustomButton::SetTextHighlightColor(TColor v) {
    Store(*this, FTextHighlightColor, v);
}
void TPkCustomButton::SetTextShadowColor(TColor v) {
    Store(*this, FTextShadowColor, v);
}
void TPkCustomButton::SetTextShadowDepth(int v) {
    Store(*this, FTextShadowDepth, v);
}
// Unlike the Store setters, this one repaints immediately.
void TPkCustomButton::SetThemeAware(bool v) {
    if (v == FThemeAware)
        return;
    FThemeAware = v;
    Repaint();
}
// Forwards unchanged; TPkButton::SetHotTrack calls it to tie transparency to hot-tracking.
void TPkCustomButton::SetTransparent(bool v) {
    TCustomControl::SetTransparent(v);
}

// The flag is set before the handler runs, so OnMouseEnter already sees the pointer as over the
// button. A repaint is needed only when hot-track or themed painting shows hover.
void TPkCustomButton::MouseEnter() {
    FMouseOverButton = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
    if (FHotTrack || UsingThemes())
        Invalidate();
}

void TPkCustomButton::MouseLeave() {
    FMouseOverButton = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
    if (FHotTrack || UsingThemes())
        Invalidate();
}

void TPkCustomButton::SetEnabled(bool v) {
    // A button being disabled gives up the focus.
    if (!v && Enabled() && Widget() && Widget()->hasFocus())
        Widget()->clearFocus();
    // The base applies the new state first; the invalidate then shows the disabled caption colour
    // or the enabled look.
    TCustomControl::SetEnabled(v);
    Invalidate();
}

void TPkCustomButton::TextChanged() {
    TCustomControl::TextChanged();
    Repaint();
}

// The base handler runs before FHasFocus is set; the repaint then draws with the focus flag
// already true.
void TPkCustomButton::DoEnter() {
    TCustomControl::DoEnter();
    FHasFocus = true;
    RepaintButton();
}

void TPkCustomButton::DoExit() {
    TCustomControl::DoExit();
    FHasFocus = false;
    RepaintButton();
}

// Measures the wrapped caption height inside r, places a box of that height according to
// AlignmentVertical, then draws the effect layers and the caption over them. With r.Top 5,
// r.Bottom 30 and height 13, avCenter gives Top (5+30-13)/2 = 11 and Bottom 24, while avBottom
// gives Top 30-13-1 = 16 and Bottom 29.
void TPkCustomButton::DrawCaption(TCanvas& canvas, TRect r, unsigned flags) {
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    canvas.Font()->Assign(Font());
    TRect calc = r;
    // Measures on a copy so DT_CALCRECT cannot shrink r. Only the returned height is used, always
    // measured with wrapping and centring whatever flags the caller passes.
    int height = DrawTextIn(canvas, Caption(), calc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_CENTER);
    switch (FAlignmentVertical) {
    case TAlignmentVertical::avTop:
        r.Bottom = r.Top + height;
        break;
    case TAlignmentVertical::avCenter:
        r.Top = (r.Top + r.Bottom - height) / 2;
        r.Bottom = r.Top + height;
        break;
    case TAlignmentVertical::avBottom:
        r.Top = r.Bottom - height - 1;
        r.Bottom = r.Top + height;
        break;
    }
    // Draws the caption moved by dx, dy in the given colour, through the caller's alignment flags.
    auto text = [&](int dx, int dy, TColor colour) {
        TRect t{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
        canvas.Font()->SetColor(colour);
        DrawTextIn(canvas, Caption(), t, flags);
    };
    TColor fontColour = Font()->Color();
    // Effect layers go down first and the caption in the font colour goes on top. With
    // LightTextStyle the shadow layer of raised or recessed text is skipped, leaving only the
    // highlight layer.
    if (Enabled()) {
        int dx = 0;
        switch (FTextStyle) {
        case TTextStyle::tsRaised:
            if (!FLightTextStyle)
                text(1, 1, FTextShadowColor);
            text(-1, -1, FTextHighlightColor);
            break;
        case TTextStyle::tsRecessed:
            text(1, 1, FTextHighlightColor);
            if (!FLightTextStyle)
                text(-1, -1, FTextShadowColor);
            break;
        case TTextStyle::tsShadow:
            // Right-aligned text cannot move right, so the shadow stays at dx 0 and the face moves
            // left. With depth 2, left-aligned text gets its shadow at (2,2) and face at (0,0);
            // right-aligned text gets its shadow at (0,2) and face at (-2,0).
            if (flags & DT_RIGHT) {
                text(0, FTextShadowDepth, FTextShadowColor);
                dx = -FTextShadowDepth;
            } else {
                text(FTextShadowDepth, FTextShadowDepth, FTextShadowColor);
            }
            break;
        case TTextStyle::tsNormal:
            break;
        }
        text(dx, 0, fontColour);
    } else {
        // A disabled caption is one grey layer. cl3DDkShadow replaces clGrayText when the
        // background looks like clGrayText, so the text stays visible.
        text(0, 0, ColorsLookAlike(Color(), clGrayText) ? cl3DDkShadow : clGrayText);
    }
    // Puts back the font colour and solid brush that the caller's later painting expects.
    canvas.Font()->SetColor(fontColour);
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
}

// ---------------------------------------------------------------------------------------------------
// TPkButton

KV_REGISTER_CLASS(TPkButton, TPkCustomButton, b) {
    using C = TPkButton;
    // The setter ignores its argument, so About can be read but not changed through the property.
    b.Prop("About", &C::About, [](C&, TPkAboutInfo*) {});
    b.Prop("Alignment", &C::Alignment, &C::SetAlignment).Default(TAlignment::taCenter);
    b.Prop("AllowAllUp", &C::AllowAllUp, &C::SetAllowAllUp).Default(false);
    b.Prop("Cancel", &C::Cancel, &C::SetCancel).Default(false);
    b.Prop("Default", &C::Default, &C::SetDefault).Default(false);
    b.Prop("GroupIndex", &C::GroupIndex, &C::SetGroupIndex).Default(0);
    b.Prop("Down", &C::Down, &C::SetDown).Default(false);
    b.Prop("FrameColor", &C::FrameColor, &C::SetFrameColor)
        .Default(cl3DDkShadow)
        .Idents(ColorIdents(), "TColor");
    b.Prop("ModalResult", &C::ModalResult, &C::SetModalResult).Default(0);
    b.Prop("ShowDownPattern", &C::ShowDownPattern, &C::SetShowDownPattern).Default(true);
    b.Prop("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect).Default(true);
    b.Prop("AlignmentVertical", &C::AlignmentVertical, &C::SetAlignmentVertical)
        .Default(TAlignmentVertical::avCenter);
    b.Prop("HighlightColor", &C::HighlightColor, &C::SetHighlightColor)
        .Default(clHighlight)
        .Idents(ColorIdents(), "TColor");
    b.Prop("HotTrack", &C::HotTrack, &C::SetHotTrack).Default(false);
    b.Prop("HotTrackColor", &C::HotTrackColor, &C::SetHotTrackColor)
        .Default(0x149BF0)
        .Idents(ColorIdents(), "TColor");
    b.Prop("HotTrackColorType", &C::HotTrackColorType, &C::SetHotTrackColorType)
        .Default(TPkHotTrackColorType::htctActual);
    b.Prop("LightTextStyle", &C::LightTextStyle, &C::SetLightTextStyle).Default(false);
    b.Prop("TextHighlightColor", &C::TextHighlightColor, &C::SetTextHighlightColor)
        .Default(clBtnHighlight)
        .Idents(ColorIdents(), "TColor");
    b.Prop("TextShadowColor", &C::TextShadowColor, &C::SetTextShadowColor)
        .Default(clBtnShadow)
        .Idents(ColorIdents(), "TColor");
    b.Prop("TextShadowDepth", &C::TextShadowDepth, &C::SetTextShadowDepth).Default(2);
    b.Prop("TextStyle", &C::TextStyle, &C::SetTextStyle).Default(TTextStyle::tsNormal);
    b.Prop("ThemeAware", &C::ThemeAware, &C::SetThemeAware).Default(true);
    ColorProp(b, clBtnFace);
    b.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
    b.Prop("Height", &TControl::Height, &TControl::SetHeight).Default(25);
    b.Prop("Width", &TControl::Width, &TControl::SetWidth).Default(75);
    TabProps(b, true);
    FontProps(b);
    b.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
    PopupProp(b);
    // FrameFlat can still be read from stored data but is never written back.
    b.Prop("FrameFlat", &C::FrameFlat, &C::SetFrameFlat).Stored([](const C&) { return false; });
    b.Event("OnMouseEnter", &C::OnMouseEnter);
    b.Event("OnMouseLeave", &C::OnMouseLeave);
}

namespace {

// Every push button in the control tree under `root`, whoever owns it: the form's own and those that
// a control makes for itself (a band table's Bypass buttons) alike.
template <class F> void ForEachPushButton(const TWinControl& root, const F& f) {
    for (int i = 0; i < root.ControlCount(); ++i) {
        TControl* c = root.Controls(i);
        // Each control is tested both ways: a push button is passed to f first, and then its own
        // children are searched depth-first.
        if (auto* b = dynamic_cast<TPkButton*>(c))
            f(*b);
        if (auto* w = dynamic_cast<TWinControl*>(c))
            ForEachPushButton(*w, f);
    }
}

} // namespace

TPkButton::TPkButton(TComponent* owner) : TPkCustomButton(owner) {
    // Keeps the position set by the base constructor and replaces its 115 by 17 size.
    SetBounds(Left(), Top(), 75, 25);
    SetColor(clBtnFace);
}

void TPkButton::Loaded() {
    TPkCustomButton::Loaded();
    // Right after streaming no focus is known, so the default setting alone decides whether this
    // button acts as default.
    FActive = FDefault;
}

// Mouse and key handlers call this after changing FShowDownVersion or FDown, so the new face gets
// painted.
void TPkButton::StateChanged() {
    Invalidate();
}

void TPkButton::SetAlignment(TAlignment v) {
    if (v == FAlignment)
        return;
    FAlignment = v;
    Invalidate();
}

void TPkButton::SetDefault(bool v) {
    FDefault = v;
    // Every button of the form works out again whether it acts as the default now.
    TCustomForm* form = ParentForm();
    // With no form there are no other buttons to weigh, so the setting applies directly.
    if (!form) {
        FActive = v;
        return;
    }
    TWinControl* focused = nullptr;
    // Finds the push button holding focus; this stays nullptr when focus is elsewhere.
    // FocusChanged then lets every button fall back to its own Default.
    ForEachPushButton(*form, [&](TPkButton& b) {
        if (b.HasFocus())
            focused = &b;
    });
    NotifyFormFocus(focused);
}

void TPkButton::NotifyFormFocus(TWinControl* focused) {
    TCustomForm* form = ParentForm();
    if (!form) {
        FocusChanged(focused);
        return;
    }
    // Every push button under the form recomputes FActive, not just this one, so the default look
    // moves between buttons.
    ForEachPushButton(*form, [focused](TPkButton& b) { b.FocusChanged(focused); });
}

void TPkButton::FocusChanged(TWinControl* focused) {
    if (IsDestroying())
        return;
    // When a TPkButton or TButton has focus, only that button is active. Otherwise each button
    // falls back to its Default. For example, with Default on OK and focus on Cancel, Cancel is
    // active and OK is not; with focus in an edit, OK is active again.
    bool active =
        (dynamic_cast<TPkButton*>(focused) || dynamic_cast<TButton*>(focused)) ? focused == this : FDefault;
    if (active != FActive) {
        FActive = active;
        Invalidate();
    }
}

void TPkButton::SetAllowAllUp(bool v) {
    if (v == FAllowAllUp)
        return;
    FAllowAllUp = v;
    // Changing the group rules lets the siblings sharing the group index re-evaluate.
    NotifyGroup();
}

void TPkButton::SetGroupIndex(int v) {
    if (v == FGroupIndex)
        return;
    FGroupIndex = v;
    NotifyGroup();
}

void TPkButton::SetDown(bool v) {
    // A button outside any group never stays down.
    if (FGroupIndex == 0)
        v = false;
    if (v == FDown)
        return;
    // In a group without AllowAllUp, a down button ignores SetDown(false). With GroupIndex 1 and
    // Down true, SetDown(false) returns and the button stays down.
    if (FDown && !FAllowAllUp && FGroupIndex != 0)
        return;
    FDown = v;
    FState = v ? TButtonState::bsExclusive : TButtonState::bsUp;
    Invalidate();
    // Only going down tells the siblings; going up leaves them as they are.
    if (v)
        NotifyGroup();
}

void TPkButton::SetFrameColor(TColor v) {
    if (v == FFrameColor)
        return;
    FFrameColor = v;
    Invalidate();
}

void TPkButton::SetShowDownPattern(bool v) {
    if (v == FShowDownPattern)
        return;
    FShowDownPattern = v;
    Invalidate();
}

void TPkButton::SetShowFocusRect(bool v) {
    if (v == FShowFocusRect)
        return;
    FShowFocusRect = v;
    Invalidate();
}

void TPkButton::NotifyGroup() {
    TWinControl* parent = Parent();
    // Group membership is the same parent plus the same non-zero index. Group 0 and parentless
    // buttons notify no one.
    if (FGroupIndex == 0 || !parent)
        return;
    PkNotifySiblings<TPkButton>(parent,
                                [this](TPkButton& b) { return b.PushButtonPressed(FGroupIndex, this); });
}

int TPkButton::PushButtonPressed(int groupIndex, TPkButton* sender) {
    return PkSiblingPressed(*this, groupIndex, sender);
}

void TPkButton::SetHotTrack(bool v) {
    TPkCustomButton::SetHotTrack(v);
    // A hot-tracked button is transparent so that PaintParentBackground can show the parent
    // through its rounded corners.
    SetTransparent(HotTrack());
    Invalidate();
}

void TPkButton::Click() {
    // The form's modal result is set, 0 included, before the base Click runs.
    if (TCustomForm* form = ParentForm())
        form->SetModalResult(FModalResult);
    TPkCustomButton::Click();
}

void TPkButton::PerformClick() {
    // A grouped button toggles; an ungrouped one only repaints.
    if (FGroupIndex != 0)
        SetDown(!FDown);
    else
        StateChanged();
    // FClicking stays true for the whole Click so Paint draws the frame ring meanwhile. The catch
    // resets it before passing the exception on.
    FClicking = true;
    try {
        Click();
    } catch (...) {
        FClicking = false;
        throw;
    }
    FClicking = false;
}

bool TPkButton::DialogKey(std::uint16_t key, TShiftState shift) {
    // Any of Shift, Alt or Ctrl disables the dialog keys, as does a button that cannot take focus.
    bool shifted = shift.Contains(TShiftItem::ssShift) || shift.Contains(TShiftItem::ssAlt) ||
                   shift.Contains(TShiftItem::ssCtrl);
    if (shifted || !CanFocus())
        return false;
    // Enter clicks only the active button (the default, or the focused push button) and Escape
    // only a Cancel button. A match consumes the key.
    if ((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) {
        Click();
        return true;
    }
    return false;
}

bool TPkButton::DialogChar(char key) {
    if (MatchesAccelerator(Caption(), key) && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

void TPkButton::DoEnter() {
    TPkCustomButton::DoEnter();
    // This button becomes the focused one for every push button on the form, so the default's look
    // moves to it.
    NotifyFormFocus(this);
}

void TPkButton::DoExit() {
    TPkCustomButton::DoExit();
    // Drops any space press and pressed look, so a space released after focus has left does not
    // click.
    FKeyToggle = false;
    FShowDownVersion = false;
    if (!IsDestroying()) {
        StateChanged();
        // nullptr makes every push button fall back to its Default, unless the button is being
        // destroyed.
        NotifyFormFocus(nullptr);
    }
}

void TPkButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TPkCustomButton::MouseDown(button, shift, x, y);
    // Only an enabled left press starts a drag.
    if (button != TMouseButton::mbLeft || !Enabled())
        return;
    if (!Focused() && Showing() && CanFocus())
        SetFocus();
    // The pressed look and drag tracking start only for a button that can take focus.
    if (CanFocus()) {
        FShowDownVersion = true;
        StateChanged();
        FDragging = true;
    }
}

void TPkButton::MouseMove(TShiftState shift, int x, int y) {
    TPkCustomButton::MouseMove(shift, x, y);
    if (!FDragging)
        return;
    // The pressed look follows the pointer: with ClientWidth 75, x = 74 is inside and x = 75 is
    // outside. StateChanged runs only when that changes.
    bool inside = x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
    if (inside != FShowDownVersion) {
        FShowDownVersion = inside;
        StateChanged();
    }
}

void TPkButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TPkCustomButton::MouseUp(button, shift, x, y);
    // No click without a left press that started a drag here.
    if (!FDragging)
        return;
    FDragging = false;
    FShowDownVersion = false;
    // A release outside the client area ends the drag without clicking.
    if (x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight())
        PerformClick();
    StateChanged();
}

bool TPkButton::KeyDown(std::uint16_t& key, TShiftState shift) {
    // Space starts a key press: FKeyToggle marks it and the pressed look shows until KeyUp. The
    // base still sees the key, and the key is reported as consumed.
    if (key == VK_SPACE && !shift.Contains(TShiftItem::ssAlt)) {
        FKeyToggle = true;
        FShowDownVersion = true;
        StateChanged();
        TPkCustomButton::KeyDown(key, shift);
        return true;
    }
    if (TPkCustomButton::KeyDown(key, shift))
        return true;
    // Enter and Escape that the base left alone go to the dialog-key check.
    if ((key == VK_RETURN || key == VK_ESCAPE) && DialogKey(key, shift))
        return true;
    return false;
}

bool TPkButton::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (key == VK_SPACE) {
        FShowDownVersion = false;
        // Clicks only when FKeyToggle was set by a space-down on this button.
        if (FKeyToggle)
            PerformClick();
        StateChanged();
        TPkCustomButton::KeyUp(key, shift);
        return true;
    }
    return TPkCustomButton::KeyUp(key, shift);
}

bool TPkButton::FaceDown() const {
    // bsExclusive comes from SetDown and FShowDownVersion from a press in progress; either one
    // shows the face down.
    return FState == TButtonState::bsDown || FState == TButtonState::bsExclusive || FShowDownVersion;
}

TRect TPkButton::GetCaptionRect() const {
    TRect r = ClientRect();
    r = {r.Left + 5, r.Top + 5, r.Right - 5, r.Bottom - 5};
    // An ungrouped button looks down only while pressed; a grouped one also while latched.
    bool down = FGroupIndex != 0 ? FaceDown() : FShowDownVersion;
    // The classic face moves its caption one pixel down-right when pressed. A 75 by 25 client
    // gives caption rect 5,5,70,20, pressed 6,6,71,21.
    if (!FHotTrack && !UsingThemes() && down)
        r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    return r;
}

void TPkButton::DrawButtonCaption(TCanvas& canvas) {
    // Horizontal alignment becomes DrawText flags here; DrawCaption handles the vertical
    // placement.
    unsigned flags = DT_WORDBREAK | DT_EXPANDTABS;
    switch (FAlignment) {
    case TAlignment::taLeftJustify:
        flags |= DT_LEFT;
        break;
    case TAlignment::taRightJustify:
        flags |= DT_RIGHT;
        break;
    case TAlignment::taCenter:
        flags |= DT_CENTER;
        break;
    }
    DrawCaption(canvas, GetCaptionRect(), flags);
}

std::unique_ptr<TBitmap> TPkButton::BuildDownPattern() const {
    auto p = std::make_unique<TBitmap>(8, 8);
    // An 8 by 8 checkerboard: pixels with equal x and y parity get the dot colour, the rest the
    // button colour. The dot is clGray on a clSilver button and clSilver otherwise. The caller
    // owns the bitmap.
    TColor dot = Color() == clSilver ? clGray : clSilver;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p->Canvas()->SetPixel(x, y, (x % 2) == (y % 2) ? dot : Color());
    return p;
}

void TPkButton::PaintParentBackground(TCanvas& canvas) {
    if (!Transparent() || !canvas.Target())
        return;
    QImage under = ParentBackground(this);
    if (under.isNull())
        return;
    // Only the four rounded corners and the one-pixel rim show the parent.
    TRect c = ClientRect();
    // The union of three overlapping rects forms the rounded shape. Enabled (k = 1) on 0,0,75,25
    // gives r1 1,1,74,24, r2 0,2,75,23 and r3 2,0,73,25, so three pixels per corner fall outside.
    // Disabled (k = 2) also leaves the outer row and column outside.
    int k = Enabled() ? 1 : 2;
    TRect r1{c.Left + k, c.Top + k, c.Right - k, c.Bottom - k};
    TRect r2{r1.Left - 1, r1.Top + 1, r1.Right + 1, r1.Bottom - 1};
    TRect r3{r2.Left + 2, r2.Top - 2, r2.Right - 2, r2.Bottom + 2};
    auto in = [](const TRect& r, int x, int y) {
        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    };
    QImage& target = *canvas.Target();
    for (int y = std::max(0, c.Top); y < std::min(c.Bottom, target.height()); ++y)
        for (int x = std::max(0, c.Left); x < std::min(c.Right, target.width()); ++x)
            if (!in(r1, x, y) && !in(r2, x, y) && !in(r3, x, y))
                target.setPixel(x, y, under.pixel(x, y) | 0xFF000000u);
}

void TPkButton::Paint(TCanvas& canvas) {
    TRect client = ClientRect();
    bool down = FaceDown();
    bool hot = FHotTrack && !UsingThemes();
    // Hot-track and themed faces leave a one-pixel narrower border, so the focus rect sits 3 px in
    // instead of 4.
    int inset = (FHotTrack || UsingThemes()) ? 3 : 4;
    TRect focusRect{client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset};
    if (FGroupIndex != 0 && down)
        focusRect = {focusRect.Left + 1, focusRect.Top + 1, focusRect.Right + 1, focusRect.Bottom + 1};
    TRect b = client;
    if (Transparent())
        PaintParentBackground(canvas);
    // No highlight rim for a grouped button, a button neither active nor focused, or one being
    // pressed.
    bool plainFace = FGroupIndex != 0 || !(FActive || HasFocus()) || FShowDownVersion;

    if (hot) {
        TColor parentColour = Parent() ? Parent()->Color() : clBtnFace;
        TColor dark = parentColour, light = parentColour;
        // Enabled hot-track edges shade the parent colour darker top-left and lighter bottom-right
        // with single corner pixels; disabled edges are flat in the parent colour.
        if (Enabled()) {
            dark = DimColor(parentColour, 20);
            light = BrightenColor(parentColour, 20);
        }
        auto line = [&](TColor c, int x0, int y0, int x1, int y1) {
            canvas.Pen()->SetColor(c);
            canvas.MoveTo(x0, y0);
            canvas.LineTo(x1, y1);
        };
        line(dark, b.Left, b.Top + 2, b.Left, b.Bottom - 2);
        line(dark, b.Left + 2, b.Top, b.Right - 2, b.Top);
        line(light, b.Right - 1, b.Top + 2, b.Right - 1, b.Bottom - 2);
        line(light, b.Left + 2, b.Bottom - 1, b.Right - 2, b.Bottom - 1);
        canvas.SetPixel(b.Left + 1, b.Top + 1, dark);
        canvas.SetPixel(b.Right - 2, b.Top + 1, dark);
        canvas.SetPixel(b.Left + 1, b.Bottom - 2, dark);
        canvas.SetPixel(b.Right - 2, b.Bottom - 2, light);
        b = {b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1};
        TColor frame = FFrameColor;
        // A disabled frame is derived from the button colour, from clBtnShadow on the standard
        // face colour.
        if (!Enabled())
            frame = Color() == clBtnFace ? BrightenColor(clBtnShadow, 30) : DimColor(Color(), 80);
        line(frame, b.Left, b.Top + 1, b.Left, b.Bottom - 1);
        line(frame, b.Left + 1, b.Top, b.Right - 1, b.Top);
        line(frame, b.Right - 1, b.Top + 1, b.Right - 1, b.Bottom - 1);
        line(frame, b.Left + 1, b.Bottom - 1, b.Right - 1, b.Bottom - 1);
        b = {b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1};
        // Two shaded lines along the bottom, then a gradient over the rest on full-colour
        // displays, or a flat fill otherwise.
        auto face = [&] {
            TRect f = b;
            line(DimColor(Color(), 20), f.Left, f.Bottom - 2, f.Right, f.Bottom - 2);
            line(DimColor(Color(), 30), f.Left, f.Bottom - 1, f.Right, f.Bottom - 1);
            f.Bottom -= 2;
            if (FullColorDisplay) {
                FillGradient(canvas, f, TGradientDirection::gdHorizontalEnd, 1, BrightenColor(Color(), 30),
                             DimColor(Color(), 10));
            } else {
                canvas.Brush()->SetColor(Color());
                canvas.FillRect(f);
            }
        };
        // Face choice in priority order: disabled is flat, down is dimmed, hover gets a hot-track
        // rim, plain face, then a face with a highlight rim for the active or focused button.
        if (!Enabled()) {
            canvas.Brush()->SetColor(Color());
            canvas.FillRect(b);
        } else if (down) {
            canvas.Brush()->SetColor(DimColor(Color(), 10));
            canvas.FillRect(b);
        } else if (FMouseOverButton) {
            face();
            if (FHotTrackColorType == TPkHotTrackColorType::htctActual) {
                PaintGradientRim(canvas, b, TGradientDirection::gdHorizontalEnd,
                                 MixColors(clWhite, FHotTrackColor, 190), FHotTrackColor);
            } else {
                TColor c = OppositeHueColor(FHotTrackColor, 180);
                PaintGradientRim(canvas, b, TGradientDirection::gdHorizontalEnd, c, DimColor(c, 30));
            }
        } else if (plainFace) {
            face();
        } else {
            face();
            TColor l = BrightenColor(Color(), 30);
            // A highlight colour that looks like clBtnFace is dimmed so the rim stays visible.
            TColor h =
                ColorsLookAlike(FHighlightColor, clBtnFace) ? DimColor(FHighlightColor, 30) : FHighlightColor;
            PaintGradientRim(canvas, b, TGradientDirection::gdHorizontalEnd, MixColors(h, l, 60),
                             MixColors(h, l, 160));
        }
    } else {
        // Classic: the window-frame ring on the button that acts as default or has the focus.
        if ((FGroupIndex == 0 && (FActive || HasFocus()) && !down) || FClicking)
            b = PaintEdgeLines(canvas, b, clWindowFrame, AllSides, clWindowFrame);
        // Standard-coloured buttons use the system edge painters and custom colours the tinted
        // ones. Grouped buttons show a lowered frame while down, ungrouped ones the pushed system
        // edge while pressed.
        if (Color() == clBtnFace) {
            if (FGroupIndex != 0)
                b = PaintFrameStyleAll(canvas, b,
                                       down ? TFrameStyleEx::fsLowered : TFrameStyleEx::fsButtonUp);
            else
                b = PaintSystemButtonEdgeAll(canvas, b, FShowDownVersion);
        } else if (FGroupIndex == 0) {
            b = PaintTintedButtonEdgeAll(canvas, b, Color(), FShowDownVersion);
        } else if (down) {
            b = PaintTintedFrameStyleAll(canvas, b, Color(), TFrameStyleEx::fsLowered);
        } else {
            b = PaintTintedButtonEdgeAll(canvas, b, Color(), false);
        }
        canvas.Brush()->SetColor(Color());
        canvas.FillRect(b);
    }
    // The down pattern needs an image target and is built anew for each paint.
    if (FGroupIndex != 0 && FState == TButtonState::bsExclusive && FShowDownPattern && canvas.Target()) {
        auto pattern = BuildDownPattern();
        FillPattern(*canvas.Target(), b, pattern->Image());
    }
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetColor(Color());
    DrawButtonCaption(canvas);
    // The dotted outline uses the rect computed at the start, which is shifted for a latched
    // grouped button.
    if (HasFocus() && FShowFocusRect)
        PaintDottedOutline(canvas, focusRect);
}

} // namespace kv
